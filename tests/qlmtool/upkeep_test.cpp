// qlmtool pack, sort, upper and import against the keys they stand for: each command and the
// file list screen's F10, F7, C or F4 run on the same starting directory, and both results
// compared with the bytes the rules give, written out here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "datafiles/directory_file.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "tests/qlmtool/upkeep_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"
#include "tests/support/home_files.h"
#include "tests/support/host_builder.h"
#include "upkeep/import_files.h"

// HostAppendsDuringUpkeepAllLand hands this to posix_spawn, so that the appender runs with the
// test's own environment. POSIX leaves the declaration to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace upkeeptest;
using testsupport::HeldLock;
using testsupport::LockKind;

// The tool prints this same path whether the area was given as 1 or by its directory.
constexpr char kDirQlm[] = "C:\\QLM\\UPLOADS\\DIR.QLM";

// Monday 21 December 1987, 14:05:09: DateAdded 198712211, TimeAdded 140509.
const platform::ClockReading k1987{1987, 12, 21, 1, 14, 5, 9, 0};

// An extended key is a zero byte followed by its scan code. The zero is added with an explicit
// length, because as a C string it would end the text before it began.
std::string Ext(uint8_t scan) { return std::string(1, '\0') + char(scan); }

void Keys(const std::string& keys) { headless::Keys(keys); }

// Date and time as the numbers an entry stores: year, month, day and a weekday digit in one,
// hours, minutes and seconds in the other.
struct Today {
    double date = 0, time = 0;
};
Today Now() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // For Monday 21 December 1987 the sum is 198700000 + 12000 + 210 + 1 = 198712211, with Sunday
    // as weekday 0. 14:05:09 gives 140000 + 500 + 9 = 140509.
    return {(t.tm_year + 1900) * 100000.0 + (t.tm_mon + 1) * 1000 + t.tm_mday * 10 + t.tm_wday,
            t.tm_hour * 10000.0 + t.tm_min * 100 + t.tm_sec};
}

// Every file of a directory but DIR.QLM, with its bytes and time: what an import must not touch.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // DIR.QLM is what the commands are meant to change. DIR.BAK and DIR.TMP do count, so a
        // command that rebuilt where it should append would show up here.
        if (name == "DIR.QLM") continue;
        struct stat s {};
        ::lstat(e.path().c_str(), &s);
        // A link is described by its own time and not by its target, because lstat does not follow
        // it. Links and subdirectories get no contents; reading is for regular files.
        out[name] = std::to_string(s.st_mtim.tv_sec) + "." + std::to_string(s.st_mtim.tv_nsec) +
                    (e.is_regular_file() && !e.is_symlink() ? ":" + ReadBytes(e.path()) : "");
    }
    return out;
}

using Upkeep = UpkeepHost;

