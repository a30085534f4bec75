// qlmtool export against FILES.BBS bytes written out here, and read back by qlmtool import into
// an area holding the same files and no entries: on a fixture of every odd name and
// description, and on the demo host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/file_record.h"
#include "tests/qlmtool/upkeep_fixture.h"
#include "tests/support/full_disk.h"

namespace {

namespace fs = std::filesystem;
using namespace upkeeptest;

using Export = UpkeepHost;

std::string Record(const std::string& name, const std::string& description) {
    return AddedRecord(name, description, 198712211, 140509);
}

// 72 characters, the whole Description field.
const std::string kFull = "Seventy-two characters fill the field to its very end: ABCDEFGHIJKLMNOP";

// Area 1's entries: names import takes back and names it refuses, DELETED and MOVED marks, and
// descriptions of every kind.
std::string OddEntries() {
    return Join({
        Record("readme.txt", "Read me first"),                       // 1
        Record("ABCDEFGH.TXT", "Twelve characters"),                 // 2
        Record("EMPTY.TXT", ""),                                     // 3
        Record("DELETED", "a deleted entry"),                        // 4
        Record("FULL.TXT", kFull),                                   // 5
        Record("CON", "the console"),                                // 6
        Record("HIGH.TXT", "Caf\x82 \xAB\xBD \xDB\xFE"),             // 7
        Record("CTRL.TXT", "tab\there\001bell\007del\177^Z\032end"), // 8
        Record("two words", "a blank in the name"),                  // 9
        Record("CR.TXT", "one\rtwo"),                                // 10
        Record("LF.TXT", "one\ntwo\r\n\r\nthree"),                   // 11
        Record("MOVED", "a moved entry"),                            // 12
        Record("NINECHARS.TX", "nine characters before the dot"),    // 13
        Record("BLANKS.TXT", "   leading and trailing   "),          // 14
        Record("FILES.BBS", "the list itself"),                      // 15
        Record("dir.bak", "the old directory"),                      // 16
        Record("deleted", "reads as a mark"),                        // 17
        Record("", "no name at all"),                                // 18
        Record("bell\x07.txt", "a control byte in the name"),        // 19
        Record("PIPE.TXT", "|starts with a bar"),                    // 20
        Record("DOUBLE.TXT", "two  blanks  inside"),                 // 21
        Record("mixed.Doc", "Lower and upper case"),                 // 22
        Record("SPACES.TXT", "   "),                                 // 23
        Record("A*B.TXT", "a wildcard"),                             // 24
    });
}

// What export writes of OddEntries, byte by byte: the name padded to 12 columns and a blank,
// the description as stored, a CR or LF inside going on in a line indented to column 14.
const std::string kOddList =
    "readme.txt   Read me first\r\n"
    "ABCDEFGH.TXT Twelve characters\r\n"
    "EMPTY.TXT\r\n"
    "FULL.TXT     Seventy-two characters fill the field to its very end: ABCDEFGHIJKLMNOP\r\n"
    "HIGH.TXT     Caf\x82 \xAB\xBD \xDB\xFE\r\n"
    "CTRL.TXT     tab\there\001bell\007del\177^Z\032end\r\n"
    "CR.TXT       one\r\n"
    "             two\r\n"
    "LF.TXT       one\r\n"
    "             two\r\n"
    "             three\r\n"
    "BLANKS.TXT      leading and trailing   \r\n"
    "PIPE.TXT     |starts with a bar\r\n"
    "DOUBLE.TXT   two  blanks  inside\r\n"
    "mixed.Doc    Lower and upper case\r\n"
    "SPACES.TXT      \r\n";

const std::string kOddLeftOut =
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 6: CON is not a name DOS can open; left out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 9: two words is not a plain 8.3 file name; left "
    "out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 13: NINECHARS.TX is not a plain 8.3 file name; "
    "left out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 15: FILES.BBS is a description file; left out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 16: dir.bak is a directory file of the area; left "
    "out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 17: deleted would read as a mark; left out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 18: has no file name; left out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 19: bell\\x07.txt is not a plain 8.3 file name; "
    "left out\n"
    "qlmtool: C:\\QLM\\UPLOADS\\DIR.QLM entry 24: A*B.TXT is not a plain 8.3 file name; left "
    "out\n";

// The entries of a DIR.QLM: name and description.
std::map<std::string, std::string> Described(const std::string& dirQlm) {
    std::map<std::string, std::string> out;
    for (const std::string& raw : Split(dirQlm)) {
        rec::FileRecord e = rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(raw.data()));
        out[e.FileName] = e.Description;
    }
    return out;
}

