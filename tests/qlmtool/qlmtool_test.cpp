/*
 * Runs the built qlmtool program through a shell, as an operator would, and judges it by its exit
 * code, its two output streams and the files it leaves behind. A test lays out a host under one
 * scratch root, with c and d standing for the drives, plants good or damaged record files there,
 * and starts the tool in the home with QLM_DRIVES set. The tests expect exit code 0 for success, 1
 * for a failure or for findings, and 2 for a usage error. QLM_BINARY_DIR and QLM_SOURCE_DIR must
 * be in the environment, since the tool and the demo script are found through them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "records/codec.h"
#include "records/file_record.h"
#include "records/user_record.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/support/full_disk.h"
#include "tests/support/scratch_host.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/host_builder.h"

namespace fs = std::filesystem;

namespace {

// An unset variable gives an empty string, because building a std::string from a null pointer is
// undefined.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

using testsupport::ReadFile;
using testsupport::WriteFile;

// The code stays -1 unless the shell exited normally, so a run that ended otherwise matches none
// of the expected codes 0, 1 and 2.
struct Result {
    int code = -1;
    std::string out, err;
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline yields no extra empty line after a final newline, so "a\r\nb\r\n" gives two lines.
    // The exact line counts in the tests depend on this.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Matches a whole line, not a part of one, so a finding with extra words before or after it does
// not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Fixture that owns the scratch directory and holds the helpers that build hosts and run the tool
// in them. Hosts are named subdirectories of root_, so one test can keep several side by side.
class QlmTool : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no host is ever built on an
    // empty root path.
    void SetUp() override { ASSERT_FALSE(root_.empty()) << "no scratch directory"; }

    // A demo host laid out as real ones are (c = C:, the home c/QLM, d = D:) under root/name.
    fs::path MakeDemo(const std::string& name) {
        fs::path dir = root_ / name;
        // The paths stand in single quotes for the shell, so they may hold spaces but no single
        // quote. The script's own output is dropped and its exit status alone tells whether the
        // demo was made.
        std::string cmd = "QLM_BUILD='" + Env("QLM_BINARY_DIR") + "' bash '" +
                          Env("QLM_SOURCE_DIR") + "/tools/make-demo.sh' '" + dir.string() +
                          "' >/dev/null 2>&1";
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a path cannot do. The test goes on after a failed script.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return dir;
    }
    // An empty host of that layout.
    fs::path MakeEmptyHost(const std::string& name) {
        fs::path dir = root_ / name;
        // create_directories makes the missing parents too, so the host directory itself need not
        // exist yet.
        fs::create_directories(Home(dir));
        fs::create_directories(testsupport::HostDriveD(dir));
        return dir;
    }

    static fs::path Home(const fs::path& host) { return testsupport::HostHome(host); }
    static std::string Drives(const fs::path& host) { return testsupport::HostDrives(host); }
    static std::string Tool() { return Env("QLM_BINARY_DIR") + "/qlmtool/qlmtool"; }

    // qlmtool in the host's home with its drives mapped.
    Result Run(const fs::path& host, const std::string& args) {
        // The arguments are pasted into the command unquoted. A test can therefore pass several
        // words or a redirection, and must put DOS paths in single quotes, or the shell would eat
        // their backslashes.
        return Shell("cd '" + Home(host).string() + "' && QLM_DRIVES='" + Drives(host) + "' '" +
                     Tool() + "' " + args);
    }
    // Runs qlmtool with its writes to files past limit bytes failing as on a full disk, and
    // returns its standard error (through a pipe, which no limit applies to). A tool killed by a
    // signal shows as 128 + the signal.
    Result RunLimited(const fs::path& host, const std::string& args, long limit) {
        // The order of the redirections matters: 2>&1 first points standard error at the pipe, and
        // only then is standard output sent to /dev/null. The other way round both would vanish.
        // prlimit lowers the limit for the tool alone, not for the test process.
        std::string cmd = "cd '" + Home(host).string() + "' && QLM_DRIVES='" + Drives(host) +
                          "' prlimit --fsize=" + std::to_string(limit) + " '" + Tool() + "' " +
                          args + " 2>&1 >/dev/null </dev/null";
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.err.append(buf, n);
        int status = pclose(p);
        // pclose gives the shell's wait status, not an exit code, so it has to be unpacked. The
        // shell itself exits normally with 128 + the signal when its command was killed.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    // Runs a command and captures both streams apart: standard output through the pipe, standard
    // error through a file in root_. Using a file for one of them means a single read loop is
    // enough, with no risk that the tool blocks on a second pipe nobody drains.
    Result Shell(const std::string& command) {
        fs::path errFile = root_ / "stderr.txt";
        // The parentheses make the redirections cover the whole command, a failing cd included,
        // while a redirection inside the command still wins for its own program. Input from
        // /dev/null gives a tool that prompts an end of file instead of leaving the test hanging.
        std::string cmd = "(" + command + ") 2>'" + errFile.string() + "' </dev/null";
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read after pclose, when the command has ended and the file is complete. The next call
        // overwrites the same file.
        r.err = ReadFile(errFile);
        return r;
    }

    // Must stay declared before root_: members are initialised in order of declaration, and root_
    // takes its value from this one.
    testsupport::ScratchDir scratch_{"qlmtool"};
    fs::path root_ = scratch_.Path(); // the hosts the tests make
};

// Wrong command lines give exit code 2 and exactly one line on standard error. The list covers no
// command, an unknown one, missing, surplus and non-numeric arguments, and a number that is
// refused. Any form of --help gives code 0 and the usage on standard output.
TEST_F(QlmTool, UsageErrorsExitTwoWithOneLine) {
    fs::path demo = MakeDemo("demo");
    for (const char* args :
         {"", "frobnicate", "catalog", "catalog abc", "catalog 300", "dump", "dump dir",
          "dump things", "arc list", "arc open X.ARC", "check extra", "bulletins now"}) {
        Result r = Run(demo, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("qlmtool: "), std::string::npos) << args;
        // Counting newlines proves the one-line rule: a usage text added after the message would
        // raise the count above 1.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    for (const char* args : {"--help", "catalog --help", "arc --help", "dupfiles --help"}) {
        Result r = Run(demo, args);
        EXPECT_EQ(r.code, 0) << args;
        EXPECT_NE(r.out.find("usage: qlmtool"), std::string::npos) << args;
        EXPECT_NE(r.out.find("\n  dupfiles [--json]  "), std::string::npos) << args;
        EXPECT_NE(r.out.find("(--skip-copies: "), std::string::npos) << args;
    }
}

// On a host without lists a command must fail at once with code 1 and name the file it lacks. The
// whole error text is compared, so a second line would fail as well.
TEST_F(QlmTool, MissingFilesAreErrorsNamingThemNotPrompts) {
    fs::path empty = MakeEmptyHost("empty");
    struct Case {
        const char* args;
        const char* said;
    } cases[] = {
        {"catalog 10", "qlmtool: FILEAREA.QLM: not found in the current directory C:\\QLM\n"},
        {"bulletins", "qlmtool: USERLIST.QLM: not found in the current directory C:\\QLM\n"},
        {"dupes", "qlmtool: USERLIST.QLM: not found in the current directory C:\\QLM\n"},
        {"slist", "qlmtool: USERLIST.QLM: not found in the current directory C:\\QLM\n"},
        {"dump areas", "qlmtool: FILEAREA.QLM: not found in the current directory C:\\QLM\n"},
        {"dump users", "qlmtool: USERLIST.QLM: not found in the current directory C:\\QLM\n"},
        {"dump dir 1", "qlmtool: FILEAREA.QLM: not found in the current directory C:\\QLM\n"},
        {"arc list NONE.ARC", "qlmtool: NONE.ARC: cannot be opened (DOS error 2, file not found)\n"},
    };
    for (const Case& c : cases) {
        Result r = Run(empty, c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_EQ(r.err, c.said) << c.args;
    }
    // Checked after the whole round of commands, so a list created by any of them would show here.
    EXPECT_FALSE(fs::exists(Home(empty) / "FILEAREA.QLM")); // no list was created
}

// A file that is there but cannot be used: one line naming it and what is wrong with it.
TEST_F(QlmTool, FilesThatCannotBeUsedSayWhy) {
    auto readOnlyList = [](const fs::path& home) {
        // The 76 zero bytes are the length of one area record, so the list has no partial record
        // and its mode is what the tool has to complain about.
        WriteFile(home / "FILEAREA.QLM", std::string(76, '\0'));
        fs::permissions(home / "FILEAREA.QLM", fs::perms::owner_read);
    };
    auto listIsDirectory = [](const fs::path& home) {
        fs::create_directory(home / "FILEAREA.QLM");
    };
    auto usersIsFifo = [](const fs::path& home) {
        // A FIFO without a writer would keep a plain read waiting forever, so the tool has to look
        // at the kind of file before it reads. ASSERT works here because the lambda returns void,
        // but it leaves the lambda alone, not the test.
        ASSERT_EQ(mkfifo((home / "USERLIST.QLM").c_str(), 0644), 0);
    };
    auto usersIsDirectory = [](const fs::path& home) {
        fs::create_directory(home / "USERLIST.QLM");
    };
    const std::string readOnly = "FILEAREA.QLM: is read-only, and it is opened for reading and "
                                 "writing, as the editors do";
    const std::string listDir = "FILEAREA.QLM: is a directory, not a file";
    const std::string fifo = "USERLIST.QLM: is not a plain file (a FIFO, a device or a socket)";
    const std::string usersDir = "USERLIST.QLM: is a directory, not a file";
    // The plant function prepares the home, args is the command to run there, and said is the
    // complete standard error expected.
    struct Case {
        std::function<void(const fs::path&)> plant;
        const char* args;
        std::string said;
    } cases[] = {
        {readOnlyList, "catalog 10", "qlmtool: " + readOnly + "\n"},
        {listIsDirectory, "catalog 10", "qlmtool: " + listDir + "\n"},
        {listIsDirectory, "dump areas", "qlmtool: " + listDir + "\n"},
        {usersIsFifo, "bulletins", "qlmtool: " + fifo + "\n"},
        {usersIsFifo, "dupes", "qlmtool: " + fifo + "\n"},
        {usersIsFifo, "slist", "qlmtool: " + fifo + "\n"},
        {usersIsFifo, "dump users", "qlmtool: " + fifo + "\n"},
        {usersIsDirectory, "bulletins", "qlmtool: " + usersDir + "\n"},
        {usersIsDirectory, "dupes", "qlmtool: " + usersDir + "\n"},
    };
    int k = 0;
    for (const Case& c : cases) {
        // Each case gets a host of its own, host1, host2 and so on, because the plants put
        // different kinds of object under the same name.
        fs::path host = MakeEmptyHost("host" + std::to_string(++k));
        c.plant(Home(host));
        Result r = Run(host, c.args);
        EXPECT_EQ(r.code, 1) << c.args << " / " << c.said;
        EXPECT_EQ(r.err, c.said) << c.args;
        // The commands must fail before they start their reports. These two files stand for the
        // output of catalog and bulletins.
        EXPECT_FALSE(fs::exists(Home(host) / "CATALOG.NEW")) << c.args;
        EXPECT_FALSE(fs::exists(Home(host) / "POSTERS.TXT")) << c.args;
    }
    // check says the same on standard output, as one of its findings.
    fs::path host = MakeEmptyHost("check");
    usersIsDirectory(Home(host));
    readOnlyList(Home(host));
    Result r = Run(host, "check");
    EXPECT_EQ(r.code, 1);
    // As a finding of check the text carries no "qlmtool: " prefix, which is why the bare message
    // is looked up.
    EXPECT_TRUE(HasLine(Lines(r.out), usersDir)) << r.out;
}

// The reports of the hand-made fixture, against the files written out from their rules. The
// home is C:\QLM: a decoy user file at the root of C: must not be read, and nothing is written
// there.
TEST_F(QlmTool, ReportsReadTheUsersOfTheHome) {
    fs::path host = MakeEmptyHost("host");
    std::vector<uint8_t> users = reports_test::UserFile(reports_test::FixtureUsers());
    WriteFile(Home(host) / "USERLIST.QLM", std::string(users.begin(), users.end()));
    std::vector<uint8_t> decoy = reports_test::UserFile({{.name = "Decoy At The Root"}});
    WriteFile(host / "c" / "USERLIST.QLM", std::string(decoy.begin(), decoy.end()));
    // The reports carry the current date. Taking it before and after the runs lets SameDated
    // accept either one if midnight passes in between.
    const std::string before = reports_test::TodayText();
    for (const char* args : {"bulletins", "dupes", "slist"}) {
        Result r = Run(host, args);
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_EQ(r.err, "") << args;
    }
    const std::string after = reports_test::TodayText();
    for (const auto& [name, expected] : reports_test::kFixtureReports) {
        const std::string text = ReadFile(Home(host) / name);
        EXPECT_TRUE(reports_test::SameDated(text, *expected, before, after)) << name << "\n"
                                                                             << text;
        EXPECT_FALSE(fs::exists(host / "c" / name)) << name;
    }
    const std::string list = ReadFile(Home(host) / "SLIST.QLM");
    // An item of the sorted list takes 33 bytes. Comparing the size as well as the items catches
    // stray bytes at the end of the file.
    EXPECT_EQ(list.size(), reports_test::kFixtureSortedList.size() * 33);
    EXPECT_EQ(reports_test::SortedListItems(list), reports_test::kFixtureSortedList);
}

// 40,000 users: the bulletins and the duplicate report read them all; the sorted list cannot
// take more than 32,767 and says so, leaving the old list.
TEST_F(QlmTool, ReportsReadEveryUserPast32767) {
    fs::path host = MakeEmptyHost("host");
    std::vector<reports_test::User> users;
    for (int k = 1; k <= 40000; ++k) {
        // Each user gets a phone and a password of its own, such as (555)1000001 and P1 for the
        // first, so that the pair planted below is the sole duplicate.
        users.push_back({.name = "User " + std::to_string(k),
                         .phone = "(555)" + std::to_string(1000000 + k),
                         .password = "P" + std::to_string(k),
                         .messages = 1});
    }
    // Record numbers count from 1 and the vector from 0, hence the - 1. The records changed here,
    // 32800, 35000, 39000 and 39999, all lie past 32767, where a signed 16-bit record number would
    // lose them.
    users[39000 - 1].messages = 500;
    users[32800 - 1].messages = 400;
    users[35000 - 1].phone = users[39999 - 1].phone = "(555)SHARED";
    std::vector<uint8_t> bytes = reports_test::UserFile(users);
    WriteFile(Home(host) / "USERLIST.QLM", std::string(bytes.begin(), bytes.end()));
    // A recognisable older list, to show at the end that the refused sort did not touch it.
    WriteFile(Home(host) / "SLIST.QLM", "old");

    ASSERT_EQ(Run(host, "bulletins").code, 0);
    const std::vector<std::string> posters = Lines(ReadFile(Home(host) / "POSTERS.TXT"));
    ASSERT_EQ(posters.size(), 16u);
    EXPECT_EQ(posters[5], "[ 1]  User 39000                      Posted 500 messages.");
    EXPECT_EQ(posters[6], "[ 2]  User 32800                      Posted 400 messages.");
    EXPECT_EQ(posters[7], "[ 3]  User 1                          Posted 1 messages.");
    EXPECT_EQ(posters[14], "[10]  User 8                          Posted 1 messages.");

    ASSERT_EQ(Run(host, "dupes").code, 0);
    const std::vector<std::string> dupes = Lines(ReadFile(Home(host) / "DUPES.TXT"));
    // Six lines leave room for just one pair beside the fixed text, so a false duplicate among the
    // 40,000 users would change the count.
    ASSERT_EQ(dupes.size(), 6u);
    EXPECT_EQ(dupes[4], "[35000] User 35000 = (555)SHARED || [39999] User 39999 = (555)SHARED");

    Result r = Run(host, "slist");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qlmtool: SList.qlm: not written: USERLIST.QLM holds more than 32767 "
                     "users, the most the sort takes\n");
    // The message spells the name SList.qlm, while the file on disk is SLIST.QLM.
    EXPECT_EQ(ReadFile(Home(host) / "SLIST.QLM"), "old");
}

// The largest resident size (KB) a shell command's processes reach, and its exit code, measured
// in a child of its own so that earlier children of the test do not count.
long PeakKb(const std::string& command, int& code) {
    // The pipe carries two numbers back from the forked child, the peak size and the exit code,
    // since memory changed in the child is not seen by the parent. A result of -1 means that the
    // measurement failed.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int status = std::system(command.c_str());
        rusage usage{};
        // RUSAGE_CHILDREN covers the descendants that have ended and been waited for, and system
        // has waited by now. The maximum is that of the largest single process, not a sum, and
        // Linux gives it in kilobytes.
        getrusage(RUSAGE_CHILDREN, &usage);
        const long result[2] = {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
        // _exit skips the exit handlers and the flushing of stdio buffers inherited from the test
        // process, whose pending text would otherwise be printed twice.
        if (write(fds[1], result, sizeof result) != sizeof result) _exit(1);
        _exit(0);
    }
    // The parent has to close its writing end before it reads. Otherwise a child that died without
    // writing would leave the read waiting, because the pipe would never reach its end.
    close(fds[1]);
    long result[2] = {-1, -1};
    if (read(fds[0], result, sizeof result) != sizeof result) result[0] = -1;
    close(fds[0]);
    int status = 0;
    // Collects the child so that no zombie is left. Its own status is not needed, since failure
    // already shows as a short read.
    waitpid(pid, &status, 0);
    code = static_cast<int>(result[1]);
    return result[0];
}

// Absurd sizes (sparse files of 3 GB, 200 MB and 80 MB): every command holds one block of records
// at a time, and the catalog covers the 255 areas an 8-bit count holds.
TEST_F(QlmTool, AbsurdSizesAreReadInBoundedBlocks) {
    // Three huge but sparse files are read by three commands, and the peak memory of each is held
    // under a fixed bound. The content is zero bytes throughout, so the area paths come out empty.
    fs::path host = MakeEmptyHost("host");
    fs::create_directories(Home(host) / "BIG");
    for (const char* name : {"FILEAREA.QLM", "USERLIST.QLM", "BIG/DIR.QLM"})
        WriteFile(Home(host) / name, "");
    // resize_file extends the empty files with holes, which read as zeros and take hardly any disk
    // space. 3,000,000,000 bytes at 76 per record make 39,473,684 whole areas with 16 bytes left
    // over.
    fs::resize_file(Home(host) / "FILEAREA.QLM", 3'000'000'000); // 39,473,684 empty areas
    // At 337 bytes per user, 600,000 users take 202,200,000 bytes. The 17 bytes beyond that are
    // the partial record check has to report.
    fs::resize_file(Home(host) / "USERLIST.QLM", 202'200'017);   // 600,000 users and 17 bytes
    // 79,800,000 bytes are 600,000 directory entries of 133 bytes each.
    fs::resize_file(Home(host) / "BIG" / "DIR.QLM", 79'800'000); // 600,000 entries
    // Well below the smallest of the files; the sanitizer build keeps freed memory back unless
    // told to keep little.
    constexpr long kBoundKb = 64 * 1024;
    const fs::path out = root_ / "out.txt";
    // The ${ASAN_OPTIONS:+...} form puts options already set, and a colon, in front of the new
    // one, and expands to nothing when there are none. The double quotes let the shell do this
    // expansion, while the paths stay in single quotes.
    const std::string in =
        "cd '" + Home(host).string() + "' && QLM_DRIVES='" + Drives(host) +
        "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=4\" '" + Tool() + "' ";
    struct Case {
        const char* args;
        int code;
    } cases[] = {{"catalog 1", 0}, {"dump dir 'C:\\QLM\\BIG'", 0}, {"check", 1}};
    // The commands write to the same out.txt in turn, so it ends up holding what the last one,
    // check, printed. check exits with 1 because these files give it findings.
    for (const Case& c : cases) {
        int code = -1;
        const long peak = PeakKb(in + c.args + " >'" + out.string() + "' 2>&1", code);
        EXPECT_EQ(code, c.code) << c.args;
        EXPECT_GT(peak, 0) << c.args;
        EXPECT_LT(peak, kBoundKb) << c.args;
    }
    const std::vector<std::string> catalog = Lines(ReadFile(Home(host) / "CATALOG.NEW"));
    // 15 heading lines and one line for each of the 255 areas. An empty area path followed by
    // \DIR.QLM gives the odd name \DIR.QLM in those lines.
    ASSERT_EQ(catalog.size(), 15u + 255u);
    EXPECT_EQ(catalog[15], "Area #: 1  \\DIR.QLM not available");
    EXPECT_EQ(catalog.back(), "Area #: 255  \\DIR.QLM not available");

    const std::vector<std::string> found = Lines(ReadFile(out)); // of check, the last
    EXPECT_TRUE(HasLine(found, "FILEAREA.QLM: 39473684 areas, more than the 255 an 8-bit count "
                               "holds; the ones past it are never used"));
    EXPECT_TRUE(HasLine(found, "USERLIST.QLM: partial record of 17 bytes at the end"));
    // The pair of lookups fixes the boundary: area 255 is still examined and area 256 is not.
    EXPECT_TRUE(HasLine(found, "FILEAREA.QLM area 255: empty AreaPath"));
    EXPECT_FALSE(HasLine(found, "FILEAREA.QLM area 256: empty AreaPath"));
}

// The demo's catalog below level 100, line by line where the demo's data fixes it: areas 1 to
// 6 (area 7 is for level 200), area 5 without its DIR.QLM, area 6 on D:.
TEST_F(QlmTool, CatalogOfTheDemo) {
    fs::path demo = MakeDemo("demo");
    Result r = Run(demo, "catalog 100");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(ReadFile(Home(demo) / "CATALOG.NEW"));
    // 15 heading lines, three for each of the 6 + 3 + 3 + 6 + 2 entries, one for area 5.
    ASSERT_EQ(lines.size(), 15u + 3u * 20u + 1u);
    EXPECT_EQ(lines[0], std::string(31, ' ') + "<< Quillmere >>");
    EXPECT_EQ(lines[15], "Area #: 1  File #: 1  << README  .TXT >>  Dloads: 42  Date: Mon. June "
                         "15, 1987");
    EXPECT_EQ(lines[16], "Read this first: how to upload");
    EXPECT_EQ(lines[17], "");
    for (const char* line :
         {"Area #: 2  File #: 1  << CHESS   .DOC >>  Dloads: 25  Date: Sat. July 4, 1987",
          "Area #: 4  File #: 5  << PKTOOLS .EXE >>  Dloads: 0  Date: Mon. Feb. 29, 1988",
          "Area #: 5  C:\\QLM\\FILES\\OLD\\DIR.QLM not available",
          "Area #: 6  File #: 2  << EDITOR  .ARC >>  Dloads: 44  Date: Thr. May 5, 1988"})
        EXPECT_TRUE(HasLine(lines, line)) << line;
    // rfind with position 0 can match at the start of the line alone, so this asks whether the
    // line begins with the text, without searching the rest of it.
    for (const std::string& line : lines) EXPECT_NE(line.rfind("Area #: 7", 0), 0u) << line;
}

// The demo's duplicates: area 7 lists a readme as area 1 does, and keeps area 3's clock under
// another name (areas 1 and 4 share a directory; area 5 has no DIR.QLM). Import with
// --skip-copies leaves out a copy of a game of area 2.
TEST_F(QlmTool, DupFilesOfTheDemo) {
    // Names are matched without regard to case and whatever the size, so readme.txt with 67 bytes
    // pairs with ReadMe.TXT with 32. Contents are matched whatever the name. Duplicates found make
    // the exit code 1, and the missing DIR.QLM of area 5 is told on standard error without
    // stopping the comparison.
    fs::path demo = MakeDemo("demo");
    Result r = Run(demo, "dupfiles");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "same name README.TXT\n"
                     "  1  General Uploads                 readme.txt            67\n"
                     "  7  SysOp Only                      ReadMe.TXT            32\n"
                     "same contents\n"
                     "  3  Utilities                       clock.com           8192\n"
                     "  7  SysOp Only                      OLDCLOCK.COM        8192\n");
    EXPECT_EQ(r.err, "qlmtool: area 5: C:\\QLM\\FILES\\OLD\\DIR.QLM: not found; the area has no "
                     "entries to compare\n");

    // The copy gets a new name and no entry in area 1, so import sees it as a file to add and can
    // recognise it by its contents alone.
    fs::copy_file(Home(demo) / "FILES" / "GAMES" / "TREK.ARC",
                  Home(demo) / "FILES" / "UPLOADS" / "STARS.ARC");
    // With --dry-run the command reports what it would do. Leaving out a copy is not a failure, so
    // the code is 0.
    r = Run(demo, "import 1 --skip-copies --dry-run");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "STARS.ARC: the same as Games\\TREK.ARC, not added\n"
                     "0 files would be added to C:\\QLM\\FILES\\UPLOADS\n");
}

// Compares the dump of the users with the raw file decoded by the records library, then checks the
// shape of the area and directory dumps. The output is one JSON object per line, which is why it
// can be parsed line by line.
TEST_F(QlmTool, DumpsParseAndHideThePasswords) {
    fs::path demo = MakeDemo("demo");
    std::string users = ReadFile(Home(demo) / "USERLIST.QLM");
    Result r = Run(demo, "dump users");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    size_t n = 0;
    while (std::getline(lines, line)) {
        nlohmann::json j = nlohmann::json::parse(line);
        // Line n of the dump belongs to the record at byte n * kUserRecordSize. n is raised after
        // decoding, so the first record is read at offset 0 and compared with RecordNumber 1.
        rec::UserRecord u = rec::DecodeUserRecord(reinterpret_cast<const uint8_t*>(users.data()) +
                                                  n * rec::kUserRecordSize);
        ++n;
        EXPECT_EQ(j["RecordNumber"], n);
        EXPECT_FALSE(j.contains("Password"));
        // A password of one or two characters could occur by chance in a name or a number, so the
        // search of the whole line is made for longer ones.
        if (u.Password.size() >= 3) {
            EXPECT_EQ(line.find(u.Password), std::string::npos) << line;
        }
        EXPECT_EQ(j["Reserved"].get<std::string>().size(), 120u);
        EXPECT_EQ(j["Ballots"].size(), 30u);
        EXPECT_EQ(j["MiscReals"].size(), 10u);
        EXPECT_EQ(j["LastLogDate"]["number"], u.LastLogDate);
        EXPECT_EQ(j["IdNumber"], u.IdNumber);
    }
    // The dump stops neither early nor late: it has as many lines as the file has whole records.
    EXPECT_EQ(n, users.size() / rec::kUserRecordSize);

    r = Run(demo, "dump areas");
    ASSERT_EQ(r.code, 0);
    // Cuts out the first line, because the parser accepts one JSON value and would reject the
    // objects that follow.
    nlohmann::json first = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    for (const char* key : {"Number", "Description", "AreaPath", "UploadLevel", "AccessLevel",
                            "LastFileDate", "LastFileTime"})
        EXPECT_TRUE(first.contains(key)) << key;
    EXPECT_TRUE(first["LastFileDate"]["text"].is_string());
    EXPECT_EQ(first["AreaPath"], "C:\\QLM\\FILES\\UPLOADS");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7);

    // An area number, a full path in lower case and a path relative to the home name the same
    // directory and must give identical output.
    Result byNumber = Run(demo, "dump dir 1");
    Result byPath = Run(demo, "dump dir 'c:\\qlm\\files\\uploads'");
    Result relative = Run(demo, "dump dir 'files\\uploads'"); // from the home
    ASSERT_EQ(byNumber.code, 0);
    EXPECT_EQ(byNumber.out, byPath.out);
    EXPECT_EQ(byNumber.out, relative.out);
    nlohmann::json entry = nlohmann::json::parse(byNumber.out.substr(0, byNumber.out.find('\n')));
    for (const char* key : {"FileName", "Description", "Private", "Uploader", "DateAdded",
                            "TimeAdded", "DownloadCount", "Cost"})
        EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_EQ(entry["FileName"], "readme.txt");
    // The demo has 7 areas, so number 99 names none, and that counts as a usage error with code 2.
    EXPECT_EQ(Run(demo, "dump dir 99").code, 2);
}

// A small host with nothing wrong: one area with one file, one user.
void MakeCleanHost(const fs::path& host) {
    // The baseline of the check tests: since check finds nothing here, whatever it reports after a
    // change comes from that change. The host directory need not exist beforehand, and d is made
    // too, so that both drives have a directory.
    const fs::path home = host / "c" / "QLM";
    fs::create_directories(home / "FILES");
    fs::create_directories(host / "d");
    rec::AreaRecord a;
    a.Description = "Files";
    a.AreaPath = "C:\\QLM\\FILES";
    WriteFile(home / "FILEAREA.QLM", testsupport::RecordBytes(a));
    rec::FileRecord f;
    f.FileName = "a.txt"; // lower case in the record, upper case on disk
    WriteFile(home / "FILES" / "DIR.QLM", testsupport::RecordBytes(f));
    WriteFile(home / "FILES" / "A.TXT", "hello\r\n");
    // The buffer is zeroed and has the exact size of a record, so the user file ends without a
    // partial record.
    uint8_t user[rec::kUserRecordSize] = {};
    rec::UserRecord u;
    u.Name = "Some One";
    rec::EncodeUserRecord(u, user);
    WriteFile(home / "USERLIST.QLM", std::string(reinterpret_cast<char*>(user), sizeof user));
}

// The clean host with a second area, D:\LIBRARY, holding DISC.TXT and its entry.
void AddLibraryArea(const fs::path& host) {
    // Needs a host made by MakeCleanHost, since it extends that host's area list. The library
    // becomes area 2.
    const fs::path lib = host / "d" / "LIBRARY";
    fs::create_directories(lib);
    rec::FileRecord f;
    f.FileName = "DISC.TXT";
    f.Description = "On the disc";
    f.DownloadCount = 3;
    // The first eight digits are the date, 1987-12-21, which the catalog test expects to see as
    // Dec. 21, 1987.
    f.DateAdded = 198712211;
    WriteFile(lib / "DIR.QLM", testsupport::RecordBytes(f));
    WriteFile(lib / "DISC.TXT", "on the disc\r\n");
    rec::AreaRecord a;
    a.Description = "Library";
    a.AreaPath = "D:\\LIBRARY";
    const fs::path list = host / "c" / "QLM" / "FILEAREA.QLM";
    // The old list is read completely before WriteFile replaces it, and the new record goes behind
    // the old one, so the existing area keeps its number.
    WriteFile(list, ReadFile(list) + testsupport::RecordBytes(a));
}

// dump, check and catalog read a DIR.QLM that cannot be written as any other.
class ReadOnlyLibrary : public QlmTool {
protected:
    // Expects the host of MakeCleanHost and AddLibraryArea with the library made read-only by the
    // caller. Nothing has to be written on D:, as the catalog goes to the home on C:.
    void ExpectLibraryRead(const fs::path& host) {
        Result r = Run(host, "check");
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        r = Run(host, "dump dir 2");
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        nlohmann::json entry = nlohmann::json::parse(r.out);
        EXPECT_EQ(entry["FileName"], "DISC.TXT");
        EXPECT_EQ(entry["Description"], "On the disc");
        r = Run(host, "catalog 10");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<std::string> lines = Lines(ReadFile(Home(host) / "CATALOG.NEW"));
        ASSERT_EQ(lines.size(), 15u + 3u + 3u);
        EXPECT_EQ(lines[18],
                  "Area #: 2  File #: 1  << DISC    .TXT >>  Dloads: 3  Date: Mon. Dec. 21, 1987");
        EXPECT_EQ(lines[19], "On the disc");
    }
};

TEST_F(ReadOnlyLibrary, ReadOnlyDirectoryAndFiles) {
    fs::path host = root_ / "readonly";
    MakeCleanHost(host);
    AddLibraryArea(host);
    for (const char* f : {"DIR.QLM", "DISC.TXT"})
        fs::permissions(host / "d" / "LIBRARY" / f, fs::perms::owner_read);
    ExpectLibraryRead(host);
}

TEST_F(ReadOnlyLibrary, AreaOnAReadOnlyDrive) {
    fs::path host = root_ / "cdrom";
    MakeCleanHost(host);
    testsupport::TinyDisk cd;
    // The order matters: MakeCleanHost has made the mount point, the disk is mounted before the
    // library is written, because files put there earlier would be hidden under the mount, and it
    // turns read-only last.
    if (!cd.Mount(host / "d", 256))
        GTEST_SKIP() << "this process may not mount a tmpfs (needs root)";
    AddLibraryArea(host);
    ASSERT_TRUE(cd.ReadOnly());
    ExpectLibraryRead(host);
}

// First shows that a clean host gives no output at all, then plants one fault at a time and
// demands exactly one finding for it. A fault must therefore not lead to follow-up findings, such
// as the missing entries of a directory that is itself gone.
TEST_F(QlmTool, CheckFindsEveryPlantedFaultAndNothingElse) {
    fs::path clean = root_ / "clean";
    MakeCleanHost(clean);
    Result r = Run(clean, "check");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");

    // plant damages the home it is given, and expect is a part of the one line check has to print.
    // Lambdas without captures convert to the plain function pointer.
    struct Fault {
        const char* what;
        void (*plant)(const fs::path& home);
        const char* expect;
    };
    const Fault faults[] = {
        {"partial area record",
         [](const fs::path& h) {
             std::ofstream(h / "FILEAREA.QLM", std::ios::app | std::ios::binary) << "xyz";
         },
         "FILEAREA.QLM: partial record of 3 bytes"},
        {"length byte too big",
         [](const fs::path& h) {
             std::string s = ReadFile(h / "USERLIST.QLM");
             // The first byte of a user record is the length of the name. 40 is more than the 30
             // characters the field can hold.
             s[0] = 40;
             WriteFile(h / "USERLIST.QLM", s);
         },
         "USERLIST.QLM user 1: Name length byte 40 exceeds its capacity 30"},
        {"directory file gone", [](const fs::path& h) { fs::remove(h / "FILES" / "DIR.QLM"); },
         "C:\\QLM\\FILES\\DIR.QLM: missing"},
        {"area directory gone", [](const fs::path& h) { fs::remove_all(h / "FILES"); },
         "C:\\QLM\\FILES: directory missing"},
        {"entry file gone", [](const fs::path& h) { fs::remove(h / "FILES" / "A.TXT"); },
         "entry 1: file a.txt missing"},
        {"hostile name",
         [](const fs::path& h) {
             std::string s = ReadFile(h / "FILES" / "DIR.QLM");
             // Writes a length byte of 5 and the five characters ..\AB over the old name a.txt,
             // which has the same length, so the rest of the record stays in place. The name is
             // reported as bad and not also as a missing file.
             s.replace(0, 6, std::string("\x05..\\AB", 6));
             WriteFile(h / "FILES" / "DIR.QLM", s);
         },
         "is not a plain file name"},
        {"stale work file", [](const fs::path& h) { WriteFile(h / "FILES" / "DIR.TMP", ""); },
         "C:\\QLM\\FILES: stale DIR.TMP"},
        {"stale work file spelt in lower case",
         [](const fs::path& h) { WriteFile(h / "FILES" / "dir.tmp", ""); },
         "C:\\QLM\\FILES: stale DIR.TMP"},
        {"arrival a killed copy left",
         [](const fs::path& h) { WriteFile(h / "FILES" / ".QLM-ARRIVING.A.TXT.1", "hel"); },
         "C:\\QLM\\FILES: stale work file .QLM-ARRIVING.A.TXT.1"},
        {"area removal cut short",
         [](const fs::path& h) {
             fs::copy_file(h / "FILEAREA.QLM", h / "FILEAREA.BAK");
             // Leaves the list under its temporary name beside a backup copy. check has to offer
             // the temporary file for restoring, and the single-line rule below means it may not
             // report it as a leftover too.
             fs::rename(h / "FILEAREA.QLM", h / "TEMPAREA.QLM");
         },
         "FILEAREA.QLM: missing; can be restored from TEMPAREA.QLM"},
        {"directory rebuild cut short",
         [](const fs::path& h) {
             fs::copy_file(h / "FILES" / "DIR.QLM", h / "FILES" / "DIR.BAK");
             // The same state for a directory file. DIR.TMP counts as stale beside a DIR.QLM, but
             // here it is what the directory can be restored from.
             fs::rename(h / "FILES" / "DIR.QLM", h / "FILES" / "DIR.TMP");
         },
         "C:\\QLM\\FILES\\DIR.QLM: missing; can be restored from DIR.TMP"},
        {"partial directory record",
         [](const fs::path& h) {
             std::ofstream(h / "FILES" / "DIR.QLM", std::ios::app | std::ios::binary) << "zz";
         },
         "DIR.QLM: partial record of 2 bytes"},
        {"more areas than an 8-bit count",
         [](const fs::path& h) {
             const std::string one = ReadFile(h / "FILEAREA.QLM");
             std::string list;
             // 256 copies are one more than the limit, the smallest list that must be reported.
             // They share one directory, which is no finding in itself.
             for (int k = 0; k < 256; ++k) list += one;
             WriteFile(h / "FILEAREA.QLM", list);
         },
         "FILEAREA.QLM: 256 areas, more than the 255 an 8-bit count holds"},
        {"user file a directory",
         [](const fs::path& h) {
             fs::remove(h / "USERLIST.QLM");
             fs::create_directory(h / "USERLIST.QLM");
         },
         "USERLIST.QLM: is a directory, not a file"},
    };
    for (const Fault& f : faults) {
        fs::path host = root_ / "damaged";
        // Removes the previous fault, since the host name is used again for each one.
        fs::remove_all(host);
        MakeCleanHost(host);
        f.plant(Home(host));
        // Taken after planting, so the comparison at the end shows that check reported the damage
        // without repairing it.
        std::string planted = ReadFile(Home(host) / "FILEAREA.QLM");
        Result d = Run(host, "check");
        EXPECT_EQ(d.code, 1) << f.what;
        EXPECT_NE(d.out.find(f.expect), std::string::npos) << f.what << ":\n" << d.out;
        // Exactly one newline: the expected finding stands alone.
        EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 1) << f.what << ":\n" << d.out;
        EXPECT_EQ(ReadFile(Home(host) / "FILEAREA.QLM"), planted) << "check changed a file";
    }
}

// Names in an area's directory that look like damage and are none: check says nothing of them.
TEST_F(QlmTool, CheckPassesWhatIsNoFault) {
    // Near misses of the faults above. A directory or a link named DIR.TMP is no work file, a file
    // without an entry is allowed, and QLM-ARRIVING without its leading dot is an ordinary name.
    const std::pair<const char*, void (*)(const fs::path& files)> cases[] = {
        {"a directory named DIR.TMP",
         [](const fs::path& d) { fs::create_directory(d / "DIR.TMP"); }},
        {"a link named DIR.TMP",
         [](const fs::path& d) { fs::create_symlink("DIR.QLM", d / "DIR.TMP"); }},
        {"a file no entry names, listed nowhere else",
         [](const fs::path& d) { WriteFile(d / "B.TXT", "hello\r\n"); }},
        {"a long name that is no work file",
         [](const fs::path& d) { WriteFile(d / "QLM-ARRIVING.A.TXT.1", ""); }},
    };
    for (const auto& [what, plant] : cases) {
        fs::path host = root_ / "clean";
        fs::remove_all(host);
        MakeCleanHost(host);
        plant(Home(host) / "FILES");
        Result r = Run(host, "check");
        EXPECT_EQ(r.code, 0) << what << ":\n" << r.out;
        EXPECT_EQ(r.out, "") << what;
    }
}

// Every command whose file could not be written in full fails with one line naming the file
// and the DOS error, and leaves the older file whole with no work file beside it: under a
// file-size limit (which, left to itself, would kill the tool with a torn file) and on a disk
// with no room left.
TEST_F(QlmTool, OutputThatCannotBeWrittenFailsAndKeepsTheOlderFile) {
    // files lists what the command writes, in the order in which its errors are expected.
    struct Case {
        const char* args;
        std::vector<const char*> files;
    };
    const Case cases[] = {{"catalog 100", {"CATALOG.NEW"}},
                          {"bulletins", {"POSTERS.TXT", "UPLOADS.TXT", "DNLOADS.TXT"}},
                          {"dupes", {"DUPES.TXT"}},
                          {"slist", {"SLIST.QLM"}}};
    // Shared by both ways of failing. It expects one error line for each output file, so bulletins
    // has to go on to its second and third report after the first has failed.
    auto check = [](const fs::path& home, const Case& c, const Result& r) {
        EXPECT_EQ(r.code, 1) << r.err;
        std::string expected;
        for (const char* f : c.files) {
            // The tool's messages spell these two names in mixed case, while the files on disk are
            // in upper case.
            std::string shown = std::string(f) == "SLIST.QLM"     ? "SList.qlm"
                                : std::string(f) == "CATALOG.NEW" ? "Catalog.new"
                                                                  : f;
            expected += "qlmtool: " + shown + ": cannot be written (DOS error 101, disk full)\n";
            EXPECT_EQ(ReadFile(home / f), "older") << f;
        }
        EXPECT_EQ(r.err, expected);
        // A directory scan instead of a fixed name, because a work file is recognised here by its
        // extension .$$$ alone.
        for (const auto& e : fs::directory_iterator(home))
            EXPECT_NE(e.path().extension(), ".$$$") << "work file left: " << e.path();
    };
    fs::path demo = MakeDemo("demo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        for (const char* f : c.files) WriteFile(Home(demo) / f, "older");
        // 50 bytes is less than these outputs need but more than the 5 bytes of "older", so the
        // limit is hit by the new file while it is being written.
        check(Home(demo), c, RunLimited(demo, c.args, 50));
    }

    fs::path tiny = root_ / "tiny";
    testsupport::TinyDisk disk;
    // Without the right to mount, the test ends as skipped, though the part with the size limit
    // has already run and its failures still count.
    if (!disk.Mount(tiny, 256)) GTEST_SKIP() << "no tmpfs here (not root)";
    MakeCleanHost(tiny);
    for (const Case& c : cases)
        for (const char* f : c.files) WriteFile(Home(tiny) / f, "older");
    // The host and the older files have to be in place before the disk is filled, as there is no
    // room for them afterwards. The captured standard error goes to root_, which lies outside this
    // disk.
    disk.Fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " on a full disk");
        check(Home(tiny), c, Run(tiny, c.args));
    }
}

TEST_F(QlmTool, StandardOutputThatCannotBeWrittenIsAFailure) {
    fs::path demo = MakeDemo("demo");
    // On /dev/full opening succeeds and writing fails with "no space left". The redirection
    // belongs to the tool's own command, so it takes the place of the pipe, and the tool has to
    // notice the error even when its output is buffered until the end.
    Result r = Run(demo, "dump users >/dev/full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qlmtool: standard output: cannot be written (DOS error 101, disk full)\n");
}

// Lists, tests and extracts a good archive of the demo, then does the same with copies whose bytes
// were changed by hand.
TEST_F(QlmTool, ArchivesListTestAndExtractSafely) {
    fs::path demo = MakeDemo("demo");
    Result list = Run(demo, "arc list 'C:\\QLM\\FILES\\GAMES\\TREK.ARC'");
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("TREK.DOC"), std::string::npos);
    EXPECT_EQ(Run(demo, "arc test 'c:\\qlm\\files\\games\\trek.arc'").code, 0);
    EXPECT_EQ(Run(demo, "arc test 'files\\games\\trek.arc'").code, 0); // from the home

    fs::path out = demo / "c" / "OUT";
    fs::create_directories(out);
    Result x = Run(demo, "arc extract 'C:\\QLM\\FILES\\GAMES\\TREK.ARC' 'C:\\OUT'");
    ASSERT_EQ(x.code, 0) << x.err;
    EXPECT_TRUE(fs::exists(out / "TREK.DOC"));

    // A member named for the directory file and one with a path are refused.
    std::string arc = ReadFile(Home(demo) / "FILES" / "GAMES" / "TREK.ARC");
    size_t second = arc.find("TREK.DOC");
    ASSERT_NE(second, std::string::npos);
    std::string hostile = arc;
    // The name of the first member starts at offset 2, after the marker and the method byte. Both
    // new names have 8 bytes like the text they replace, counting the zero that ends DIR.QLM, so
    // nothing else in the archive moves.
    hostile.replace(2, 8, std::string("DIR.QLM\0", 8));
    hostile.replace(second, 8, std::string("..\\X.DOC", 8));
    WriteFile(Home(demo) / "BAD.ARC", hostile);
    WriteFile(out / "DIR.QLM", "keep");
    Result bad = Run(demo, "arc extract BAD.ARC 'C:\\OUT'");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("unsafe name"), std::string::npos) << bad.err;
    EXPECT_EQ(ReadFile(out / "DIR.QLM"), "keep");
    // From C:\OUT the name ..\X.DOC would lead to C:\X.DOC, so that is where an escaped file would
    // appear.
    EXPECT_FALSE(fs::exists(demo / "c" / "X.DOC"));

    // A damaged member fails the test with a message and a non-zero code.
    std::string damaged = arc;
    damaged.resize(damaged.size() - 10);
    WriteFile(Home(demo) / "CUT.ARC", damaged);
    Result t = Run(demo, "arc test CUT.ARC");
    EXPECT_EQ(t.code, 1);
    EXPECT_FALSE(t.err.empty());
}

// No byte that a terminal acts on, other than the line ends.
bool NoControlBytes(const std::string& text) {
    // The loop variable is unsigned because with a signed char the bytes from 0x80 up would be
    // negative and count as below 0x20. Tab and carriage return are control bytes here as well.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    return true;
}

// Names of everything in the directory, hidden files and subdirectories included, so a leftover
// work file would show. They are sorted because directory_iterator promises no order.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

using arctest::EncodeMember;
using arctest::EndMarker;
using arctest::RawMember;
using Names = std::vector<std::string>;

// Names from an archive reach the terminal with their control bytes escaped: a listing cannot
// clear the screen or ring the bell.
TEST_F(QlmTool, ArchiveNamesWithControlBytesAreEscaped) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    // The first name would clear a terminal's screen and ring its bell, the second breaks a line
    // and steps back.
    const std::string clear = "\x1b[2J\aX.TXT", lines = "A\rB\nC\bD";
    WriteFile(Home(host) / "CTRL.ARC",
              EncodeMember(clear, 2, "one") + EncodeMember(lines, 2, "two") + EndMarker());
    fs::create_directories(Home(host) / "OUT");
    struct Command {
        const char* args;
        int code;
        const char* shown; // in standard output or error
    };
    for (const Command& c : {Command{"arc list CTRL.ARC", 0, "\\x1b[2J\\x07X.TXT"},
                             Command{"arc test CTRL.ARC", 0, "A\\x0dB\\x0aC\\x08D      ok"},
                             Command{"arc extract CTRL.ARC OUT", 1,
                                     "member \\x1b[2J\\x07X.TXT not extracted: unsafe name"}}) {
        Result r = Run(host, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_TRUE(NoControlBytes(r.out)) << c.args << ": " << r.out;
        EXPECT_TRUE(NoControlBytes(r.err)) << c.args << ": " << r.err;
        EXPECT_NE((r.out + r.err).find(c.shown), std::string::npos) << c.args << ":\n"
                                                                    << r.out << r.err;
    }
    // Both names are refused, so extraction leaves the directory empty.
    EXPECT_EQ(FilesIn(Home(host) / "OUT"), Names{});
}

// A file that ends a few bytes into a member's header holds no member there: listed, tested
// and extracted it gives the length error and nothing else (arc calls it truncated too).
TEST_F(QlmTool, HeaderCutShortIsNoMember) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    const std::string second = EncodeMember("NEXT.TXT", 2, "next");
    // One whole member, then the first 9 bytes of another, which end inside its name. The archive
    // has no end marker.
    WriteFile(Home(host) / "CUT.ARC", EncodeMember("GOOD.TXT", 2, "good") + second.substr(0, 9));
    fs::create_directories(Home(host) / "OUT");
    Result list = Run(host, "arc list CUT.ARC");
    EXPECT_EQ(list.code, 1);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << list.out;
    EXPECT_EQ(list.out.substr(0, 9), "GOOD.TXT ");
    EXPECT_NE(list.err.find("archive length error"), std::string::npos) << list.err;
    Result test = Run(host, "arc test CUT.ARC");
    EXPECT_EQ(test.code, 1);
    EXPECT_EQ(test.out, "GOOD.TXT     ok\n");
    EXPECT_EQ(Run(host, "arc extract CUT.ARC OUT").code, 1);
    // The exit code is 1, yet the whole member that came before the cut is still extracted.
    EXPECT_EQ(FilesIn(Home(host) / "OUT"), Names{"GOOD.TXT"});
    // Where an arc program is installed, it is asked for its verdict on the same file too.
    // Elsewhere this part is left out without failing.
    if (std::system("command -v arc >/dev/null 2>&1") == 0) {
        std::string cmd = "cd '" + (Home(host)).string() + "' && arc t CUT.ARC >/dev/null 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0);
    }
}

// Extraction leaves a file only for a member decoded to its end (a wrong CRC included), keeps a
// file of a failing member's name as it was, never replaces the archive it reads, and writes
// nothing through a link or over the host's files.
TEST_F(QlmTool, ExtractLeavesOnlyWholeMembersAndTouchesNothingElse) {
    // One archive holds a member for each rule, and the good member AFTER.TXT stands behind the
    // bad ones to show that extraction goes on after a refusal.
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    fs::path bbs = Home(host), sub = bbs / "SUB";
    fs::create_directories(sub);
    WriteFile(host / "OUTSIDE.TXT", "outside");
    fs::create_symlink(host / "OUTSIDE.TXT", sub / "LINK.TXT");
    std::string crc = EncodeMember("CRC.TXT", 2, "checked");
    // Counted from the end of a stored member: 7 bytes of data, 4 of length and 2 of CRC, so this
    // flips bits in the first CRC byte and leaves the data whole.
    crc[crc.size() - 7 - 4 - 2] ^= 0x55;
    const std::string crunched = EncodeMember("CUT.TXT", 5, std::string(3000, 'w') + "words");
    // name.arc is the archive's own name in another case. TREE.TXT is a squeezed member whose data
    // is just the node count 2c 01, which is 300 in little-endian order, with no nodes behind it.
    // The member cut by 3 bytes has to come last, because the archive ends inside it.
    const std::string archive = EncodeMember("name.arc", 2, "replaces the archive?") +
                                RawMember("TREE.TXT", 4, std::string("\x2c\x01", 2), 0, 1) +
                                EncodeMember("LINK.TXT", 2, "through the link") + crc +
                                EncodeMember("USERLIST.QLM", 2, "users?") +
                                EncodeMember("AFTER.TXT", 2, "after") +
                                crunched.substr(0, crunched.size() - 3);
    WriteFile(sub / "NAME.ARC", archive);
    WriteFile(sub / "TREE.TXT", "an older TREE.TXT");
    // The two spellings name the same directory, so the archive must be recognised as itself under
    // both. The second round also extracts over the files the first one left.
    for (const char* dir : {"SUB", "c:\\qlm\\sub"}) {
        Result r = Run(host, std::string("arc extract 'SUB\\NAME.ARC' '") + dir + "'");
        EXPECT_EQ(r.code, 1) << dir;
        EXPECT_NE(r.err.find("member name.arc not extracted"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("TREE.TXT: invalid decode tree; nothing written"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("not a plain file"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("CUT.TXT: archive ends inside the member; nothing written"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(ReadFile(sub / "NAME.ARC"), archive);
        EXPECT_EQ(ReadFile(host / "OUTSIDE.TXT"), "outside");
        // USERLIST.QLM is an ordinary file in SUB and is extracted there. CUT.TXT and any work
        // file must be absent.
        EXPECT_EQ(FilesIn(sub), (Names{"AFTER.TXT", "CRC.TXT", "LINK.TXT", "NAME.ARC", "TREE.TXT",
                                       "USERLIST.QLM"}));
        EXPECT_EQ(ReadFile(sub / "TREE.TXT"), "an older TREE.TXT");
        EXPECT_EQ(ReadFile(sub / "CRC.TXT"), "checked");
        EXPECT_EQ(ReadFile(sub / "AFTER.TXT"), "after");
    }
    // Into the home (C:\QLM, the working directory) the host's own files are refused.
    const std::string users = ReadFile(bbs / "USERLIST.QLM");
    Result home = Run(host, "arc extract 'SUB\\NAME.ARC' 'C:\\QLM'");
    EXPECT_EQ(home.code, 1);
    EXPECT_NE(home.err.find("member USERLIST.QLM not extracted: unsafe name"), std::string::npos)
        << home.err;
    EXPECT_EQ(ReadFile(bbs / "USERLIST.QLM"), users);
    // The refusal concerns the host's own files alone: a harmless member of the same archive still
    // reaches the home.
    EXPECT_EQ(ReadFile(bbs / "AFTER.TXT"), "after");
}

// A member whose output passes its stated length (20 MB of zeros stating 100 bytes) or ends
// short of it fails the test and the extraction with the length error, a file of its name
// stays as it was; a member named for a device is an unsafe name.
TEST_F(QlmTool, ArchiveLengthErrorsAndDeviceNames) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    // BOMB.TXT decodes to 20,971,520 bytes but states 100, so it runs past its length. ZEROS.DAT
    // holds 1,000 bytes and states 5,000, so it falls short. The members behind them show that the
    // archive is read on after each error.
    WriteFile(Home(host) / "LEN.ARC",
              arctest::ZeroBomb("BOMB.TXT", 20 << 20, 100) +
                  RawMember("ZEROS.DAT", 2, std::string(1000, '\0'), 0, 5000) +
                  EncodeMember("CON", 2, "to the console?") + EncodeMember("NEXT.TXT", 2, "next") +
                  EndMarker());
    fs::create_directories(Home(host) / "OUT");
    WriteFile(Home(host) / "OUT" / "BOMB.TXT", "the operator's own");
    Result test = Run(host, "arc test LEN.ARC");
    EXPECT_EQ(test.code, 1);
    EXPECT_EQ(test.err, "qlmtool: BOMB.TXT: fails length check\n"
                        "qlmtool: ZEROS.DAT: fails length check\n");
    // Testing creates no file, so the device name CON passes here and is refused in the extraction
    // below.
    EXPECT_EQ(test.out, "CON          ok\nNEXT.TXT     ok\n");
    Result x = Run(host, "arc extract LEN.ARC OUT");
    EXPECT_EQ(x.code, 1);
    EXPECT_EQ(x.err, "qlmtool: BOMB.TXT: fails length check; nothing written\n"
                     "qlmtool: ZEROS.DAT: fails length check; nothing written\n"
                     "qlmtool: member CON not extracted: unsafe name\n");
    // ZEROS.DAT is missing although its data could be read: a member of the wrong length leaves no
    // file, unlike one with a wrong CRC.
    EXPECT_EQ(FilesIn(Home(host) / "OUT"), (Names{"BOMB.TXT", "NEXT.TXT"}));
    EXPECT_EQ(ReadFile(Home(host) / "OUT" / "BOMB.TXT"), "the operator's own");
    EXPECT_EQ(ReadFile(Home(host) / "OUT" / "NEXT.TXT"), "next");
}

// What check and dump print of the files' texts holds no control byte: check escapes them as
// \xHH, JSON as \uXXXX.
TEST_F(QlmTool, CheckPrintsNoControlBytes) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    std::string dir = ReadFile(Home(host) / "FILES" / "DIR.QLM");
    // A length byte of 6 and then six bytes: escape, [, 2, J, carriage return and delete. Seven
    // bytes replace seven, so the other fields keep their offsets.
    dir.replace(0, 7, std::string("\x06\x1b[2J\r\x7f", 7));
    WriteFile(Home(host) / "FILES" / "DIR.QLM", dir);
    Result r = Run(host, "check");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(NoControlBytes(r.out)) << r.out;
    EXPECT_NE(r.out.find("name \"\\x1b[2J\\x0d\\x7f\" is not a plain file name"), std::string::npos)
        << r.out;
    // JSON escapes them, DEL included.
    Result dump = Run(host, "dump dir 1");
    EXPECT_EQ(dump.code, 0);
    EXPECT_TRUE(NoControlBytes(dump.out)) << dump.out;
    EXPECT_NE(dump.out.find("\"FileName\":\"\\u001b[2J\\r\\u007f\""), std::string::npos)
        << dump.out;
}

} // namespace