// Areas 1 and 2 start with the same bytes; the tool works on the first and the editor on the
// second, and both must end at the one expected result. Most tests of a command and its key below
// are built this way.
TEST_F(Upkeep, PackDropsWhatF10Drops) {
    // The two DELETED entries have different seeds and stand apart, one of them last, so dropping
    // just the first match or missing the end of the file would fail. Moved and MOVED.TXT are near
    // misses of a mark.
    const std::vector<std::string> start = {
        Entry("A.TXT", 1),     Entry("DELETED", 2), Entry("MOVED", 3),   Entry("Moved", 4),
        Entry("MOVED.TXT", 5), Entry("B.TXT", 6),   Entry("DELETED", 7),
    };
    // Only the names DELETED and MOVED, exactly, go; the rest keep their order and bytes.
    const std::string expected = Join({start[0], start[3], start[4], start[5]});
    SetDirQlm(1, Join(start));
    SetDirQlm(2, Join(start));

    Result r = Tool("pack 1");
    EXPECT_EQ(r.code, 0) << r.err;
    // Entries 2, 3 and 7 of the seven go, which leaves 4.
    EXPECT_EQ(r.out, std::string(kDirQlm) +
                         ": 3 entries marked and dropped, 4 kept (the old directory is DIR.BAK)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(DirQlm(1) == expected);
    EXPECT_TRUE(ReadBytes(Area(1) / "DIR.BAK") == Join(start));
    // A rebuild goes through DIR.TMP, the file ARebuildCutShortIsFinishedFirst starts from, so
    // none may be left after a complete one.
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.TMP"));

    // The editor compacts on F10 after a change: a modify that writes entry 1 back as it was.
    Keys(Ext(headless::kF6) + "1\r" + Ext(headless::kF10) + Ext(headless::kF10));
    Editor(2);
    EXPECT_TRUE(DirQlm(2) == expected);
    EXPECT_TRUE(ReadBytes(Area(2) / "DIR.BAK") == Join(start));

    // Nothing marked now: nothing is written, and DIR.BAK keeps the directory before the pack.
    r = Tool("pack 'C:\\QLM\\UPLOADS'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDirQlm) + ": nothing marked; not changed\n");
    EXPECT_TRUE(DirQlm(1) == expected);
    // A second rebuild would have put the packed directory here and lost the three dropped entries
    // for good.
    EXPECT_TRUE(ReadBytes(Area(1) / "DIR.BAK") == Join(start));
}

// Sorting must move whole records: the expected bytes are the starting entries themselves in
// another order, so a name parted from its other fields would fail.
TEST_F(Upkeep, SortOrdersAsF7Does) {
    // The characters [ and _ lie between Z and a in ASCII, so they show which way case is folded:
    // folded to lower case, _UNDER.TXT would come first and Z[1].TXT before zz.txt. DELETED is
    // sorted like any other name.
    const std::vector<std::string> start = {
        Entry("zip.arc", 1),    Entry("ABC.ARC", 2),  Entry("DELETED", 3),
        Entry("Abc.txt", 4),    Entry("b.txt", 5),    Entry("ABC", 6),
        Entry("_UNDER.TXT", 7), Entry("Z[1].TXT", 8), Entry("zz.txt", 9),
    };
    // By name with a-z as A-Z and nothing else changed, byte by byte, a prefix first: ABC,
    // ABC.ARC, ABC.TXT, B.TXT, DELETED, ZIP.ARC, ZZ.TXT, Z[1].TXT, _UNDER.TXT.
    const std::string expected = Join(
        {start[5], start[1], start[3], start[4], start[2], start[0], start[8], start[7], start[6]});
    SetDirQlm(1, Join(start));
    SetDirQlm(2, Join(start));

    Result r = Tool("sort 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              std::string(kDirQlm) + ": 9 entries sorted by name (the old directory is DIR.BAK)\n");
    EXPECT_TRUE(DirQlm(1) == expected);
    EXPECT_TRUE(ReadBytes(Area(1) / "DIR.BAK") == Join(start));
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.TMP"));

    Keys(Ext(headless::kF7) + Ext(headless::kF10));
    Editor(2);
    // DELETED is still in the list: a sort alone does not make F10 compact. DIR.BAK with the
    // starting bytes shows that the directory was rebuilt just once.
    EXPECT_TRUE(DirQlm(2) == expected);
    EXPECT_TRUE(ReadBytes(Area(2) / "DIR.BAK") == Join(start));

    // Already in order: left as it is, DIR.BAK still the unsorted directory.
    r = Tool("sort 'C:\\QLM\\UPLOADS'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDirQlm) + ": already in name order; not changed\n");
    EXPECT_TRUE(DirQlm(1) == expected);
    // A sort that rewrote a directory already in order would replace the one backup of the old
    // order with a copy of the new one.
    EXPECT_TRUE(ReadBytes(Area(1) / "DIR.BAK") == Join(start));
}

TEST_F(Upkeep, UpperCasesAsCDoes) {
    const std::vector<std::string> start = {
        Entry("readme.txt", 1),   Entry("Mixed.Doc", 2), Entry("UPPER.TXT", 3),
        Entry("caf\x82.txt", 4),  Entry("DELETED", 5),   Entry("moved", 6),
        Entry("abcdefgh.txt", 7), Entry("Deleted", 8),   Entry("moved.txt", 9),
    };
    // Only the letters a-z of each name's own characters change; the bytes behind the name's
    // length (lower-case letters of the pattern) and every other field stay. "moved" and
    // "Deleted" stay as they are: in capitals compaction would drop them as marked.
    std::vector<std::string> upper = start;
    // Entries 2 and 4 have no small letters, and 5 and 7 are the two held back, which leaves five
    // to change. Byte 0 is the length, so the characters run from 1 up to and including that
    // length.
    for (size_t n : {0, 1, 3, 6, 8})
        for (size_t i = 1; i <= size_t(uint8_t(upper[n][0])); ++i)
            if (upper[n][i] >= 'a' && upper[n][i] <= 'z') upper[n][i] = char(upper[n][i] - 32);
    // The byte 0x82 lies outside a-z and must pass through unchanged; a conversion that follows a
    // locale or code page could alter it.
    ASSERT_EQ(NameOf(upper[3]), "CAF\x82.TXT");
    ASSERT_EQ(NameOf(upper[8]), "MOVED.TXT");
    // readme.txt has 10 characters, so byte 11 is the first one behind the name. This checks the
    // expected value itself: the loop above must not have reached into the pattern.
    ASSERT_EQ(upper[0].substr(11), start[0].substr(11));
    SetDirQlm(1, Join(start));
    SetDirQlm(2, Join(start));

    Result r = Tool("upper 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDirQlm) +
                         ": 5 of 9 names upper-cased\n"
                         "2 names kept in lower case: in capitals they would read as a mark\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(DirQlm(1) == Join(upper));

    // Collects the texts the editor shows in its error box, so that they can be compared with the
    // line the tool prints. It has to be in place before the screen runs.
    testsupport::PauseTexts boxes({testsupport::kErrorBoxText});
    Keys("C" + Ext(headless::kF10));
    Editor(2);
    // The marked entry DELETED is still there, so C, like F7, does not make F10 compact.
    EXPECT_TRUE(DirQlm(2) == Join(upper));
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{
                  "2 names kept in lower case: in capitals they would read as a mark"});
    // Neither rebuilds the file.
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.BAK"));
    // Capitals take as many bytes as small letters, so the records can be changed where they
    // stand, and no backup is made.
    EXPECT_FALSE(fs::exists(Area(2) / "DIR.BAK"));
}

// Nothing kept, nothing said.
TEST_F(Upkeep, UpperSaysNothingOfMarksWhenNoneWasKept) {
    // MOVED is a mark already and has nothing to change. It counts among the 2 names, but not as
    // one kept in lower case, so neither the tool nor the editor may speak of it.
    SetDirQlm(1, Join({Entry("a.txt", 1), Entry("MOVED", 2)}));
    SetDirQlm(2, Join({Entry("a.txt", 1), Entry("MOVED", 2)}));
    Result r = Tool("upper 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDirQlm) + ": 1 of 2 names upper-cased\n");
    testsupport::PauseTexts boxes({testsupport::kErrorBoxText});
    Keys("C" + Ext(headless::kF10));
    Editor(2);
    // Shows that C did run; without this an empty list of boxes would prove nothing.
    EXPECT_EQ(NameOf(Split(DirQlm(2))[0]), "A.TXT");
    EXPECT_TRUE(boxes.texts.empty());
}

// After upper, compaction keeps the entries named deleted and moved with every byte (their
// descriptions and download counts among them), by qlmtool pack and by F10 alike; only the
// marker entries go.
TEST_F(Upkeep, UpperThenPackKeepsEntriesNamedLikeMarks) {
    // deleted and DELETED differ in case alone. Had upper turned the first into capitals, the pack
    // that follows would drop an entry that describes a real file.
    const std::vector<std::string> start = {Entry("deleted", 1), Entry("moved", 2),
                                            Entry("DELETED", 3), Entry("a.txt", 4)};
    const rec::FileRecord kept =
        rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(start[0].data()));
    // Seed 1 gives 3 downloads. These two checks make sure that the entry at risk carries data
    // whose loss the byte comparison below would notice.
    ASSERT_EQ(kept.Description, "about deleted");
    ASSERT_EQ(kept.DownloadCount, 3);
    std::string aUpper = start[3];
    // Byte 0 is the length and the dot is byte 2, so the letters of a.txt are bytes 1, 3, 4 and 5.
    aUpper[1] = 'A', aUpper[3] = 'T', aUpper[4] = 'X', aUpper[5] = 'T';
    ASSERT_EQ(NameOf(aUpper), "A.TXT");
    SetDirQlm(1, Join(start));
    SetDirQlm(2, Join(start));

    Result r = Tool("upper 1");
    EXPECT_EQ(r.code, 0) << r.err;
    r = Tool("pack 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDirQlm) +
                         ": 1 entry marked and dropped, 3 kept (the old directory is DIR.BAK)\n");
    // The first two entries are compared with their starting bytes, so they must come through both
    // commands unchanged.
    EXPECT_TRUE(DirQlm(1) == Join({start[0], start[1], aUpper}));

    // C, then F5 on A.TXT (keeping its file) so that F10 compacts.
    WriteBytes(Area(2) / "A.TXT", "a");
    // C leaves the order alone, so A.TXT is still number 4. Deleting it is the change F10 needs
    // before it compacts; it then drops that entry together with the old marker at 3.
    Keys("C" + Ext(headless::kF5) + "4\rYN" + Ext(headless::kF10));
    Editor(2);
    EXPECT_TRUE(DirQlm(2) == Join({start[0], start[1]}));
}

// The import's own code, run here with the clock fixed, against F4 on the same files.
TEST_F(Upkeep, ImportMakesF4sEntries) {
    // The archives are made by the real arc program; where it is missing the test is skipped and
    // not failed.
    if (!HaveTool("arc")) GTEST_SKIP() << "arc is not installed";
    const std::string old = Entry("OLD.TXT", 1);
    // Both areas get the same files, because the two results are compared with one expected
    // string.
    for (int n : {1, 2}) {
        SetDirQlm(n, old);
        WriteBytes(Area(n) / "OLD.TXT", "old");
        WriteBytes(Area(n) / "NEW.TXT", "new");
        // The second line starts with blanks and a bar, which makes it a continuation: its text
        // joins the first with one blank between them.
        WriteBytes(Area(n) / "FILES.BBS", "NEW.TXT   A new text file\r\n"
                                          "          | from the list\r\n");
        // The line ends and the blanks around each line go, and the two lines become Tools for the
        // sysop.
        MakeArc(Area(n), "TOOLS.ARC",
                {{"FILE_ID.DIZ", "  Tools for\r\n  the sysop  \r\n"}, {"TOOLS.EXE", "MZ tools"}});
    }
    // The old entry stays in front byte for byte, and the new ones follow in name order.
    const std::string expected =
        old + AddedRecord("NEW.TXT", "A new text file from the list", 198712211, 140509) +
        AddedRecord("TOOLS.ARC", "Tools for the sysop", 198712211, 140509);

    // A fixed clock reaches code in this process alone. Run through Tool, the import would read
    // the system's time, and the entries could not be compared with bytes written out beforehand.
    headless::FixClock(&k1987);
    datafiles::DirectoryFile dir;
    ASSERT_FALSE(datafiles::OpenDirectory(dir, "C:\\QLM\\UPLOADS"));
    upkeep::ImportPlan plan = upkeep::PlanImport(dir);
    // OLD.TXT already has an entry, and FILES.BBS is read for its descriptions without being
    // planned as a file itself.
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].name, "NEW.TXT");
    EXPECT_EQ(plan.files[0].source, upkeep::DescriptionSource::kFilesBbs);
    EXPECT_EQ(plan.files[1].name, "TOOLS.ARC");
    EXPECT_EQ(plan.files[1].source, upkeep::DescriptionSource::kFileIdDiz);
    datafiles::Appended added = upkeep::AddPlannedEntries(dir, plan);
    EXPECT_FALSE(added.inUse);
    EXPECT_FALSE(added.notWritten);
    EXPECT_FALSE(added.failure);
    EXPECT_FALSE(datafiles::CloseDirectory(dir));
    // Here the test stamps the area list itself, after the directory is closed, and LastFileDate
    // then reads the date back from the list on disk.
    fe::areas::StampLastFileDate(1);
    EXPECT_TRUE(DirQlm(1) == expected);
    EXPECT_EQ(LastFileDate(1), 198712211);

    // F4 twice: the picker offers FILES.BBS, NEW.TXT and TOOLS.ARC in that order.
    headless::FixClock(&k1987);
    const std::string down = Ext(headless::kDown);
    // One Down passes FILES.BBS to reach NEW.TXT. The descriptions typed in are the ones the
    // import took from FILES.BBS and the archive, so both ways must produce the same bytes.
    Keys(Ext(headless::kF4) + down + "\r" + "A new text file from the list\r" + "Y");
    Keys(Ext(headless::kF4) + down + "\r" + "Tools for the sysop\r" + "Y");
    Keys(Ext(headless::kF10));
    Editor(2);
    EXPECT_TRUE(DirQlm(2) == expected);
    EXPECT_EQ(LastFileDate(2), 198712211);
}

// One directory holds a case for each rule on which files come in, where a description comes from
// and which FILES.BBS lines are refused. The import runs three times: dry, for real, and again
// with nothing left to add.
TEST_F(Upkeep, ImportTakesFilesBbs) {
    if (!HaveTool("arc")) GTEST_SKIP() << "arc is not installed";
    const fs::path a = Area(1);
    // The entry has small letters and the file on disk capitals; they must still count as the same
    // file, or LISTED.TXT would be added a second time.
    const std::string start = Entry("listed.txt", 1);
    SetDirQlm(1, start);
    // An append makes no backup, so this older one must survive. It must not be added as a file of
    // the area either.
    WriteBytes(a / "DIR.BAK", "an older backup");
    WriteBytes(a / "LISTED.TXT", "listed");
    WriteBytes(a / "readme.txt", "read me");
    WriteBytes(a / "NODESC.BIN", "no description anywhere");
    WriteBytes(a / "RO.TXT", "read-only");
    // A file that can only be read is still listed, since the import has no need to write to it.
    fs::permissions(a / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
    // TOOLS.ARC has a description in FILES.BBS as well as inside, and the one in FILES.BBS wins.
    // EMPTY.ARC stands in FILES.BBS without any text, so its own FILE_ID.DIZ is used.
    MakeArc(a, "TOOLS.ARC", {{"FILE_ID.DIZ", "Diz of the tools\r\n"}, {"T.EXE", "tools"}});
    MakeArc(a, "EMPTY.ARC", {{"FILE_ID.DIZ", "From the archive\r\n"}, {"E.EXE", "e"}});
    fs::create_directories(a / "SUBDIR");
    fs::create_symlink("readme.txt", a / "LINK.TXT");
    WriteBytes(a / "longfilename.txt", "not an 8.3 name");
    // FILE_ID.DIZ counts only inside an archive, and DESCRIPT.ION is not a source at all:
    // NODESC.BIN comes in without a description, and neither file gets an entry.
    WriteBytes(a / "FILE_ID.DIZ", "a loose description file");
    WriteBytes(a / "DESCRIPT.ION", "NODESC.BIN not from here\r\n");
    WriteBytes(a / "FILES.BBS", "TOOLS.ARC    Tools from the list\r\n"
                                "                 | second line of tools\r\n"
                                "readme.txt\tRead me first\r\n"
                                "   continued with blanks\r\n"
                                "..\\ESCAPE.TXT  outside\r\n"
                                "C:\\QLM\\GAMES\\X.ZIP  another area\r\n"
                                "LONGFILENAME.TXT  too long\r\n"
                                "*.TXT  wildcard\r\n"
                                "SUBDIR  a directory\r\n"
                                "LINK.TXT  a link\r\n"
                                "MISSING.ZIP  gone\r\n"
                                "LISTED.TXT  already listed\r\n"
                                "EMPTY.ARC\r\n"
                                "-------------------------\r\n"
                                "DIR.QLM  the directory file\r\n");
    const auto filesBefore = Files(a);
    const std::string listBefore = ReadBytes(AreaList());
    const std::string skipped =
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 5: ..\\ESCAPE.TXT is not a plain 8.3 file "
        "name; skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 6: C:\\QLM\\GAMES\\X.ZIP is not a plain 8.3 "
        "file name; skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 7: LONGFILENAME.TXT is not a plain 8.3 file "
        "name; skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 8: *.TXT is not a plain 8.3 file name; "
        "skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 9: SUBDIR is not a file of this area; "
        "skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 10: LINK.TXT is not a file of this area; "
        "skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 11: MISSING.ZIP is not a file of this area; "
        "skipped\n"
        "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 14: ------------------------- is not a plain "
        "8.3 file name; skipped\n";
    // In name order, not in the order of FILES.BBS. The file readme.txt gets its entry in
    // capitals.
    const std::vector<std::pair<std::string, std::string>> added = {
        {"EMPTY.ARC", "From the archive"},
        {"NODESC.BIN", ""},
        {"README.TXT", "Read me first continued with blanks"},
        {"RO.TXT", ""},
        {"TOOLS.ARC", "Tools from the list second line of tools"},
    };
    const std::string lines = "EMPTY.ARC from FILE_ID.DIZ: From the archive\n"
                              "NODESC.BIN without a description\n"
                              "README.TXT from FILES.BBS: Read me first continued with blanks\n"
                              "RO.TXT without a description\n"
                              "TOOLS.ARC from FILES.BBS: Tools from the list second line of "
                              "tools\n";
    // The dry run and the real one must report the same files and differ in the leading words
    // alone, so both expected texts come from one list. Each line has to end in a newline: at the
    // last one, find would otherwise fail and the loop start over.
    auto prefixed = [&](const std::string& word) {
        std::string out;
        for (size_t at = 0; at < lines.size();) {
            size_t end = lines.find('\n', at) + 1;
            out += word + " " + lines.substr(at, end - at);
            at = end;
        }
        return out;
    };

    Result r = Tool("import 1 --dry-run");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, prefixed("would add") + "5 files would be added to C:\\QLM\\UPLOADS\n");
    EXPECT_EQ(r.err, skipped);
    // A dry run writes neither the directory nor the date in the area list.
    EXPECT_TRUE(DirQlm(1) == start);
    EXPECT_TRUE(ReadBytes(AreaList()) == listBefore);

    // The tool reads the system's clock, so its stamp is checked against readings taken just
    // before and just after the run.
    const Today before = Now();
    r = Tool("import 'C:\\QLM\\UPLOADS'");
    const Today after = Now();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, prefixed("added") + "5 files added to C:\\QLM\\UPLOADS\n");
    EXPECT_EQ(r.err, skipped);
    std::vector<std::string> entries = Split(DirQlm(1));
    ASSERT_EQ(entries.size(), 1 + added.size());
    EXPECT_TRUE(entries[0] == start);
    for (size_t i = 0; i < added.size(); ++i) {
        rec::FileRecord e =
            rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(entries[i + 1].data()));
        // A run over midnight may carry either day. The time is compared only when both readings
        // fall on one day, because it starts again from 0 at midnight.
        EXPECT_TRUE(e.DateAdded == before.date || e.DateAdded == after.date) << e.DateAdded;
        if (before.date == after.date) {
            EXPECT_TRUE(e.TimeAdded >= before.time && e.TimeAdded <= after.time) << e.TimeAdded;
        }
        // Every other byte as F4 writes it.
        EXPECT_TRUE(entries[i + 1] == AddedRecord(added[i].first, added[i].second,
                                                  uint64_t(e.DateAdded), uint64_t(e.TimeAdded)))
            << added[i].first;
    }
    // Area 1 is stamped as F4 stamps it; the area named by path is the same one.
    EXPECT_TRUE(LastFileDate(1) == before.date || LastFileDate(1) == after.date);
    // Area 2 still has the date it started with, 1 January 1980, a Tuesday: the import stamps its
    // own area and no other.
    EXPECT_EQ(LastFileDate(2), 198001012);
    // Nothing but DIR.QLM changed in the directory.
    EXPECT_EQ(Files(a), filesBefore);

    // Run again, nothing is new.
    const std::string now = DirQlm(1);
    r = Tool("import 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0 files added to C:\\QLM\\UPLOADS\n");
    // Entries without a description count as listed too: NODESC.BIN and RO.TXT are not offered a
    // second time.
    EXPECT_TRUE(DirQlm(1) == now);
}