// The work files of arrivals left in a directory.
std::vector<std::string> LeftWorkFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".QLM-", 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

TEST_F(Export, WritesTheListToStandardOutputOrAFile) {
    SetDirQlm(1, OddEntries());
    Result r = Tool("export 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out == kOddList) << r.out;
    EXPECT_EQ(r.err, kOddLeftOut);

    // By path, into a file of another area.
    r = Tool("export 'C:\\QLM\\UPLOADS' 'C:\\QLM\\GAMES\\FILES.BBS'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "13 entries exported to C:\\QLM\\GAMES\\FILES.BBS\n");
    EXPECT_EQ(r.err, kOddLeftOut);
    EXPECT_TRUE(ReadBytes(Area(2) / "FILES.BBS") == kOddList);
    EXPECT_TRUE(DirQlm(1) == OddEntries());

    // An empty area gives an empty list.
    r = Tool("export 3 'C:\\QLM\\UTIL\\EMPTY.BBS'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0 entries exported to C:\\QLM\\UTIL\\EMPTY.BBS\n");
    EXPECT_TRUE(fs::exists(Area(3) / "EMPTY.BBS"));
    EXPECT_EQ(ReadBytes(Area(3) / "EMPTY.BBS"), "");
}

// Import into an area that holds the same files and no entries gives every description back
// but those the format cannot carry, named here with what import makes of them.
TEST_F(Export, ImportReadsTheListBack) {
    SetDirQlm(1, OddEntries());
    const std::map<std::string, std::string> survive = {
        {"README.TXT", "Read me first"},
        {"ABCDEFGH.TXT", "Twelve characters"},
        {"EMPTY.TXT", ""},
        {"FULL.TXT", kFull},
        {"HIGH.TXT", "Caf\x82 \xAB\xBD \xDB\xFE"},
        {"PIPE.TXT", "|starts with a bar"},
        {"DOUBLE.TXT", "two  blanks  inside"},
        {"MIXED.DOC", "Lower and upper case"},
    };
    const std::map<std::string, std::string> changed = {
        // Import drops control bytes and DEL, and reads a tab as a blank.
        {"CTRL.TXT", "tab herebelldel^Zend"},
        // A CR or LF inside: the lines are joined with one blank.
        {"CR.TXT", "one two"},
        {"LF.TXT", "one two three"},
        // Blanks before and after are trimmed.
        {"BLANKS.TXT", "leading and trailing"},
        {"SPACES.TXT", ""},
    };
    std::map<std::string, std::string> expected = survive;
    expected.insert(changed.begin(), changed.end());
    // The same files, spelt in either case, in area 2.
    for (const char* name :
         {"readme.txt", "ABCDEFGH.TXT", "EMPTY.TXT", "FULL.TXT", "HIGH.TXT", "CTRL.TXT", "CR.TXT",
          "LF.TXT", "BLANKS.TXT", "PIPE.TXT", "DOUBLE.TXT", "mixed.Doc", "SPACES.TXT"})
        WriteBytes(Area(2) / name, name);

    Result r = Tool("export 1 'C:\\QLM\\GAMES\\FILES.BBS'");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Tool("import 2");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Described(DirQlm(2)), expected);
}

// Every area of the demo, the one on D: too, read back into a fresh directory holding copies of
// its files; the entry whose file is gone is the one line import skips.
TEST_F(Export, DemoAreasComeBackWithTheirDescriptions) {
    if (!HaveTool("arc")) GTEST_SKIP() << "arc is not installed";
    // The demo laid over this host: the same drives and home, the demo's area list.
    const std::string make = "QLM_BUILD='" + std::string(std::getenv("QLM_BINARY_DIR")) +
                             "' bash '" + std::getenv("QLM_SOURCE_DIR") + "/tools/make-demo.sh' '" +
                             root_.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    struct DemoArea {
        int number;
        fs::path dir;
        std::map<std::string, std::string> entries; // as the demo maker wrote them
    };
    const std::vector<DemoArea> areas = {
        {1,
         Home() / "FILES" / "UPLOADS",
         {{"README.TXT", "Read this first: how to upload"},
          {"RULES.TXT", "House rules of the file areas (read-only)"},
          {"MODEMKIT.ARC", "Modem command notes, ARC archive of two texts"},
          {"MODEMS.DOC", "Setting up a 2400 baud modem"},
          {"PKTOOLS.EXE", "Packing tools (private upload)"}}},
        {2,
         Home() / "FILES" / "GAMES",
         {{"CHESS.DOC", "Chess rules and notation"},
          {"HANGMAN.ARC", "Hangman in BASIC, with its documentation"},
          {"TREK.ARC", "Star voyage text game in BASIC"}}},
        {3,
         Home() / "FILES" / "UTIL",
         {{"DISKUTIL.ARC", "Lister and Sweep: two disk utilities"},
          {"CLOCK.COM", "Resident clock"},
          {"CLOCK.DOC", "Notes for the resident clock"}}},
        {6,
         host_.DriveD() / "LIBRARY",
         {{"CATALOG.TXT", "What is on the library disc"},
          {"EDITOR.ARC", "Full-screen text editor with its key chart"}}},
        {7,
         Home() / "FILES" / "SYSOP",
         {{"NOTES.TXT", "SysOp notes"},
          {"OLDCLOCK.COM", "The resident clock, as first uploaded"},
          {"README.TXT", "What this area is for"}}},
    };
    for (const DemoArea& a : areas) {
        SCOPED_TRACE("area " + std::to_string(a.number));
        const std::string copy = "RT" + std::to_string(a.number);
        fs::create_directories(Home() / copy);
        // The files the area lists, and no others (the demo keeps files without entries too).
        for (const auto& e : fs::directory_iterator(a.dir)) {
            std::string upper = e.path().filename().string();
            for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
            for (const auto& listed : a.entries)
                if (listed.first == upper)
                    fs::copy(e.path(), Home() / copy / e.path().filename());
        }
        WriteBytes(Home() / copy / "DIR.QLM", "");
        Result r =
            Tool("export " + std::to_string(a.number) + " 'C:\\QLM\\" + copy + "\\FILES.BBS'");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        r = Tool("import 'C:\\QLM\\" + copy + "'");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, a.number == 1 ? "qlmtool: C:\\QLM\\RT1\\FILES.BBS line 6: GONE.ZIP is "
                                         "not a file of this area; skipped\n"
                                       : "");
        EXPECT_EQ(Described(ReadBytes(Home() / copy / "DIR.QLM")), a.entries);
    }
    // Area 4 shares area 1's DIR.QLM: the same list.
    Result r = Tool("export 2");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "chess.doc    Chess rules and notation\r\n"
                     "HANGMAN.ARC  Hangman in BASIC, with its documentation\r\n"
                     "TREK.ARC     Star voyage text game in BASIC\r\n");
    EXPECT_EQ(Tool("export 4").out, Tool("export 1").out);
    // Area 5 lost its DIR.QLM.
    r = Tool("export 5");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: C:\\QLM\\FILES\\OLD\\DIR.QLM: not found\n");
}

