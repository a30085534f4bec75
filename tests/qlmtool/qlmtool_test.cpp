#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fileeditor/areas/area_record.h"
#include "fileeditor/areas/catalog.h"
#include "fileeditor/directory/file_record.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/fileeditor/arc/arc_test_encoder.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/sorted_list.h"
#include "usereditor/shell/user_record.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Result {
    int code = -1;
    std::string out, err;
};

class QlmTool : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qlmtool-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        oldCwd_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        fs::remove_all(root_);
    }

    // A demo host (bbs = C:, cdrom = D:) under root/name.
    fs::path MakeDemo(const std::string& name) {
        fs::path dir = root_ / name;
        std::string cmd = "QLM_BUILD='" + Env("QLM_BINARY_DIR") + "' bash '" +
                          Env("QLM_SOURCE_DIR") + "/tools/make-demo.sh' '" + dir.string() +
                          "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return dir;
    }

    static std::string Drives(const fs::path& demo) {
        return "C=" + (demo / "bbs").string() + ",D=" + (demo / "cdrom").string();
    }

    Result Run(const fs::path& demo, const std::string& args) {
        fs::path errFile = root_ / "stderr.txt";
        std::string cmd = "cd '" + (demo / "bbs").string() + "' && QLM_DRIVES='" + Drives(demo) +
                          "' '" + Env("QLM_BINARY_DIR") + "/qlmtool/qlmtool' " + args + " 2>'" +
                          errFile.string() + "' </dev/null";
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = ReadFile(errFile);
        return r;
    }

    // Runs code in this process as the editors would, in demo's home with its drives.
    template <typename F> void InProcess(const fs::path& demo, F code) {
        setenv("QLM_DRIVES", Drives(demo).c_str(), 1);
        dos::ReloadDrives();
        fs::current_path(demo / "bbs");
        headless::Reset();
        code();
        fs::current_path(oldCwd_);
    }

    fs::path root_, oldCwd_;
};