// The home added as area 4, C:\QLM, holds the host's own files, the catalog, a bulletin and a
// plain file, and a FILES.BBS that names two of the host's files: the import leaves out each
// host file with a line, and each of those FILES.BBS lines. In area 1 the same names come in.
TEST_F(Upkeep, ImportInTheHomeLeavesOutTheHostFiles) {
    using testsupport::kHomeFiles;
    testsupport::HostBuilder(host_).AppendArea(testsupport::AreaOf({.description = "Home",
                                                                    .path = "C:\\QLM",
                                                                    .upload = 0,
                                                                    .access = 0,
                                                                    .lastDate = 198001012,
                                                                    .lastTime = 0}));
    // An empty directory file has to exist, since a missing one is an error and not an empty area.
    WriteBytes(Home() / "DIR.QLM", "");
    for (const auto& f : kHomeFiles) {
        // The home's FILEAREA.QLM is the real area list, which the tool needs to find area 4, so
        // it is not overwritten here. In area 1 the same name is an ordinary file.
        if (std::string(f.name) != "FILEAREA.QLM") WriteBytes(Home() / f.name, f.name);
        WriteBytes(Area(1) / f.name, f.name);
    }
    WriteBytes(Home() / "FILES.BBS", "USERLIST.QLM  the callers and their passwords\r\n"
                                     "README.TXT    Read me first\r\n"
                                     "SOWRK.$$$     the sort's work\r\n");
    // Files found in the directory come first, in name order, then the lines of FILES.BBS by
    // number. USERLIST.QLM and SOWRK.$$$ appear twice, once from each source.
    const std::string left = "DIR.OLD is one of the host's own files: not added.\n"
                             "DUPES.TXT is one of the host's own files: not added.\n"
                             "FILEAREA.BAK is one of the host's own files: not added.\n"
                             "FILEAREA.QLM is one of the host's own files: not added.\n"
                             "QLMRD001.$$$ is one of the host's own files: not added.\n"
                             "SLIST.QLM is one of the host's own files: not added.\n"
                             "SOWRK.$$$ is one of the host's own files: not added.\n"
                             "TEMPAREA.QLM is one of the host's own files: not added.\n"
                             "USERLIST.QLM is one of the host's own files: not added.\n"
                             "C:\\QLM\\FILES.BBS line 1: USERLIST.QLM is one of the host's own "
                             "files; skipped\n"
                             "C:\\QLM\\FILES.BBS line 3: SOWRK.$$$ is one of the host's own "
                             "files; skipped\n";

    Result r = Tool("import 4 --dry-run");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, left + "would add CATALOG.NEW without a description\n"
                            "would add POSTERS.TXT without a description\n"
                            "would add README.TXT from FILES.BBS: Read me first\n"
                            "3 files would be added to C:\\QLM\n");
    // These lines go to standard output, unlike the complaints about malformed names in
    // ImportTakesFilesBbs, which go to standard error.
    EXPECT_EQ(r.err, "");
    r = Tool("import 4");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, left + "added CATALOG.NEW without a description\n"
                            "added POSTERS.TXT without a description\n"
                            "added README.TXT from FILES.BBS: Read me first\n"
                            "3 files added to C:\\QLM\n");
    std::vector<std::string> names;
    for (const std::string& e : Split(ReadBytes(Home() / "DIR.QLM"))) names.push_back(NameOf(e));
    EXPECT_EQ(names, (std::vector<std::string>{"CATALOG.NEW", "POSTERS.TXT", "README.TXT"}));
    for (const auto& f : kHomeFiles) {
        if (std::string(f.name) == "FILEAREA.QLM") continue;
        // Each file was written with its own name as contents, so one that the import had
        // overwritten or mixed up would show.
        EXPECT_EQ(ReadBytes(Home() / f.name), f.name);
    }
    EXPECT_NE(LastFileDate(4), 198001012); // the area list, stamped, is still there

    r = Tool("import 1");
    EXPECT_EQ(r.code, 0) << r.err;
    // The names belong to the host in its home alone; in any other area they are plain files.
    EXPECT_EQ(r.out.find("not added"), std::string::npos) << r.out;
    names.clear();
    for (const std::string& e : Split(DirQlm(1))) names.push_back(NameOf(e));
    std::vector<std::string> all;
    for (const auto& f : kHomeFiles) all.push_back(f.name);
    // The import adds in name order, whatever order the table has.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(names, all);
}

