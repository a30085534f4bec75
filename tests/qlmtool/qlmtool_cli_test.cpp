// qlmtool as a batch user meets it: the ISO forms of the dumped dates and times, and the
// progress line, shown on a terminal and never in a pipe or a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "records/area_record.h"
#include "records/file_record.h"
#include "records/user_record.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/support/scratch_host.h"
#include "tests/support/host_builder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFile;

void Append(const fs::path& p, const uint8_t* bytes, size_t n) {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

void AddArea(const fs::path& list, const std::string& path, double date, double time) {
    rec::AreaRecord a;
    a.Description = "Area " + path;
    a.AreaPath = path;
    a.LastFileDate = date;
    a.LastFileTime = time;
    const std::string raw = testsupport::RecordBytes(a);
    Append(list, reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

void AddEntry(const fs::path& dir, const std::string& name) {
    rec::FileRecord f;
    f.FileName = name;
    f.Description = "The file " + name;
    f.DateAdded = 198706151;
    f.TimeAdded = 150742;
    const std::string raw = testsupport::RecordBytes(f);
    Append(dir / "DIR.QLM", reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

void AddUser(const fs::path& file, const std::string& name) {
    rec::UserRecord u;
    u.Name = name;
    uint8_t raw[rec::kUserRecordSize];
    rec::EncodeUserRecord(u, raw);
    Append(file, raw, sizeof raw);
}

// The terminal's screen after the bytes: a carriage return goes back to column 1, a line feed
// starts the next line; trailing blanks are dropped.
std::vector<std::string> Render(const std::string& bytes) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

struct PtyResult {
    int code = -1;
    std::string terminal; // everything written to the terminal
};

// Runs qlmtool with standard error on a pseudo-terminal of 80 x 25; standard output goes to
// the file, or to the terminal as well when the file is empty.
PtyResult RunOnTerminal(const fs::path& home, const std::string& drives,
                        const std::vector<std::string>& args, const fs::path& stdoutFile) {
    PtyResult r;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return r;
    if (pid == 0) {
        if (chdir(home.c_str()) != 0) _exit(126);
        setenv("QLM_DRIVES", drives.c_str(), 1);
        if (!stdoutFile.empty()) {
            int fd = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(126);
            dup2(fd, STDOUT_FILENO);
            close(fd);
        }
        std::vector<char*> argv = {const_cast<char*>(QLMTOOL)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QLMTOOL, argv.data());
        _exit(127);
    }
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            r.terminal.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // EIO once the program has ended and closed its side
        }
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct PipeResult {
    int code = -1;
    std::string out, err;
};

// Runs qlmtool in the directory with standard output and standard error to files beside it,
// QLM_DRIVES set to drives or, without drives, unset.
PipeResult RunIn(const fs::path& dir, const std::optional<std::string>& drives,
                 const std::string& args) {
    fs::path out = dir.parent_path() / "out.txt";
    fs::path err = dir.parent_path() / "err.txt";
    std::string cmd = "cd '" + dir.string() + "' && " +
                      (drives ? "QLM_DRIVES='" + *drives + "' " : "unset QLM_DRIVES; ") +
                      "'" QLMTOOL "' " + args + " >'" + out.string() + "' 2>'" + err.string() +
                      "' </dev/null";
    int status = std::system(cmd.c_str());
    PipeResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

PipeResult RunInBatch(const fs::path& home, const std::string& drives, const std::string& args) {
    return RunIn(home, drives, args);
}

// A host with c as drive C: and d as the CD-ROM drive D:, the home C:\QLM (holding the area list
// and the user file) the working directory, the areas below C:\QLM\FILES.
class QlmToolCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.empty()) << "no scratch directory";
        home_ = testsupport::HostHome(root_ / "host"); // the home C:\QLM, below the root of C:
        fs::create_directories(home_);
        fs::create_directories(testsupport::HostDriveD(root_ / "host"));
        drives_ = testsupport::HostDrives(root_ / "host");
    }

    // Areas A, B and C, two files each (one missing on disk when asked), and two users.
    void MakeHost(bool missingFile) {
        for (const char* area : {"A", "B", "C"}) {
            fs::path dir = home_ / "FILES" / area;
            fs::create_directories(dir);
            for (const char* name : {"ONE.TXT", "TWO.TXT"}) {
                AddEntry(dir, name);
                std::ofstream(dir / name) << name;
            }
            AddArea(home_ / "FILEAREA.QLM", std::string("C:\\QLM\\FILES\\") + area, 198706151,
                    150742);
        }
        if (missingFile) fs::remove(home_ / "FILES" / "B" / "TWO.TXT");
        AddUser(home_ / "USERLIST.QLM", "Alice Smith");
        AddUser(home_ / "USERLIST.QLM", "Bob Jones");
    }

    testsupport::ScratchDir scratch_{"qlmtool-cli"};
    fs::path root_ = scratch_.Path(), home_;
    std::string drives_;
};

TEST_F(QlmToolCli, DumpedDatesAndTimesCarryTheirIsoForms) {
    struct Case {
        double number;
        const char* iso; // nullptr: JSON null
    };
    // DateNumber: year x 100000 + month x 1000 + day x 10 + weekday.
    const Case dates[] = {
        {198706151, "1987-06-15"}, // Monday 15 June 1987
        {198003013, "1980-03-01"},
        {200002292, "2000-02-29"},
        {198802291, "1988-02-29"},
        {198702290, nullptr}, // 29 February of a common year
        {210002291, nullptr}, // 2100 is no leap year
        {198700151, nullptr}, // month 0
        {198713011, nullptr}, // month 13
        {198706001, nullptr}, // day 0
        {198704311, nullptr}, // 31 April
        {197912312, nullptr}, // before 1980
        {0, nullptr},         // no date (a user who never logged on)
        {-1, nullptr},
        {198706151.5, nullptr}, // not a whole number
    };
    // TimeNumber: hour x 10000 + minute x 100 + second.
    const Case times[] = {
        {150742, "15:07:42"}, {0, "00:00:00"},   {235959, "23:59:59"},
        {90500, "09:05:00"},  {240000, nullptr}, {126000, nullptr},
        {120060, nullptr},    {-1, nullptr},     {150742.25, nullptr},
    };
    const size_t n = std::max(std::size(dates), std::size(times));
    for (size_t i = 0; i < n; ++i)
        AddArea(home_ / "FILEAREA.QLM", "C:\\QLM\\FILES\\X" + std::to_string(i),
                dates[i % std::size(dates)].number, times[i % std::size(times)].number);

    PipeResult r = RunInBatch(home_, drives_, "dump areas");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    std::string line;
    size_t i = 0;
    for (; std::getline(lines, line); ++i) {
        nlohmann::json j = nlohmann::json::parse(line);
        for (auto [field, c] : {std::pair{"LastFileDate", dates[i % std::size(dates)]},
                                std::pair{"LastFileTime", times[i % std::size(times)]}}) {
            const nlohmann::json& stamp = j[field];
            EXPECT_EQ(stamp["number"].get<double>(), c.number) << field << " " << c.number;
            ASSERT_TRUE(stamp.contains("text")) << field;
            ASSERT_TRUE(stamp.contains("iso")) << field;
            if (c.iso)
                EXPECT_EQ(stamp["iso"], c.iso) << field << " " << c.number;
            else
                EXPECT_TRUE(stamp["iso"].is_null()) << field << " " << c.number << ": " << stamp;
        }
    }
    EXPECT_EQ(i, n);
}

TEST_F(QlmToolCli, ProgressShowsOnATerminalAndIsErasedAtTheEnd) {
    MakeHost(false);
    struct Case {
        std::vector<std::string> args;
        const char* first; // the first progress line
    };
    const Case cases[] = {
        {{"check"}, "qlmtool check: area 1 of 3"},
        {{"dump", "users"}, "qlmtool dump users: user 1 of 2"},
        {{"dump", "dir", "2"}, "qlmtool dump dir: entry 1 of 2"},
        {{"catalog", "255"}, "qlmtool catalog: area 1 of 3"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        fs::path out = root_ / "stdout.txt";
        PtyResult r = RunOnTerminal(home_, drives_, c.args, out);
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_EQ(r.terminal.rfind("\r" + std::string(c.first), 0), 0u)
            << name << ": " << r.terminal;
        // Nothing is left on the terminal.
        for (const std::string& row : Render(r.terminal)) EXPECT_EQ(row, "") << name;
        // Standard output holds only the command's own output.
        if (c.args[0] == "dump") {
            std::istringstream lines(ReadFile(out));
            std::string line;
            int records = 0;
            for (; std::getline(lines, line); ++records)
                EXPECT_TRUE(nlohmann::json::accept(line)) << name << ": " << line;
            EXPECT_EQ(records, 2) << name;
        } else {
            EXPECT_EQ(ReadFile(out), "") << name;
        }

        // In a batch run nothing but the output.
        std::string args;
        for (const std::string& a : c.args) args += " " + a;
        PipeResult batch = RunInBatch(home_, drives_, args);
        EXPECT_EQ(batch.code, 0) << name;
        EXPECT_EQ(batch.err, "") << name;
    }
    EXPECT_TRUE(fs::exists(home_ / "CATALOG.NEW"));
}

TEST_F(QlmToolCli, FindingsOnTheSameTerminalAreNotMixedWithTheProgressLine) {
    MakeHost(true);
    PtyResult r = RunOnTerminal(home_, drives_, {"check"}, {});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.terminal.find("qlmtool check: area"), std::string::npos) << r.terminal;
    EXPECT_EQ(Render(r.terminal), (std::vector<std::string>{
                                      "C:\\QLM\\FILES\\B\\DIR.QLM entry 2: file TWO.TXT missing",
                                      "",
                                  }))
        << r.terminal;
}

TEST_F(QlmToolCli, DupFilesOnTheTerminalLeavesOnlyItsGroups) {
    MakeHost(false);
    PtyResult r = RunOnTerminal(home_, drives_, {"dupfiles"}, {});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.terminal.find("qlmtool dupfiles: area 1 of 3"), std::string::npos) << r.terminal;
    EXPECT_EQ(Render(r.terminal),
              (std::vector<std::string>{
                  "same name ONE.TXT",
                  "  1  Area C:\\QLM\\FILES\\A             ONE.TXT                7",
                  "  2  Area C:\\QLM\\FILES\\B             ONE.TXT                7",
                  "  3  Area C:\\QLM\\FILES\\C             ONE.TXT                7",
                  "same name TWO.TXT",
                  "  1  Area C:\\QLM\\FILES\\A             TWO.TXT                7",
                  "  2  Area C:\\QLM\\FILES\\B             TWO.TXT                7",
                  "  3  Area C:\\QLM\\FILES\\C             TWO.TXT                7",
                  "",
              }))
        << r.terminal;
}

// An archive outside every drive, named by Linux paths from anywhere: the path as it stands
// (its own case, no 8.3 cut, symbolic links among its directories followed), no home needed;
// the members get the same name rules as with a DOS path.
class ArcWithLinuxPaths : public QlmToolCli {
protected:
    void SetUp() override {
        QlmToolCli::SetUp();
        outside_ = root_ / "incoming"; // on none of the drives
        fs::create_directories(outside_ / "Real Dir" / "out");
        fs::create_directory_symlink(outside_ / "Real Dir", outside_ / "via");
        // CRC-16/ARC of "123456789" is BB3D; 0x5596 0x7000 is 22 December 2022, 14:00:00.
        testsupport::WriteFile(outside_ / "Real Dir" / "trek-for-the-sysop.arc",
                               arctest::EncodeMember("NINE.TXT", 2, "123456789") +
                                   arctest::EncodeMember("lower.txt", 2, "lower") +
                                   arctest::EndMarker());
    }
    fs::path outside_;
};

const std::string kNineListed =
    "NINE.TXT              9          9  method 2  2022-12-22 14:00:00  crc BB3D\n";

TEST_F(ArcWithLinuxPaths, ListTestAndExtractFromAnywhere) {
    const std::string arc = (outside_ / "Real Dir" / "trek-for-the-sysop.arc").string();
    const std::string quoted = "'" + arc + "'";
    struct Case {
        const char* what;
        fs::path dir;
        std::optional<std::string> drives;
        std::string args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"absolute, outside the drives", outside_, drives_, "arc list " + quoted,
         kNineListed + "lower.txt             5          5  method 2  2022-12-22 14:00:00  crc "},
        {"relative, through a linked directory", outside_, drives_,
         "arc test via/trek-for-the-sysop.arc", "NINE.TXT     ok\nlower.txt    ok\n"},
        {"no QLM_DRIVES", outside_ / "Real Dir", std::nullopt, "arc test ./trek-for-the-sysop.arc",
         "NINE.TXT     ok\nlower.txt    ok\n"},
        {"from the home", home_, drives_, "arc list " + quoted, kNineListed},
    };
    for (const Case& c : cases) {
        PipeResult r = RunIn(c.dir, c.drives, c.args);
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.what;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << c.what << ": " << r.out;
    }

    // Into a directory named through a link, from outside the drives: new names upper-cased.
    PipeResult x = RunIn(outside_, drives_, "arc extract " + quoted + " via/out");
    EXPECT_EQ(x.code, 0) << x.err;
    EXPECT_EQ(x.err, "");
    EXPECT_EQ(ReadFile(outside_ / "Real Dir" / "out" / "NINE.TXT"), "123456789");
    EXPECT_EQ(ReadFile(outside_ / "Real Dir" / "out" / "LOWER.TXT"), "lower");
    EXPECT_FALSE(fs::is_symlink(outside_ / "Real Dir" / "out" / "NINE.TXT"));

    // The path as it stands: another case or DOS's cut of the name is not it.
    for (const char* other :
         {"./Via/trek-for-the-sysop.arc", "./via/TREK-FOR-THE-SYSOP.ARC", "./via/TREK-FOR.ARC"}) {
        PipeResult r = RunIn(outside_, drives_, std::string("arc list ") + other);
        EXPECT_EQ(r.code, 1) << other;
        EXPECT_EQ(r.out, "") << other;
        EXPECT_EQ(r.err.find(std::string("qlmtool: ") + other + ": cannot be opened (DOS error "),
                  0u)
            << r.err;
    }
    PipeResult none = RunIn(outside_, drives_, "arc extract " + quoted + " ./none/");
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "qlmtool: ./none/: no such directory\n");
}