// More entries than one read takes: every one in order.
TEST_F(Export, EveryEntryOfALargeDirectory) {
    std::vector<std::string> records;
    for (int i = 1; i <= 2500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.TXT", i);
        records.push_back(Record(name, "file " + std::to_string(i)));
    }
    SetDirQlm(1, Join(records));
    Result r = Tool("export 1");
    EXPECT_EQ(r.code, 0) << r.err;
    std::string expected;
    for (int i = 1; i <= 2500; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "F%04d.TXT    file %d\r\n", i, i);
        expected += line;
    }
    EXPECT_TRUE(r.out == expected) << r.out.size();
}

// DIR.QLM is only read: a read-only file, and a read-only drive, export as well.
TEST_F(Export, ReadOnlyDirectoryFile) {
    SetDirQlm(1, OddEntries());
    fs::permissions(Area(1) / "DIR.QLM", fs::perms::owner_read | fs::perms::group_read);
    Result r = Tool("export 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out == kOddList);

    testsupport::TinyDisk cd;
    if (!cd.Mount(host_.DriveD(), 256)) GTEST_SKIP() << "no tmpfs here (not root)";
    WriteBytes(host_.DriveD() / "LIBRARY" / "DIR.QLM",
               Join({Record("DISC.TXT", "On the disc"), Record("MOVED", "gone")}));
    ASSERT_TRUE(cd.ReadOnly());
    r = Tool("export 'D:\\LIBRARY' 'C:\\QLM\\LIBRARY.BBS'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(Home() / "LIBRARY.BBS"), "DISC.TXT     On the disc\r\n");
    // Nor can the list go there.
    r = Tool("export 'D:\\LIBRARY' 'D:\\LIBRARY\\FILES.BBS'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: D:\\LIBRARY\\FILES.BBS: cannot be written (DOS error 5, access "
                     "denied)\n");
}

// The area whose directory is the home leaves out the host's own files, as import does there.
TEST_F(Export, InTheHomeTheHostFilesAreLeftOut) {
    AddArea(AreaList(), "C:\\QLM");
    const std::string entries =
        Join({Record("USERLIST.QLM", "the callers"), Record("CATALOG.NEW", "the catalog"),
              Record("sowrk.$$$", "the sort's work")});
    WriteBytes(Home() / "DIR.QLM", entries);
    SetDirQlm(1, entries);
    Result r = Tool("export 4");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "CATALOG.NEW  the catalog\r\n");
    EXPECT_EQ(r.err, "qlmtool: C:\\QLM\\DIR.QLM entry 1: USERLIST.QLM is one of the host's own "
                     "files; left out\n"
                     "qlmtool: C:\\QLM\\DIR.QLM entry 3: sowrk.$$$ is one of the host's own "
                     "files; left out\n");
    // Elsewhere they are files like any other.
    r = Tool("export 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "USERLIST.QLM the callers\r\n"
                     "CATALOG.NEW  the catalog\r\n"
                     "sowrk.$$$    the sort's work\r\n");
    EXPECT_EQ(r.err, "");
}

// FILE is replaced by a new file put in its place whole: a second name of the old file keeps the
// old bytes. A write that fails leaves the old file and no work file.
TEST_F(Export, FileIsReplacedWholeOrNotAtAll) {
    SetDirQlm(1, OddEntries());
    const fs::path list = Area(2) / "FILES.BBS";
    const std::string older(4000, 'o');
    WriteBytes(list, older);
    fs::create_hard_link(list, Area(2) / "OLDER.BBS");
    Result r = Tool("export 1 'C:\\QLM\\GAMES\\files.bbs'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadBytes(list) == kOddList);
    EXPECT_TRUE(ReadBytes(Area(2) / "OLDER.BBS") == older);
    EXPECT_EQ(LeftWorkFiles(Area(2)), std::vector<std::string>{});

    // 100 lines of 24 bytes: more than the disk takes. The one line on standard error fits.
    std::vector<std::string> records;
    for (int i = 100; i < 200; ++i)
        records.push_back(Record("F" + std::to_string(i) + ".TXT", "file " + std::to_string(i)));
    SetDirQlm(1, Join(records));
    WriteBytes(list, older);
    {
        testsupport::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Ok());
        r = Tool("export 1 'C:\\QLM\\GAMES\\FILES.BBS'");
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: C:\\QLM\\GAMES\\FILES.BBS: cannot be written (DOS error 101, disk "
                     "full)\n");
    EXPECT_TRUE(ReadBytes(list) == older);
    EXPECT_EQ(LeftWorkFiles(Area(2)), std::vector<std::string>{});

    testsupport::TinyDisk disk;
    if (!disk.Mount(host_.DriveD(), 256)) GTEST_SKIP() << "no tmpfs here (not root)";
    WriteBytes(host_.DriveD() / "FILES.BBS", "older");
    disk.Fill();
    r = Tool("export 1 'D:\\FILES.BBS'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qlmtool: D:\\FILES.BBS: cannot be written (DOS error 101, disk full)\n");
    EXPECT_EQ(ReadBytes(host_.DriveD() / "FILES.BBS"), "older");
    EXPECT_EQ(LeftWorkFiles(host_.DriveD()), std::vector<std::string>{});
}

TEST_F(Export, UsageAndFailures) {
    SetDirQlm(1, Join({Record("A.TXT", "a")}));
    WriteBytes(Area(2) / "RO.BBS", "read-only");
    fs::permissions(Area(2) / "RO.BBS", fs::perms::owner_read | fs::perms::group_read);
    fs::remove(Area(3) / "DIR.QLM");
    struct Case {
        std::string args;
        int code;
        std::string err;
    };
    const std::string usage = "qlmtool: usage: qlmtool export AREA [FILE]\n";
    const std::vector<Case> cases = {
        {"export", 2, usage},
        {"export 1 A.BBS B.BBS", 2, usage},
        {"export 1 --json", 2, usage},
        {"export 1 ''", 2, usage},
        {"export 9", 1, "qlmtool: no area 9 (the list holds 3)\n"},
        {"export 'C:\\QLM\\NONE'", 1, "qlmtool: C:\\QLM\\NONE\\DIR.QLM: not found\n"},
        {"export 3", 1, "qlmtool: C:\\QLM\\UTIL\\DIR.QLM: not found\n"},
        {"export 1 'C:\\QLM\\NONE\\FILES.BBS'", 1,
         "qlmtool: C:\\QLM\\NONE\\FILES.BBS: cannot be written (DOS error 3, path not found)\n"},
        {"export 1 'C:\\QLM\\GAMES\\RO.BBS'", 1,
         "qlmtool: C:\\QLM\\GAMES\\RO.BBS: cannot be written (DOS error 5, access denied)\n"},
        {"export 1 'C:\\QLM\\GAMES'", 1,
         "qlmtool: C:\\QLM\\GAMES: cannot be written (DOS error 5, access denied)\n"},
        {"export 1 'C:\\QLM\\GAMES\\DIR.QLM'", 1,
         "qlmtool: C:\\QLM\\GAMES\\DIR.QLM: the name of an area's directory file; not "
         "written\n"},
        {"export 1 userlist.qlm", 1,
         "qlmtool: userlist.qlm: one of the host's own files; not written\n"},
        {"export 1 'C:\\QLM\\FILEAREA.BAK'", 1,
         "qlmtool: C:\\QLM\\FILEAREA.BAK: one of the host's own files; not written\n"},
        {"export 1 >/dev/full", 1,
         "qlmtool: standard output: cannot be written (DOS error 101, disk full)\n"},
    };
    const std::string list = ReadBytes(AreaList());
    for (const Case& c : cases) {
        Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(ReadBytes(Area(2) / "RO.BBS"), "read-only");
    EXPECT_TRUE(ReadBytes(AreaList()) == list);
    EXPECT_EQ(DirQlm(2), "");
    for (int n : {1, 2}) EXPECT_EQ(LeftWorkFiles(Area(n)), std::vector<std::string>{}) << n;
    EXPECT_EQ(LeftWorkFiles(Home()), std::vector<std::string>{});
}

} // namespace