// Names no DOS program can open stay out, from the directory and from FILES.BBS, and so do
// files that upper-cased would read as a mark; a line each on standard output.
TEST_F(Upkeep, ImportLeavesOutNamesDosCannotOpenAndMarks) {
    // The directory holds small letters and mixed case on purpose: nul.txt and Moved are judged by
    // what they become in capitals. moved.txt is allowed, because a mark is the bare word without
    // an extension.
    for (const char* name :
         {"CON", "nul.txt", "COM1.ARC", "A<B>.TXT", "deleted", "Moved", "GOOD.TXT", "moved.txt"})
        WriteBytes(Area(1) / name, "bytes");
    // There is no LPT1.TXT on disk, yet the message is about its name and not about a missing
    // file, so the name is judged first.
    WriteBytes(Area(1) / "FILES.BBS", "CON       the console\r\n"
                                      "LPT1.TXT  a printer\r\n"
                                      "A<B>.TXT  forbidden characters\r\n"
                                      "GOOD.TXT  A good file\r\n");
    Result r = Tool("import 1");
    EXPECT_EQ(r.code, 0) << r.err;
    // A device name keeps its meaning under DOS with any extension, so COM1.ARC and NUL.TXT are
    // refused along with CON.
    EXPECT_EQ(r.out, "COM1.ARC is not a name DOS can open: not added.\n"
                     "CON is not a name DOS can open: not added.\n"
                     "DELETED would read as a mark: not added.\n"
                     "MOVED would read as a mark: not added.\n"
                     "NUL.TXT is not a name DOS can open: not added.\n"
                     "C:\\QLM\\UPLOADS\\FILES.BBS line 1: CON is not a name DOS can open; "
                     "skipped\n"
                     "C:\\QLM\\UPLOADS\\FILES.BBS line 2: LPT1.TXT is not a name DOS can open; "
                     "skipped\n"
                     "added GOOD.TXT from FILES.BBS: A good file\n"
                     "added MOVED.TXT without a description\n"
                     "2 files added to C:\\QLM\\UPLOADS\n");
    // The characters < and > already fail the 8.3 check, so this line goes to standard error with
    // the other malformed names. The file A<B>.TXT in the directory is left out without a line.
    EXPECT_EQ(r.err, "qlmtool: C:\\QLM\\UPLOADS\\FILES.BBS line 3: A<B>.TXT is not a plain 8.3 "
                     "file name; skipped\n");
    std::vector<std::string> names;
    for (const std::string& e : Split(DirQlm(1))) names.push_back(NameOf(e));
    EXPECT_EQ(names, (std::vector<std::string>{"GOOD.TXT", "MOVED.TXT"}));
}