TEST_F(QlmTool, UsageErrorsExitTwoWithOneLine) {
    fs::path demo = MakeDemo("demo");
    for (const char* args :
         {"", "frobnicate", "catalog", "catalog abc", "catalog 300", "dump", "dump dir",
          "dump things", "arc list", "arc open X.ARC", "check extra", "bulletins now"}) {
        Result r = Run(demo, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("qlmtool: "), std::string::npos) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    for (const char* args : {"--help", "catalog --help", "arc --help"}) {
        Result r = Run(demo, args);
        EXPECT_EQ(r.code, 0) << args;
        EXPECT_NE(r.out.find("usage: qlmtool"), std::string::npos) << args;
    }
}

TEST_F(QlmTool, MissingFilesAreErrorsNotPrompts) {
    fs::path empty = root_ / "empty";
    fs::create_directories(empty / "bbs");
    fs::create_directories(empty / "cdrom");
    for (const char* args : {"catalog 10", "bulletins", "dupes", "slist", "dump areas",
                             "dump users", "dump dir 1", "arc list NONE.ARC"}) {
        Result r = Run(empty, args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    EXPECT_FALSE(fs::exists(empty / "bbs" / "FILEAREA.QLM")); // no list was created
}

TEST_F(QlmTool, ReportsAreTheEditorsBytes) {
    fs::path tool = MakeDemo("tool");
    fs::path editor = MakeDemo("editor");
    // The demo maker stamps nothing from the clock, so both copies start identical.
    ASSERT_EQ(ReadFile(tool / "bbs" / "USERLIST.QLM"), ReadFile(editor / "bbs" / "USERLIST.QLM"));

    for (const char* args : {"catalog 100", "bulletins", "dupes", "slist"})
        ASSERT_EQ(Run(tool, args).code, 0) << args;
    InProcess(editor, [] {
        fe::areas::BuildCatalog(100);
        ue::reports::TopPosters();
        ue::reports::TopUploaders();
        ue::reports::TopDownloaders();
        ue::reports::DuplicateReport();
        EXPECT_EQ(ue::reports::WriteSortedList(), 0);
    });
    for (const char* name :
         {"CATALOG.NEW", "POSTERS.TXT", "UPLOADS.TXT", "DNLOADS.TXT", "DUPES.TXT", "SLIST.QLM"}) {
        std::string a = ReadFile(tool / "bbs" / name), b = ReadFile(editor / "bbs" / name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, b) << name;
    }
}

TEST_F(QlmTool, DumpsParseAndHideThePasswords) {
    fs::path demo = MakeDemo("demo");
    std::string users = ReadFile(demo / "bbs" / "USERLIST.QLM");
    Result r = Run(demo, "dump users");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    size_t n = 0;
    while (std::getline(lines, line)) {
        nlohmann::json j = nlohmann::json::parse(line);
        ue::shell::UserRecord u = ue::shell::DecodeUserRecord(
            reinterpret_cast<const uint8_t*>(users.data()) + n * ue::shell::kUserRecordSize);
        ++n;
        EXPECT_EQ(j["RecordNumber"], n);
        EXPECT_FALSE(j.contains("Password"));
        if (u.Password.size() >= 3) {
            EXPECT_EQ(line.find(u.Password), std::string::npos) << line;
        }
        EXPECT_EQ(j["Reserved"].get<std::string>().size(), 120u);
        EXPECT_EQ(j["Ballots"].size(), 30u);
        EXPECT_EQ(j["MiscReals"].size(), 10u);
        EXPECT_EQ(j["LastLogDate"]["number"], u.LastLogDate);
        EXPECT_EQ(j["IdNumber"], u.IdNumber);
    }
    EXPECT_EQ(n, users.size() / ue::shell::kUserRecordSize);

    r = Run(demo, "dump areas");
    ASSERT_EQ(r.code, 0);
    nlohmann::json first = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    for (const char* key : {"Number", "Description", "AreaPath", "UploadLevel", "AccessLevel",
                            "LastFileDate", "LastFileTime"})
        EXPECT_TRUE(first.contains(key)) << key;
    EXPECT_TRUE(first["LastFileDate"]["text"].is_string());

    Result byNumber = Run(demo, "dump dir 1");
    Result byPath = Run(demo, "dump dir 'c:\\files\\uploads'");
    ASSERT_EQ(byNumber.code, 0);
    EXPECT_EQ(byNumber.out, byPath.out);
    nlohmann::json entry = nlohmann::json::parse(byNumber.out.substr(0, byNumber.out.find('\n')));
    for (const char* key : {"FileName", "Description", "Private", "Uploader", "DateAdded",
                            "TimeAdded", "DownloadCount", "Cost"})
        EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_EQ(Run(demo, "dump dir 99").code, 2);
}

// A small host with nothing wrong: one area with one file, one user.
void MakeCleanHost(const fs::path& demo) {
    fs::create_directories(demo / "bbs" / "FILES");
    fs::create_directories(demo / "cdrom");
    uint8_t area[fe::areas::kAreaRecordSize];
    fe::areas::AreaRecord a;
    a.Description = "Files";
    a.AreaPath = "C:\\FILES";
    fe::areas::EncodeAreaRecord(a, area);
    WriteFile(demo / "bbs" / "FILEAREA.QLM",
              std::string(reinterpret_cast<char*>(area), sizeof area));
    uint8_t entry[fe::dir::kFileRecordSize];
    fe::dir::FileRecord f;
    f.FileName = "a.txt"; // lower case in the record, upper case on disk
    fe::dir::EncodeFileRecord(f, entry);
    WriteFile(demo / "bbs" / "FILES" / "DIR.QLM",
              std::string(reinterpret_cast<char*>(entry), sizeof entry));
    WriteFile(demo / "bbs" / "FILES" / "A.TXT", "hello\r\n");
    uint8_t user[ue::shell::kUserRecordSize] = {};
    ue::shell::UserRecord u;
    u.Name = "Some One";
    ue::shell::EncodeUserRecord(u, user);
    WriteFile(demo / "bbs" / "USERLIST.QLM",
              std::string(reinterpret_cast<char*>(user), sizeof user));
}

TEST_F(QlmTool, CheckFindsEveryPlantedFaultAndNothingElse) {
    fs::path clean = root_ / "clean";
    MakeCleanHost(clean);
    Result r = Run(clean, "check");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");

    struct Fault {
        const char* what;
        void (*plant)(const fs::path& bbs);
        const char* expect;
    };
    const Fault faults[] = {
        {"partial area record",
         [](const fs::path& b) {
             std::ofstream(b / "FILEAREA.QLM", std::ios::app | std::ios::binary) << "xyz";
         },
         "FILEAREA.QLM: partial record of 3 bytes"},
        {"length byte too big",
         [](const fs::path& b) {
             std::string s = ReadFile(b / "USERLIST.QLM");
             s[0] = 40;
             WriteFile(b / "USERLIST.QLM", s);
         },
         "USERLIST.QLM user 1: Name length byte 40 exceeds its capacity 30"},
        {"directory file gone", [](const fs::path& b) { fs::remove(b / "FILES" / "DIR.QLM"); },
         "C:\\FILES\\DIR.QLM: missing"},
        {"area directory gone", [](const fs::path& b) { fs::remove_all(b / "FILES"); },
         "C:\\FILES: directory missing"},
        {"entry file gone", [](const fs::path& b) { fs::remove(b / "FILES" / "A.TXT"); },
         "entry 1: file a.txt missing"},
        {"hostile name",
         [](const fs::path& b) {
             std::string s = ReadFile(b / "FILES" / "DIR.QLM");
             s.replace(0, 6, std::string("\x05..\\AB", 6));
             WriteFile(b / "FILES" / "DIR.QLM", s);
         },
         "is not a plain file name"},
        {"stale work file", [](const fs::path& b) { WriteFile(b / "FILES" / "DIR.TMP", ""); },
         "C:\\FILES: stale DIR.TMP"},
        {"partial directory record",
         [](const fs::path& b) {
             std::ofstream(b / "FILES" / "DIR.QLM", std::ios::app | std::ios::binary) << "zz";
         },
         "DIR.QLM: partial record of 2 bytes"},
    };
    for (const Fault& f : faults) {
        fs::path host = root_ / "damaged";
        fs::remove_all(host);
        MakeCleanHost(host);
        f.plant(host / "bbs");
        std::string planted = ReadFile(host / "bbs" / "USERLIST.QLM");
        Result d = Run(host, "check");
        EXPECT_EQ(d.code, 1) << f.what;
        EXPECT_NE(d.out.find(f.expect), std::string::npos) << f.what << ":\n" << d.out;
        EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 1) << f.what << ":\n" << d.out;
        EXPECT_EQ(ReadFile(host / "bbs" / "USERLIST.QLM"), planted) << "check changed a file";
    }
}

TEST_F(QlmTool, ArchivesListTestAndExtractSafely) {
    fs::path demo = MakeDemo("demo");
    Result list = Run(demo, "arc list 'C:\\FILES\\GAMES\\TREK.ARC'");
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("TREK.DOC"), std::string::npos);
    EXPECT_EQ(Run(demo, "arc test 'c:\\files\\games\\trek.arc'").code, 0);

    fs::path out = demo / "bbs" / "OUT";
    fs::create_directories(out);
    Result x = Run(demo, "arc extract 'C:\\FILES\\GAMES\\TREK.ARC' 'C:\\OUT'");
    ASSERT_EQ(x.code, 0) << x.err;
    EXPECT_TRUE(fs::exists(out / "TREK.DOC"));

    // A member named for the directory file and one with a path are refused.
    std::string arc = ReadFile(demo / "bbs" / "FILES" / "GAMES" / "TREK.ARC");
    size_t second = arc.find("TREK.DOC");
    ASSERT_NE(second, std::string::npos);
    std::string hostile = arc;
    hostile.replace(2, 8, std::string("DIR.QLM\0", 8));
    hostile.replace(second, 8, std::string("..\\X.DOC", 8));
    WriteFile(demo / "bbs" / "BAD.ARC", hostile);
    WriteFile(out / "DIR.QLM", "keep");
    Result bad = Run(demo, "arc extract BAD.ARC 'C:\\OUT'");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("unsafe name"), std::string::npos) << bad.err;
    EXPECT_EQ(ReadFile(out / "DIR.QLM"), "keep");
    EXPECT_FALSE(fs::exists(demo / "bbs" / "X.DOC"));

    // A damaged member fails the test with a message and a non-zero code.
    std::string damaged = arc;
    damaged.resize(damaged.size() - 10);
    WriteFile(demo / "bbs" / "CUT.ARC", damaged);
    Result t = Run(demo, "arc test CUT.ARC");
    EXPECT_EQ(t.code, 1);
    EXPECT_FALSE(t.err.empty());
}