// Only the drive table's own faults stop the Linux paths; a DOS path still needs the home.
TEST_F(ArcWithLinuxPaths, ADosPathOrAMalformedTableStillStops) {
    const std::string arc = "'" + (outside_ / "Real Dir" / "trek-for-the-sysop.arc").string() + "'";
    const std::string homeless = "qlmtool: QLM_DRIVES \"" + drives_ + "\": the working directory " +
                                 fs::canonical(outside_).string() + " lies on none of its drives\n";
    struct Case {
        std::string drives, args, err;
    };
    const std::vector<Case> cases = {
        {drives_ + ",E=cdrom", "arc list " + arc,
         "qlmtool: QLM_DRIVES entry \"E=cdrom\": the directory cdrom is not an absolute path\n"},
        {drives_, "arc list TREK.ARC", homeless},
        {drives_, "arc extract " + arc + " OUT", homeless},
        {drives_, "arc extract 'C:\\QLM\\X.ARC' ./", homeless},
        {drives_, "dump areas", homeless},
    };
    for (const Case& c : cases) {
        PipeResult r = RunIn(outside_, c.drives, c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

// The guards of a DOS directory hold in a Linux one: nothing through a link, none of the area's
// directory files, and none of the host's files when the directory is the home.
TEST_F(ArcWithLinuxPaths, MembersKeepTheNameRules) {
    MakeHost(false);
    const std::string users = ReadFile(home_ / "USERLIST.QLM");
    testsupport::WriteFile(outside_ / "target.txt", "target");
    fs::create_symlink(outside_ / "target.txt", outside_ / "Real Dir" / "out" / "LINK.TXT");
    testsupport::WriteFile(outside_ / "HOSTILE.ARC",
                           arctest::EncodeMember("LINK.TXT", 2, "through the link") +
                               arctest::EncodeMember("DIR.QLM", 2, "a directory file") +
                               arctest::EncodeMember("USERLIST.QLM", 2, "users") +
                               arctest::EncodeMember("AFTER.TXT", 2, "after") +
                               arctest::EndMarker());
    const std::string arc = "'" + (outside_ / "HOSTILE.ARC").string() + "'";

    PipeResult r = RunIn(outside_, drives_, "arc extract " + arc + " via/out");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qlmtool: member LINK.TXT not extracted: via/out/LINK.TXT is not a plain "
                     "file\n"
                     "qlmtool: member DIR.QLM not extracted: unsafe name\n");
    EXPECT_EQ(ReadFile(outside_ / "target.txt"), "target");
    EXPECT_TRUE(fs::is_symlink(outside_ / "Real Dir" / "out" / "LINK.TXT"));
    EXPECT_FALSE(fs::exists(outside_ / "Real Dir" / "out" / "DIR.QLM"));
    EXPECT_EQ(ReadFile(outside_ / "Real Dir" / "out" / "USERLIST.QLM"), "users");
    EXPECT_EQ(ReadFile(outside_ / "Real Dir" / "out" / "AFTER.TXT"), "after");

    // The home named by a Linux path is the home.
    r = RunIn(home_, drives_, "arc extract " + arc + " ./");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("qlmtool: member USERLIST.QLM not extracted: unsafe name\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(home_ / "USERLIST.QLM"), users);
    EXPECT_EQ(ReadFile(home_ / "AFTER.TXT"), "after");
}

} // namespace