// Each archive shows one way a FILE_ID.DIZ can be shaped, missing or broken. In every case the
// archive itself is still added and the exit code stays 0.
TEST_F(Upkeep, ImportReadsFileIdDiz) {
    if (!HaveTool("arc")) GTEST_SKIP() << "arc is not installed";
    const fs::path a = Area(1);
    std::string longDiz;
    for (int i = 1; i <= 20; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "Line %02d of a long description.\r\n", i);
        longDiz += line;
    }
    // Two megabytes of text for a field of 72 characters. The cut falls on the blank after goes,
    // so the line printed for it has 71.
    std::string hugeDiz;
    while (hugeDiz.size() < (2u << 20)) hugeDiz += "A huge description line that goes on.\r\n";
    MakeArc(a, "MULTI.ARC",
            {{"FILE_ID.DIZ", "   SUPER TOOL v1.0   \r\n\r\n  A fine tool for\r\n"
                             "   the discerning sysop.  \r\n"},
             {"TOOL.EXE", "MZ"}});
    // The archives are made with different arc commands, so the reader meets members packed in
    // more than one way.
    MakeArc(a, "LONG.ARC", {{"FILE_ID.DIZ", longDiz}}, "aq");
    // The bell, escape, form feed and Ctrl-Z characters vanish, and the tab becomes a blank. The
    // text after Ctrl-Z is still read, so it does not end the description.
    MakeArc(a, "CTRL.ARC", {{"FILE_ID.DIZ", "Bell\a and\x1b[1m escape\f feed\tTab\x1a end\r\n"}},
            "as");
    MakeArc(a, "NODIZ.ARC", {{"README.TXT", "no description inside"}});
    // An empty FILE_ID.DIZ is treated like none at all: no description and no complaint.
    MakeArc(a, "EMPTYDIZ.ARC", {{"FILE_ID.DIZ", ""}, {"X.TXT", "x"}});
    MakeArc(a, "HUGE.ARC", {{"FILE_ID.DIZ", hugeDiz}});
    WriteBytes(a / "BAD.ARC", std::string(64, 'x'));
    // A stored member with one byte of its text changed fails its CRC.
    MakeArc(a, "CRC.ARC", {{"FILE_ID.DIZ", "Stored text that gets damaged\r\n"}}, "as");
    std::string crc = ReadBytes(a / "CRC.ARC");
    size_t text = crc.find("Stored text");
    ASSERT_NE(text, std::string::npos);
    // One letter changes case and the length stays the same, so nothing but the checksum can give
    // the damage away. The text can be found in the file because the member was stored unpacked.
    crc[text] = 's';
    WriteBytes(a / "CRC.ARC", crc);
    // An archive cut in the middle of its member.
    MakeArc(a, "CUT.ARC", {{"FILE_ID.DIZ", longDiz}}, "as");
    std::string cut = ReadBytes(a / "CUT.ARC");
    WriteBytes(a / "CUT.ARC", cut.substr(0, cut.size() / 2));

    Result r = Tool("import 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "added BAD.ARC without a description\n"
              "added CRC.ARC without a description\n"
              "added CTRL.ARC from FILE_ID.DIZ: Bell and[1m escape feed Tab end\n"
              "added CUT.ARC without a description\n"
              "added EMPTYDIZ.ARC without a description\n"
              "added HUGE.ARC from FILE_ID.DIZ: A huge description line that goes on. A huge "
              "description line that goes\n"
              "added LONG.ARC from FILE_ID.DIZ: Line 01 of a long description. Line 02 of a long "
              "description. Line 03 of\n"
              "added MULTI.ARC from FILE_ID.DIZ: SUPER TOOL v1.0 A fine tool for the discerning "
              "sysop.\n"
              "added NODIZ.ARC without a description\n"
              "9 files added to C:\\QLM\\UPLOADS\n");
    // The three broken archives differ: no archive at all, wrong contents, and an end that is
    // missing. They share one message, and none of the damaged text reaches an entry.
    EXPECT_EQ(r.err, "qlmtool: C:\\QLM\\UPLOADS\\BAD.ARC: damaged archive; FILE_ID.DIZ not read\n"
                     "qlmtool: C:\\QLM\\UPLOADS\\CRC.ARC: damaged archive; FILE_ID.DIZ not read\n"
                     "qlmtool: C:\\QLM\\UPLOADS\\CUT.ARC: damaged archive; FILE_ID.DIZ not read\n");
    std::vector<std::string> entries = Split(DirQlm(1));
    // LONG.ARC is the seventh name in order, so its entry is number 6 counting from 0. Its
    // description fills the field completely.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(entries[6].data()))
                  .Description.size(),
              72u);
}

// --skip-copies leaves out exactly the new files whose bytes an entry of another area names,
// saying the first such area and entry: not one of the same size with other bytes, nor a copy
// of a file of this area (area 4 shares its directory), of a file no entry names, or of an
// empty file.
TEST_F(Upkeep, ImportSkipsCopiesOfOtherAreasFiles) {
    // 300 bytes of a changing pattern, the size SAMESIZE.DAT has too, so that size alone cannot
    // decide what is a copy.
    std::string game;
    for (int i = 0; i < 300; ++i) game += char(i * 13 + i / 7);
    const fs::path up = Area(1), games = Area(2), util = Area(3);
    const std::string start = Entry("OLD.DAT", 1);
    SetDirQlm(1, start);
    WriteBytes(up / "OLD.DAT", "kept in uploads");
    // The first entry is a mark with no file behind it and must not disturb the search. pacman.dat
    // is spelt differently from the file on disk and still has to lead to it.
    SetDirQlm(2, Join({Entry("DELETED", 1), Entry("pacman.dat", 2), Entry("EMPTY.DOC", 3)}));
    WriteBytes(games / "PACMAN.DAT", game);
    WriteBytes(games / "EMPTY.DOC", "");
    SetDirQlm(3, Join({Entry("Tool.exe", 1), Entry("ARCADE.DAT", 2)}));
    WriteBytes(util / "TOOL.EXE", "a tool of the utilities");
    // The same bytes as PACMAN.DAT, listed in a later area. The message must name Games, which
    // comes first.
    WriteBytes(util / "ARCADE.DAT", game);
    WriteBytes(util / "UNLISTED.BIN", "no entry names this");
    // Area 4 has area 1's directory. Seen through it, AGAIN.DAT is a copy of OLD.DAT in another
    // area, yet it must come in, since both files lie in the same directory.
    AddArea(AreaList(), "C:\\QLM\\UPLOADS");

    WriteBytes(up / "PAC.DAT", game);
    WriteBytes(up / "BOTH.DAT", game);
    WriteBytes(up / "TOOLCOPY.EXE", "a tool of the utilities");
    WriteBytes(up / "SAMESIZE.DAT", std::string(300, 's'));
    WriteBytes(up / "AGAIN.DAT", "kept in uploads");
    WriteBytes(up / "EMPTY.TXT", "");
    WriteBytes(up / "ORPHAN.DAT", "no entry names this");
    // The entry is named as it is stored, small letters included, behind the description of its
    // area.
    const std::string skipped = "BOTH.DAT: the same as Games\\pacman.dat, not added\n"
                                "PAC.DAT: the same as Games\\pacman.dat, not added\n"
                                "TOOLCOPY.EXE: the same as Utilities\\Tool.exe, not added\n";
    const std::vector<std::string> added = {"AGAIN.DAT", "EMPTY.TXT", "ORPHAN.DAT", "SAMESIZE.DAT"};
    auto lines = [&](const std::string& word) {
        std::string out;
        for (const std::string& name : added) out += word + " " + name + " without a description\n";
        return out;
    };

    // The option may stand before the area or after it; the next runs use the other order.
    Result r = Tool("import --skip-copies 1 --dry-run");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, skipped + lines("would add") + "4 files would be added to C:\\QLM\\UPLOADS\n");
    EXPECT_TRUE(DirQlm(1) == start);
    // Without the option every one of them would come in.
    r = Tool("import 1 --dry-run");
    EXPECT_EQ(r.code, 0) << r.err;
    // The search starts before the final newline and so finds the one that ends the line above;
    // what follows it is the last line. The 7 are the 4 files added below and the 3 copies.
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
              "7 files would be added to C:\\QLM\\UPLOADS\n");

    r = Tool("import 1 --skip-copies");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, skipped + lines("added") + "4 files added to C:\\QLM\\UPLOADS\n");
    std::vector<std::string> names;
    for (const std::string& e : Split(DirQlm(1))) names.push_back(NameOf(e));
    EXPECT_EQ(names, (std::vector<std::string>{"OLD.DAT", "AGAIN.DAT", "EMPTY.TXT", "ORPHAN.DAT",
                                               "SAMESIZE.DAT"}));
    for (const char* name : {"PAC.DAT", "BOTH.DAT", "TOOLCOPY.EXE"})
        EXPECT_TRUE(fs::exists(up / name)) << name << ": left where it was";

    // An area that cannot be read: the files are still imported, and the status says so.
    fs::remove(Area(3) / "DIR.QLM");
    // A directory in the file's place cannot be read as a file by anyone, whereas permission bits
    // would not stop a test run as root.
    fs::create_directories(Area(3) / "DIR.QLM");
    WriteBytes(up / "LATE.TXT", "a tool of the utilities");
    r = Tool("import 1 --skip-copies");
    // The import is done and the status is still 1, because copies of files in the area left out
    // could not be recognised.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qlmtool: area 3: C:\\QLM\\UTIL\\DIR.QLM: is a directory, not a file; area "
                     "left out\n");
    // LATE.TXT and TOOLCOPY.EXE are both copies of TOOL.EXE, but area 3 is out of reach, so they
    // come in. The copies of pacman.dat are still recognised through area 2.
    EXPECT_EQ(r.out, "BOTH.DAT: the same as Games\\pacman.dat, not added\n"
                     "PAC.DAT: the same as Games\\pacman.dat, not added\n"
                     "added LATE.TXT without a description\n"
                     "added TOOLCOPY.EXE without a description\n"
                     "2 files added to C:\\QLM\\UPLOADS\n");
}