// No byte that a terminal acts on, other than the line ends.
bool NoControlBytes(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    return true;
}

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
    const std::string clear = "\x1b[2J\aX.TXT", lines = "A\rB\nC\bD";
    WriteFile(host / "bbs" / "CTRL.ARC",
              EncodeMember(clear, 2, "one") + EncodeMember(lines, 2, "two") + EndMarker());
    fs::create_directories(host / "bbs" / "OUT");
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
    EXPECT_EQ(FilesIn(host / "bbs" / "OUT"), Names{});
}

// A file that ends a few bytes into a member's header holds no member there: listed, tested
// and extracted it gives the length error and nothing else (arc calls it truncated too).
TEST_F(QlmTool, HeaderCutShortIsNoMember) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    const std::string second = EncodeMember("NEXT.TXT", 2, "next");
    WriteFile(host / "bbs" / "CUT.ARC", EncodeMember("GOOD.TXT", 2, "good") + second.substr(0, 9));
    fs::create_directories(host / "bbs" / "OUT");
    Result list = Run(host, "arc list CUT.ARC");
    EXPECT_EQ(list.code, 1);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << list.out;
    EXPECT_EQ(list.out.substr(0, 9), "GOOD.TXT ");
    EXPECT_NE(list.err.find("archive length error"), std::string::npos) << list.err;
    Result test = Run(host, "arc test CUT.ARC");
    EXPECT_EQ(test.code, 1);
    EXPECT_EQ(test.out, "GOOD.TXT     ok\n");
    EXPECT_EQ(Run(host, "arc extract CUT.ARC OUT").code, 1);
    EXPECT_EQ(FilesIn(host / "bbs" / "OUT"), Names{"GOOD.TXT"});
    if (std::system("command -v arc >/dev/null 2>&1") == 0) {
        std::string cmd = "cd '" + (host / "bbs").string() + "' && arc t CUT.ARC >/dev/null 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0);
    }
}