// DIR.QLM held by the host for the whole wait: the commands that rebuild or append wait as the
// editor does, then give up with nothing changed.
TEST_F(Upkeep, LockedDirQlmIsNeverChanged) {
    const std::string start = Join({Entry("B.TXT", 1), Entry("DELETED", 2), Entry("A.TXT", 3)});
    const std::string list = ReadBytes(AreaList());
    // One command an area, all at once, each against the host holding that area's DIR.QLM.
    const std::vector<std::string> commands = {"pack 1", "sort 2", "import 3"};
    std::vector<HeldLock> hosts(commands.size());
    for (int n = 1; n <= 3; ++n) {
        SetDirQlm(n, start);
        WriteBytes(Area(n) / "DIR.BAK", "an older backup");
        WriteBytes(Area(n) / "NEW.TXT", "new");
        // Each lock is taken before any command starts, so no command can slip in ahead of it.
        ASSERT_TRUE(
            hosts[size_t(n - 1)].Start((Area(n) / "DIR.QLM").string(), LockKind::kPrograms));
    }
    std::vector<Result> results(commands.size());
    // Every command waits out its 20 seconds, so they run side by side and the test takes one wait
    // instead of three. Each thread writes a result of its own, and join comes before the first
    // read.
    std::vector<std::thread> runs;
    for (size_t i = 0; i < commands.size(); ++i)
        runs.emplace_back([&, i] { results[i] = Tool(commands[i]); });
    for (std::thread& t : runs) t.join();
    // Released only once all three commands have ended; earlier, one of them could still have got
    // the lock and gone ahead.
    for (HeldLock& h : hosts) h.Release();
    const char* dirFiles[] = {"C:\\QLM\\UPLOADS\\DIR.QLM", "C:\\QLM\\GAMES\\DIR.QLM",
                              "C:\\QLM\\UTIL\\DIR.QLM"};
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(results[i].code, 1) << commands[i];
        EXPECT_EQ(results[i].out, "") << commands[i];
        EXPECT_EQ(results[i].err, "qlmtool: " + std::string(dirFiles[i]) +
                                      ": held by another process for 20 seconds; nothing changed\n")
            << commands[i];
        const fs::path dir = Area(int(i) + 1);
        EXPECT_TRUE(ReadBytes(dir / "DIR.QLM") == start) << commands[i];
        // The older backup has to survive as well: a rebuild that gave up halfway might already
        // have replaced it.
        EXPECT_EQ(ReadBytes(dir / "DIR.BAK"), "an older backup") << commands[i];
        EXPECT_FALSE(fs::exists(dir / "DIR.TMP")) << commands[i];
    }
    // import stamps its area only when it has added entries, so the list must not change either.
    EXPECT_TRUE(ReadBytes(AreaList()) == list);
}

// A file editor showing the area holds its directory: every command refuses at once and changes
// nothing, while the host can still lock DIR.QLM and a second editor can show the area too.
TEST_F(Upkeep, AreaShownByTheEditorIsLeftAlone) {
    const std::string start = Join({Entry("b.txt", 1), Entry("DELETED", 2), Entry("A.TXT", 3)});
    SetDirQlm(1, start);
    WriteBytes(Area(1) / "NEW.TXT", "new");
    const auto files = Files(Area(1));
    // The commands must refuse under both kinds of hold, the one that can be shared and the
    // exclusive one.
    for (LockKind holder : {LockKind::kArea, LockKind::kAreaExclusive}) {
        SCOPED_TRACE(testsupport::KindName(holder));
        HeldLock editor;
        ASSERT_TRUE(editor.Start(Area(1).string(), holder));
        // The dry run is refused too, although it would write nothing.
        for (const char* command : {"pack 1", "sort 1", "upper 1", "import 1", "import 1 --dry-run",
                                    "sort 'C:\\QLM\\UPLOADS'"}) {
            Result r = Tool(command);
            EXPECT_EQ(r.code, 1) << command;
            EXPECT_EQ(r.out, "") << command;
            EXPECT_EQ(r.err, "qlmtool: C:\\QLM\\UPLOADS: the area is open in qlmfe or in another "
                             "qlmtool; nothing changed\n")
                << command;
        }
        EXPECT_TRUE(DirQlm(1) == start);
        EXPECT_EQ(Files(Area(1)), files);
        // An exclusive hold would itself keep a second editor out, so sharing is tried only under
        // the other kind.
        if (holder == LockKind::kArea) {
            EXPECT_EQ(testsupport::TryLock((Area(1) / "DIR.QLM").string(), LockKind::kPrograms), 0);
            EXPECT_EQ(testsupport::TryLock(Area(1).string(), LockKind::kArea), 0);
        }
        // Another area is free.
        EXPECT_EQ(Tool("sort 2").code, 0);
    }
    // The holder went out of scope with the loop, so the area is free again. The same command now
    // works, which shows that the refusals came from the hold.
    Result r = Tool("sort 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(DirQlm(1) != start);
}

// The host uploads all the while: every record it appends is still there after packs and sorts.
TEST_F(Upkeep, HostAppendsDuringUpkeepAllLand) {
    std::vector<std::string> start;
    std::set<std::string> kept;
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        // 7919 and 3000 have no common factor, so the 3000 numbers all differ and come out of
        // order: 0, 1919, 838 and so on. The first sort therefore has real work to do.
        std::snprintf(name, sizeof name, "F%05d.ZIP", (i * 7919) % 3000);
        // One entry in ten is a mark, 300 in all, which leaves 2700 names that must survive.
        const bool marked = i % 10 == 3;
        start.push_back(Entry(marked ? "DELETED" : name, i % 50));
        if (!marked) kept.insert(name);
    }
    SetDirQlm(1, Join(start));
    const std::string appender =
        std::string(std::getenv("QLM_BINARY_DIR")) + "/tools/qlm_dir_appender";
    const std::string file = (Area(1) / "DIR.QLM").string();
    const char* argv[] = {appender.c_str(), "flock", file.c_str(), "120", "3", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The appender's standard output would only mix with the test's own.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The appender runs beside the test from here on; the loop below collects it.
    const int spawned =
        posix_spawn(&pid, appender.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    int runs = 0, status = 0;
    // Sorts and packs take turns, a sort first, until the appender has ended and at least four
    // runs are done. Once it has been collected, done stays true and waitpid is not asked again
    // for a process that is gone.
    for (bool done = false; !done || runs < 4;) {
        Result r = Tool(runs % 2 ? "pack 1" : "sort 1");
        EXPECT_EQ(r.code, 0) << r.err;
        ++runs;
        done = done || waitpid(pid, &status, WNOHANG) == pid;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A multiset, so that a record written twice by a rebuild is noticed as well as one that was
    // lost.
    std::multiset<std::string> names;
    for (const std::string& raw : Split(DirQlm(1))) names.insert(NameOf(raw));
    for (int i = 1; i <= 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "HOST%04d.TXT", i);
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    for (const std::string& name : kept) EXPECT_EQ(names.count(name), 1u) << name;
    // 2700 + 120 = 2820: the marks are gone and nothing else was added.
    EXPECT_EQ(names.size(), kept.size() + 120);
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.TMP"));
}

// On a clean host the data check finds nothing new after any of the commands.
TEST_F(Upkeep, CheckFindsNothingNew) {
    if (!HaveTool("arc")) GTEST_SKIP() << "arc is not installed";
    const fs::path a = Area(1);
    SetDirQlm(1, Join({Entry("zed.txt", 1), Entry("DELETED", 2), Entry("ABC.TXT", 3)}));
    for (const char* name : {"ZED.TXT", "ABC.TXT", "NEW.TXT"}) WriteBytes(a / name, name);
    MakeArc(a, "T.ARC", {{"FILE_ID.DIZ", "the tools\r\n"}});
    WriteBytes(a / "FILES.BBS", "NEW.TXT a new file\r\n");
    // The findings before any command serve as the measure, so the test does not depend on what
    // check says about this host.
    const Result before = Tool("check");
    // The order gives each command work: names to put in capitals, then an order to restore, two
    // files to add, and the mark to drop.
    for (const char* command : {"upper 1", "sort 1", "import 1", "pack 1"}) {
        EXPECT_EQ(Tool(command).code, 0) << command;
        Result after = Tool("check");
        EXPECT_EQ(after.code, before.code) << command;
        EXPECT_EQ(after.out, before.out) << command;
    }
    // ABC.TXT and ZED.TXT from the start, NEW.TXT and T.ARC from the import; the pack took DELETED
    // away. This shows that the commands did change something.
    EXPECT_EQ(Split(DirQlm(1)).size(), 4u);
}

// More entries than the sort takes: the editor's message, and nothing changed.
TEST_F(Upkeep, SortOfTooManyEntriesChangesNothing) {
    std::string start;
    // 65536 is one more than the limit. The names count downwards, so the directory is not in
    // order and cannot pass as one that needs no sorting.
    for (int i = 65536; i > 0; --i) start += Entry("F" + std::to_string(i) + ".ZIP", i % 40);
    SetDirQlm(1, start);
    Result r = Tool("sort 1");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: " + std::string(kDirQlm) +
                         ": not sorted: Too Many Elements (more than 65,535 entries)\n");
    EXPECT_TRUE(DirQlm(1) == start);
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.BAK"));
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.TMP"));
}

// A rebuild cut short (DIR.QLM gone, a whole DIR.TMP beside DIR.BAK) is finished first, as the
// editor finishes it when it opens the area.
TEST_F(Upkeep, ARebuildCutShortIsFinishedFirst) {
    const std::string sorted = Join({Entry("A.TXT", 1), Entry("B.TXT", 2)});
    // The state between two steps of a rebuild: the old directory has already become DIR.BAK, and
    // the new one still bears its work name.
    fs::remove(Area(1) / "DIR.QLM");
    WriteBytes(Area(1) / "DIR.TMP", sorted);
    WriteBytes(Area(1) / "DIR.BAK", Join({Entry("B.TXT", 2), Entry("A.TXT", 1)}));
    Result r = Tool("sort 1");
    EXPECT_EQ(r.code, 0) << r.err;
    // The restored directory is in order already, so the sort has nothing left to do. Had DIR.BAK
    // been brought back instead, the sort would have reported 2 entries sorted.
    EXPECT_EQ(r.out, std::string(kDirQlm) + " restored from DIR.TMP\n" + kDirQlm +
                         ": already in name order; not changed\n");
    EXPECT_TRUE(DirQlm(1) == sorted);
    EXPECT_FALSE(fs::exists(Area(1) / "DIR.TMP"));
}

// The work files of transfers into the area that a kill cut short go with every pack and sort,
// whether it changes DIR.QLM or not; one that a running program holds stays.
TEST_F(Upkeep, WorkFilesAKillLeftAreRemoved) {
    const std::vector<std::string> marked = {Entry("B.TXT", 1), Entry("DELETED", 2)};
    const std::vector<std::string> sorted = {Entry("A.TXT", 1), Entry("B.TXT", 2)};
    const struct Case {
        const char* command;
        std::vector<std::string> start;
    } cases[] = {
        {"pack 1", marked},
        {"pack 1", sorted}, // nothing marked
        {"sort 1", marked},
        {"sort 1", sorted}, // already in order
    };
    const fs::path area = Area(1);
    for (const Case& c : cases) {
        // The index tells apart the cases that run the same command.
        SCOPED_TRACE(std::string(c.command) + ", " + std::to_string(&c - cases));
        SetDirQlm(1, Join(c.start));
        WriteBytes(area / ".QLM-ARRIVING.C.ZIP.1", "cut short");
        WriteBytes(area / ".QLM-REPLACED.B.TXT.2", "the old B.TXT");
        WriteBytes(area / ".QLM-ARRIVING.D.ZIP.1", "still arriving");
        HeldLock running;
        // The lock on the work file is what marks its transfer as alive. Its name has the same
        // form as that of the file left over from C.ZIP, so the name alone cannot decide.
        ASSERT_TRUE(running.Start((area / ".QLM-ARRIVING.D.ZIP.1").string(),
                                  testsupport::LockKind::kFlock));
        const Result r = Tool(c.command);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(fs::exists(area / ".QLM-ARRIVING.C.ZIP.1"));
        EXPECT_FALSE(fs::exists(area / ".QLM-REPLACED.B.TXT.2"));
        // Its contents are checked too, since the running transfer still needs them.
        EXPECT_TRUE(ReadBytes(area / ".QLM-ARRIVING.D.ZIP.1") == "still arriving");
        // Let go and cleared away, so that the next case sets up its three files afresh.
        running.Release();
        fs::remove(area / ".QLM-ARRIVING.D.ZIP.1");
    }
}

TEST_F(Upkeep, UsageAndMissingAreas) {
    struct Case {
        const char* args;
        int code;
        std::string err;
    };
    // A wrong command line, or an area number past the end of the list, gives 2. A well-formed
    // request that fails on the disk gives 1. Either way nothing goes to standard output.
    const std::vector<Case> cases = {
        {"pack", 2, "qlmtool: usage: qlmtool pack AREA\n"},
        {"sort 1 2", 2, "qlmtool: usage: qlmtool sort AREA\n"},
        {"upper", 2, "qlmtool: usage: qlmtool upper AREA\n"},
        {"import", 2, "qlmtool: usage: qlmtool import AREA [--dry-run] [--skip-copies]\n"},
        {"import 1 2", 2, "qlmtool: usage: qlmtool import AREA [--dry-run] [--skip-copies]\n"},
        {"import 1 --skip", 2, "qlmtool: usage: qlmtool import AREA [--dry-run] [--skip-copies]\n"},
        {"pack 4", 2, "qlmtool: no area 4 (the list holds 3)\n"},
        {"sort 'C:\\QLM\\NONE'", 1, "qlmtool: C:\\QLM\\NONE: no such directory\n"},
    };
    for (const Case& c : cases) {
        Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    fs::remove(Area(2) / "DIR.QLM");
    Result r = Tool("pack 2");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "qlmtool: C:\\QLM\\GAMES\\DIR.QLM: cannot be opened (DOS error 2, file not found)\n");
    // A failed open must not leave an empty directory file behind, which would later pass for an
    // area without entries.
    EXPECT_FALSE(fs::exists(Area(2) / "DIR.QLM"));
}

// AREA all: every area in turn, with the lines of a run on it alone. The one shared DIR.QLM is
// sorted once, the read-only one passed over; the area the editor shows and the one without a
// directory are left with their lines while the areas after them are done.
TEST_F(Upkeep, AllDoesEveryAreaInTurnOnceEach) {
    const std::string unsorted = Join({Entry("B.TXT", 1), Entry("A.TXT", 2), Entry("C.TXT", 3)});
    const std::string sorted = Join({Entry("A.TXT", 2), Entry("B.TXT", 1), Entry("C.TXT", 3)});
    for (int n : {1, 2, 3}) SetDirQlm(n, unsorted);
    fs::permissions(Area(3) / "DIR.QLM", fs::perms::owner_read | fs::perms::group_read);
    // Without a drive letter the path is taken on the current drive, C:, so it leads to the same
    // DIR.QLM as area 1.
    AddArea(AreaList(), "\\QLM\\UPLOADS"); // 4: area 1's directory, spelt otherwise
    AddArea(AreaList(), "C:\\QLM\\GONE");  // 5: no such directory
    AddArea(AreaList(), "C:\\QLM\\MORE");  // 6
    // This also creates the directory MORE, while GONE is left out so that area 5 fails.
    WriteBytes(Home() / "MORE" / "DIR.QLM", Join({Entry("Z.TXT", 4), Entry("Y.TXT", 5)}));
    HeldLock editor;
    ASSERT_TRUE(editor.Start(Area(2).string(), LockKind::kArea));

    Result r = Tool("sort all");
    // The areas in use and missing make the status 1; the read-only and the shared one would not.
    EXPECT_EQ(r.code, 1);
    // Each line is the one a run on that area alone gives, with its number in front. Failures go
    // to standard error, and passing over or skipping a shared directory counts as ordinary
    // output.
    EXPECT_EQ(r.out,
              "area 1: C:\\QLM\\UPLOADS\\DIR.QLM: 3 entries sorted by name (the old directory is "
              "DIR.BAK)\n"
              "area 3: C:\\QLM\\UTIL\\DIR.QLM: cannot be opened for writing; passed over\n"
              "area 4: \\QLM\\UPLOADS\\DIR.QLM: shared with area 1; not done again\n"
              "area 6: C:\\QLM\\MORE\\DIR.QLM: 2 entries sorted by name (the old directory is "
              "DIR.BAK)\n");
    EXPECT_EQ(r.err, "qlmtool: area 2: C:\\QLM\\GAMES: the area is open in qlmfe or in another "
                     "qlmtool; nothing changed\n"
                     "qlmtool: area 5: C:\\QLM\\GONE: no such directory\n");
    EXPECT_TRUE(DirQlm(1) == sorted);
    EXPECT_TRUE(ReadBytes(Area(1) / "DIR.BAK") == unsorted);
    // The area that is held and the read-only one keep their order and get no backup.
    EXPECT_TRUE(DirQlm(2) == unsorted);
    EXPECT_TRUE(DirQlm(3) == unsorted);
    for (int n : {2, 3}) EXPECT_FALSE(fs::exists(Area(n) / "DIR.BAK")) << n;
    EXPECT_TRUE(ReadBytes(Home() / "MORE" / "DIR.QLM") ==
                Join({Entry("Y.TXT", 5), Entry("Z.TXT", 4)}));

    // The editor gone, the one failure left is the missing directory.
    editor.Release();
    // With the directory and an empty DIR.QLM in place, area 5 has nothing to sort and no longer
    // fails.
    fs::create_directories(Home() / "GONE");
    WriteBytes(Home() / "GONE" / "DIR.QLM", "");
    r = Tool("sort all");
    // Area 3 is still read-only, which shows that passing over an area does not affect the status.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("area 2: C:\\QLM\\GAMES\\DIR.QLM: 3 entries sorted by name"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(DirQlm(2) == sorted);
}

// Passed-over areas are no failure: a DIR.QLM on a read-only drive leaves pack all and upper all
// with exit code 0, and the areas before and after it done.
TEST_F(Upkeep, AllPassesOverAReadOnlyDrive) {
    testsupport::TinyDisk cd;
    // Mounting a small disk needs rights that an ordinary user lacks, so the test is skipped where
    // it fails.
    if (!cd.Mount(host_.DriveD(), 256)) GTEST_SKIP() << "no tmpfs here (not root)";
    const std::string start = Join({Entry("a.txt", 1), Entry("DELETED", 2), Entry("b.txt", 3)});
    SetDirQlm(1, start);
    SetDirQlm(2, Join({Entry("c.txt", 4)}));
    WriteBytes(host_.DriveD() / "FILES" / "DIR.QLM", start);
    // Switched only after DIR.QLM has been written to it, since nothing could be put there
    // afterwards.
    ASSERT_TRUE(cd.ReadOnly());
    AddArea(AreaList(), "D:\\FILES");

    Result r = Tool("pack all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "area 1: C:\\QLM\\UPLOADS\\DIR.QLM: 1 entry marked and dropped, 2 kept (the "
                     "old directory is DIR.BAK)\n"
                     "area 2: C:\\QLM\\GAMES\\DIR.QLM: nothing marked; not changed\n"
                     "area 3: C:\\QLM\\UTIL\\DIR.QLM: nothing marked; not changed\n"
                     "area 4: D:\\FILES\\DIR.QLM: cannot be opened for writing; passed over\n");
    // The pack has dropped DELETED, which is why upper then counts 2 names in area 1 and not 3.
    EXPECT_TRUE(DirQlm(1) == Join({Entry("a.txt", 1), Entry("b.txt", 3)}));

    r = Tool("upper all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The empty directory of area 3 is a success with 0 of 0.
    EXPECT_EQ(r.out, "area 1: C:\\QLM\\UPLOADS\\DIR.QLM: 2 of 2 names upper-cased\n"
                     "area 2: C:\\QLM\\GAMES\\DIR.QLM: 1 of 1 names upper-cased\n"
                     "area 3: C:\\QLM\\UTIL\\DIR.QLM: 0 of 0 names upper-cased\n"
                     "area 4: D:\\FILES\\DIR.QLM: cannot be opened for writing; passed over\n");
    EXPECT_EQ(NameOf(Split(DirQlm(2))[0]), "C.TXT");
    // Still the starting bytes, small letters and mark included, after both commands.
    EXPECT_TRUE(ReadBytes(host_.DriveD() / "FILES" / "DIR.QLM") == start);

    // Without a list there is nothing to go through.
    fs::remove(AreaList());
    r = Tool("pack all");
    // A missing list is a failure, unlike the areas passed over: it must not look like a run that
    // had nothing to do.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: FILEAREA.QLM: not found in the current directory C:\\QLM\n");
}

} // namespace