// Extraction leaves a file only for a member decoded to its end (a wrong CRC included), never
// replaces the archive it reads, and writes nothing through a link or over the host's files.
TEST_F(QlmTool, ExtractLeavesOnlyWholeMembersAndTouchesNothingElse) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    fs::path bbs = host / "bbs", sub = bbs / "SUB";
    fs::create_directories(sub);
    WriteFile(host / "OUTSIDE.TXT", "outside");
    fs::create_symlink(host / "OUTSIDE.TXT", sub / "LINK.TXT");
    std::string crc = EncodeMember("CRC.TXT", 2, "checked");
    crc[crc.size() - 7 - 4 - 2] ^= 0x55;
    const std::string crunched = EncodeMember("CUT.TXT", 5, std::string(3000, 'w') + "words");
    const std::string archive = EncodeMember("name.arc", 2, "replaces the archive?") +
                                RawMember("TREE.TXT", 4, std::string("\x2c\x01", 2), 0, 1) +
                                EncodeMember("LINK.TXT", 2, "through the link") + crc +
                                EncodeMember("USERLIST.QLM", 2, "users?") +
                                EncodeMember("AFTER.TXT", 2, "after") +
                                crunched.substr(0, crunched.size() - 3);
    WriteFile(sub / "NAME.ARC", archive);
    WriteFile(sub / "TREE.TXT", "an older TREE.TXT");
    for (const char* dir : {"SUB", "c:\\sub"}) {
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
        EXPECT_EQ(FilesIn(sub),
                  (Names{"AFTER.TXT", "CRC.TXT", "LINK.TXT", "NAME.ARC", "USERLIST.QLM"}));
        EXPECT_EQ(ReadFile(sub / "CRC.TXT"), "checked");
        EXPECT_EQ(ReadFile(sub / "AFTER.TXT"), "after");
    }
    // Into the home (C:\ here, the working directory) the host's own files are refused.
    const std::string users = ReadFile(bbs / "USERLIST.QLM");
    Result home = Run(host, "arc extract 'SUB\\NAME.ARC' 'C:\\'");
    EXPECT_EQ(home.code, 1);
    EXPECT_NE(home.err.find("member USERLIST.QLM not extracted: unsafe name"), std::string::npos)
        << home.err;
    EXPECT_EQ(ReadFile(bbs / "USERLIST.QLM"), users);
    EXPECT_EQ(ReadFile(bbs / "AFTER.TXT"), "after");
}

// What check and dump print of the files' texts holds no control byte: check escapes them as
// \xHH, JSON as \uXXXX.
TEST_F(QlmTool, CheckPrintsNoControlBytes) {
    fs::path host = root_ / "host";
    MakeCleanHost(host);
    std::string dir = ReadFile(host / "bbs" / "FILES" / "DIR.QLM");
    dir.replace(0, 7, std::string("\x06\x1b[2J\r\x7f", 7));
    WriteFile(host / "bbs" / "FILES" / "DIR.QLM", dir);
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
