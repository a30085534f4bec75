/*
 * Drives the move and copy operations of the directory editor with scripted keys and checks the
 * files and raw DIR.QLM bytes they leave on a DOS-style tree. The main fixture builds area 1,
 * keeps its bytes as the baseline and opens it; a test then feeds one key string per operation and
 * compares source and destination with slices of that baseline. A test that rewrites the open
 * area's entries closes the directory first and opens it again. The tests near the end call the
 * file transfer and the host-name check directly, or watch the notices shown when an entry is
 * skipped.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/entry_names.h"
#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/headless.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using Strings = std::vector<std::string>;

// Area 1 C:\FILES\ONE with five entries and their files; area 2 on C:, area 3 on D:.
class MoveCopy : public DirFixture {
protected:
    // The baseline is read after the entries are written and before area 1 is opened, so it holds
    // the bytes as no operation has touched them. The clock is fixed so that the date a move gives
    // an area can be compared with a constant.
    void SetUp() override {
        DirFixture::SetUp();
        WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "C:\\FILES\\TWO"}, {"Three", "D:\\THREE"}});
        std::vector<rec::FileRecord> entries;
        for (const char* name : {"A.TXT", "B.ZIP", "C.ARC", "D.DOC", "E.EXE"}) {
            entries.push_back(Entry(name));
            WriteFile(std::string("c/FILES/ONE/") + name, std::string("content of ") + name);
        }
        WriteDir("c/FILES/ONE", entries);
        sourceBytes_ = DirBytes("c/FILES/ONE");
        FixClock1987();
        OpenArea(1);
    }
    // Entry numbers count from 1 and a record takes 133 bytes, so Record(3) is the 133 bytes from
    // offset 266.
    std::string Record(int n) const { return sourceBytes_.substr((n - 1) * 133, 133); }
    // The keys are the entry list, Enter, the area number, Enter, Y to confirm, then one Y or N
    // per overwrite question. A key left over fails the test, so the string also proves how many
    // questions were asked.
    void Move(const std::string& keys) {
        headless::Keys(keys);
        MoveEntries();
        EXPECT_EQ(headless::KeysLeft(), 0u);
    }
    // Takes one entry number where a move takes a list. A copy that is skipped or refused returns
    // to the entry prompt, so such strings end with one more Enter to leave; after a successful
    // copy there is none.
    void Copy(const std::string& keys) {
        headless::Keys(keys);
        CopyEntry();
        EXPECT_EQ(headless::KeysLeft(), 0u);
    }
    std::string sourceBytes_;
};

TEST_F(MoveCopy, MoveOneEntryWithinTheDrive) {
    Move("2\r2\rY");
    EXPECT_FALSE(Exists("c/FILES/ONE/B.ZIP"));
    EXPECT_EQ(ReadFile("c/FILES/TWO/B.ZIP"), "content of B.ZIP");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), Record(2)); // appended unchanged
    auto source = ReadDir("c/FILES/ONE");
    // The moved entry stays in its place under the name MOVED, so the entries behind it keep their
    // numbers.
    EXPECT_EQ(Names(source), (Strings{"A.TXT", "MOVED", "C.ARC", "D.DOC", "E.EXE"}));
    EXPECT_EQ(source[1].Description, "");
    EXPECT_TRUE(DirectoryChanged());
    // The destination area gets the date of the fixed clock; the source area keeps the date it
    // had.
    EXPECT_EQ(AreaLastFileDate(2), 198712211);
    EXPECT_EQ(AreaLastFileDate(1), 198001012);
}

TEST_F(MoveCopy, MoveToAnotherDriveCopiesAndRemovesTheSource) {
    Move("1,3,5\r3\rY");
    for (const char* name : {"A.TXT", "C.ARC", "E.EXE"}) {
        EXPECT_FALSE(Exists(std::string("c/FILES/ONE/") + name)) << name;
        EXPECT_EQ(ReadFile(std::string("d/THREE/") + name), std::string("content of ") + name);
    }
    // Records arrive in the order of the typed list, with nothing between them.
    EXPECT_EQ(DirBytes("d/THREE"), Record(1) + Record(3) + Record(5));
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")),
              (Strings{"MOVED", "B.ZIP", "MOVED", "D.DOC", "MOVED"}));
    EXPECT_EQ(AreaLastFileDate(3), 198712211);
}

// 99 is beyond the five entries and is passed over, so 3 still moves. The empty token in "1,,3"
// ends the list, so only 1 moves. The space in "4, 2" does no harm.
TEST_F(MoveCopy, MoveListsSkipOutOfRangeAndStopAtEmptyToken) {
    struct Case {
        const char* line;
        Strings names;
        size_t appended; // records the destination gets
    } cases[] = {
        {"1,99,3", {"MOVED", "B.ZIP", "MOVED", "D.DOC", "E.EXE"}, 2},
        {"1,,3", {"MOVED", "B.ZIP", "C.ARC", "D.DOC", "E.EXE"}, 1},
        {"4, 2", {"A.TXT", "MOVED", "C.ARC", "MOVED", "E.EXE"}, 2},
        // The second 2 is marked by then: no marker goes to the destination.
        {"2,2", {"A.TXT", "MOVED", "C.ARC", "D.DOC", "E.EXE"}, 1},
    };
    for (const auto& c : cases) {
        // Closed before the files are rewritten, so that OpenArea starts this case from the five
        // original entries and an empty destination.
        CloseDirectory();
        WriteFile("c/FILES/ONE/DIR.QLM", sourceBytes_);
        WriteFile("c/FILES/TWO/DIR.QLM", "");
        OpenArea(1);
        Move(std::string(c.line) + "\r2\rY");
        EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), c.names) << c.line;
        EXPECT_EQ(DirBytes("c/FILES/TWO").size(), c.appended * 133) << c.line;
        // Files moved by this case would raise an overwrite question in the next one, which its
        // keys do not answer, so they are removed and the source files written again.
        for (const char* name : {"A.TXT", "B.ZIP", "C.ARC", "D.DOC", "E.EXE"}) {
            std::filesystem::remove(Native(std::string("c/FILES/TWO/") + name));
            WriteFile(std::string("c/FILES/ONE/") + name, std::string("content of ") + name);
        }
    }
}

TEST_F(MoveCopy, EndingWithoutChanges) {
    // Invalid single numbers end with the box; a list starting with 0, area 0, empty area line,
    // or a declined confirmation end too.
    for (const char* keys : {"\r", "0\r", "6\r", "x\r", ",2\r", "2\r0\r", "2\r\r", "2\r2\rN"}) {
        // The files are not reset between the strings, so a change made by one of them would also
        // show in those after it.
        Move(keys);
        EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_) << keys;
        EXPECT_EQ(DirBytes("c/FILES/TWO"), "") << keys;
        EXPECT_FALSE(DirectoryChanged()) << keys;
    }
}

TEST_F(MoveCopy, UnknownAreaAsksAgain) {
    // Area 9 does not exist; only the area is asked for again, and entry 2 stays chosen.
    Move("2\r9\r2\rY");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), Record(2));
}

TEST_F(MoveCopy, DecliningOneOverwriteSkipsOnlyThatEntry) {
    WriteFile("c/FILES/TWO/A.TXT", "older A");
    // Y confirms the move and N answers the overwrite question for A.TXT. B.ZIP has no older file
    // in the destination, so it raises no question.
    Move("1,2\r2\rYN");
    EXPECT_EQ(ReadFile("c/FILES/TWO/A.TXT"), "older A");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), Record(2));
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")),
              (Strings{"A.TXT", "MOVED", "C.ARC", "D.DOC", "E.EXE"}));
}

TEST_F(MoveCopy, AcceptedOverwriteReplacesTheFile) {
    WriteFile("d/THREE/A.TXT", "older A");
    Move("1\r3\rYY");
    EXPECT_EQ(ReadFile("d/THREE/A.TXT"), "content of A.TXT");
    EXPECT_FALSE(Exists("c/FILES/ONE/A.TXT"));
}

// Area 3 is the source directory in another spelling, so the file finds itself as the target and
// the second Y accepts that overwrite. The file must survive it. The record is appended as the
// sixth, at offset 665, and entry 2 is marked.
TEST_F(MoveCopy, MoveIntoTheSameDirectoryLeavesTheFileAndAppends) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "C:\\FILES\\TWO"}, {"Same", "c:\\Files\\one"}});
    OpenArea(1);
    Move("2\r3\rYY");
    EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), "content of B.ZIP");
    auto entries = ReadDir("c/FILES/ONE");
    EXPECT_EQ(Names(entries), (Strings{"A.TXT", "MOVED", "C.ARC", "D.DOC", "E.EXE", "B.ZIP"}));
    EXPECT_EQ(DirBytes("c/FILES/ONE").substr(5 * 133), Record(2));
}

// Within a drive a missing file does not hold the entry back, unlike a move to another drive,
// which skips it.
TEST_F(MoveCopy, SameDriveMoveOfMissingFileStillMovesTheEntry) {
    std::filesystem::remove(Native("c/FILES/ONE/B.ZIP"));
    Move("2\r2\rY");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), Record(2));
    EXPECT_EQ(ReadDir("c/FILES/ONE")[1].FileName, "MOVED");
}

// The copied source has to be removed afterwards, so a read-only file is skipped like a missing
// one: its entry is not marked and no record is appended for it.
TEST_F(MoveCopy, OtherDriveMoveSkipsMissingAndReadOnlySources) {
    std::filesystem::remove(Native("c/FILES/ONE/A.TXT"));
    std::filesystem::permissions(Native("c/FILES/ONE/B.ZIP"), std::filesystem::perms::owner_read);
    Move("1,2,3\r3\rY");
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")),
              (Strings{"A.TXT", "B.ZIP", "MOVED", "D.DOC", "E.EXE"}));
    EXPECT_EQ(DirBytes("d/THREE"), Record(3));
    EXPECT_TRUE(Exists("c/FILES/ONE/B.ZIP"));
}

TEST_F(MoveCopy, DestinationOnMissingDriveChangesNothing) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Gone", "X:\\NOPE"}});
    OpenArea(1);
    Move("1\r2\rY");
    EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_);
    EXPECT_TRUE(Exists("c/FILES/ONE/A.TXT"));
    // The last Enter leaves the entry prompt that comes back after the failed copy.
    Copy("1\r2\rY\r");
    EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_);
}

// A file size limit makes the copy's writes fall short as a full destination disk would.
TEST_F(MoveCopy, FullDestinationKeepsTheSourceAndTheEntry) {
    const std::string big(10000, 'b');
    WriteFile("c/FILES/ONE/B.ZIP", big);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
    // with an error the operation can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 4096 bytes cut the 10000-byte file short but leave ample room for the 665-byte DIR.QLM. Only
    // the soft limit is lowered, so it can be raised again below.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Move("2\r3\rY");
    Copy("2\r3\rY\r");
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), big);
    // The part that did fit must not stay behind under the final name.
    EXPECT_FALSE(Exists("d/THREE/B.ZIP"));
    EXPECT_EQ(DirBytes("d/THREE"), "");
    EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_);
}

TEST_F(MoveCopy, UnsafeNamesNeverLeaveTheAreaNorReplaceDirectoryFiles) {
    WriteFile("c/FILES/SECRET", "outside the area");
    WriteFile("c/FILES/ONE/DIR.BAK", "backup of one");
    CloseDirectory();
    // DIR.QLMX and DIR.BAK.OLD reach DIR.QLM and DIR.BAK when DOS cuts them to 8.3.
    WriteDir("c/FILES/ONE",
             {Entry("..\\SECRET"), Entry("DIR.QLM"), Entry("dir.bak"), Entry("C:\\X"),
              Entry("DIR.QLMX"), Entry("DIR.BAK.OLD"), Entry("A.TXT")});
    // The fixture's baseline no longer fits the seven entries written here, so this test takes its
    // own.
    const std::string bytes = DirBytes("c/FILES/ONE");
    WriteFile("d/THREE/DIR.QLM", "");
    OpenArea(1);
    Move("1,2,3,4,5,6,7\r3\rY");
    EXPECT_EQ(ReadFile("c/FILES/SECRET"), "outside the area");
    EXPECT_FALSE(Exists("d/SECRET"));
    EXPECT_EQ(ReadFile("c/FILES/ONE/DIR.BAK"), "backup of one");
    EXPECT_FALSE(Exists("d/THREE/DIR.BAK"));
    // Entry 7 starts at offset 798, so the destination holds that one record.
    EXPECT_EQ(DirBytes("d/THREE"), bytes.substr(6 * 133)); // only A.TXT went
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"..\\SECRET", "DIR.QLM", "dir.bak", "C:\\X",
                                                      "DIR.QLMX", "DIR.BAK.OLD", "MOVED"}));
    Copy("1\r2\rY\r");
    Copy("2\r2\rY\r");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), "");
}

TEST_F(MoveCopy, CopyAppendsAndLeavesTheSource) {
    Copy("2\r3\rY");
    EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), "content of B.ZIP");
    EXPECT_EQ(ReadFile("d/THREE/B.ZIP"), "content of B.ZIP");
    EXPECT_EQ(DirBytes("d/THREE"), Record(2));
    EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_);
    // A copy marks nothing in the open directory and, unlike a move, leaves the destination area's
    // date alone.
    EXPECT_FALSE(DirectoryChanged());
    EXPECT_EQ(AreaLastFileDate(3), 198001012);
}

TEST_F(MoveCopy, CopyStartsOverOnBadInput) {
    // out of range, unknown area, declined confirmation, declined overwrite, then a copy.
    WriteFile("c/FILES/TWO/C.ARC", "older C");
    // Entry 7 is out of range. After unknown area 9 the next number is an entry again, whereas a
    // move asks only for the area. The last line succeeds and ends the operation.
    Copy("7\r"
         "1\r9\r"
         "1\r2\rN"
         "3\r2\rYN"
         "4\r2\rY");
    EXPECT_EQ(ReadFile("c/FILES/TWO/C.ARC"), "older C");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), Record(4));
}

TEST_F(MoveCopy, CopyOfMissingSourceIsSkipped) {
    std::filesystem::remove(Native("c/FILES/ONE/A.TXT"));
    Copy("1\r2\rY\r");
    EXPECT_EQ(DirBytes("c/FILES/TWO"), "");
}

TEST_F(MoveCopy, CopyIntoTheSameDirectoryAppendsOnly) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Same", "C:\\files\\ONE"}});
    OpenArea(1);
    Copy("3\r2\rYY");
    EXPECT_EQ(ReadFile("c/FILES/ONE/C.ARC"), "content of C.ARC");
    // The sixth record repeats entry 3, which itself is not marked.
    EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_ + Record(3));
}

class CopyFileTest : public DirFixture {};

// The last argument chooses a move over a copy. The results are DOS error codes: 0 for success, 2
// for a missing file, 5 for access denied.
TEST_F(CopyFileTest, Transfers) {
    WriteAreas({{"One", "C:\\ONE"}, {"Two", "D:\\TWO"}});
    std::string big;
    // The cast keeps the low byte, and since 7 and 256 share no factor, the data runs through all
    // 256 byte values, zero included.
    for (int i = 0; i < 10000; ++i) big += static_cast<char>(i * 7);
    WriteFile("c/ONE/BIG.BIN", big);
    WriteFile("c/ONE/KEEP.TXT", "keep");

    // Source and target are one file despite blanks, case or a "." in the path. Opening it as the
    // target would cut it to nothing, so the call is refused.
    EXPECT_EQ(CopyFile("C:\\ONE\\BIG.BIN", " c:\\one\\big.bin ", false), 5);
    EXPECT_EQ(CopyFile("C:\\ONE\\BIG.BIN", "C:\\ONE\\.\\BIG.BIN", true), 5);
    EXPECT_EQ(ReadFile("c/ONE/BIG.BIN"), big);

    EXPECT_EQ(CopyFile("C:\\ONE\\BIG.BIN", "D:\\TWO\\BIG.BIN", false), 0);
    EXPECT_EQ(ReadFile("d/TWO/BIG.BIN"), big);
    EXPECT_EQ(CopyFile("C:\\ONE\\NONE.BIN", "D:\\TWO\\NONE.BIN", false), 2);
    EXPECT_FALSE(Exists("d/TWO/NONE.BIN"));

    // A rename never replaces: the move falls back to a copy over the target.
    WriteFile("c/ONE/OLD.TXT", "old");
    EXPECT_EQ(CopyFile("C:\\ONE\\KEEP.TXT", "C:\\ONE\\OLD.TXT", true), 0);
    EXPECT_EQ(ReadFile("c/ONE/OLD.TXT"), "keep");
    EXPECT_FALSE(Exists("c/ONE/KEEP.TXT"));

    EXPECT_EQ(CopyFile("C:\\ONE\\BIG.BIN", "D:\\TWO\\MOVED.BIN", true), 0);
    EXPECT_FALSE(Exists("c/ONE/BIG.BIN"));
    EXPECT_EQ(ReadFile("d/TWO/MOVED.BIN"), big);

    // Never over an area's own directory files.
    EXPECT_EQ(CopyFile("D:\\TWO\\MOVED.BIN", "C:\\ONE\\dir.qlm", false), 5);
    EXPECT_EQ(ReadFile("c/ONE/DIR.QLM"), "");
}

} // namespace

namespace {

// The line the operation shows on row 5 at each 2-second notice.
struct Notices {
    testsupport::PauseTexts shown{{{2000, 5, 5, 72}}};
    // A reference into shown, which therefore has to be declared first. A copy of this struct
    // would still refer to the texts of the original.
    std::vector<std::string>& lines = shown.texts;
};

} // namespace

// A symbolic link under the entry's name in the destination is not a plain file of that
// area: move and copy skip the entry and write nothing through it; an entry whose own file is
// a link is never transferred, so the file it points at is never published.
TEST_F(MoveCopy, NothingGoesThroughALink) {
    namespace fs = std::filesystem;
    WriteFile("outside/SECRET", "outside every area");
    fs::create_symlink(Native("outside/SECRET"), Native("c/FILES/TWO/B.ZIP"));
    fs::create_symlink(Native("outside/SECRET"), Native("d/THREE/C.ARC"));
    // A link cannot be created under a name that exists, so the plain file goes first.
    fs::remove(Native("c/FILES/ONE/E.EXE"));
    fs::create_symlink(Native("outside/SECRET"), Native("c/FILES/ONE/E.EXE"));
    Notices notices;
    // No key follows the confirming Y, so a link in the destination is refused without an
    // overwrite question.
    Move("2\r2\rY");
    Move("3\r3\rY");
    Copy("3\r3\rY\r");
    Move("5\r2\rY");
    Copy("5\r3\rY\r");
    EXPECT_EQ(notices.lines, (Strings{"Entry skipped: C:\\FILES\\TWO\\B.ZIP is not a plain file.",
                                      "Entry skipped: D:\\THREE\\C.ARC is not a plain file.",
                                      "Entry skipped: D:\\THREE\\C.ARC is not a plain file.",
                                      "Entry skipped: E.EXE is not a plain file of this area.",
                                      "Entry skipped: E.EXE is not a plain file of this area."}));
    EXPECT_EQ(ReadFile("outside/SECRET"), "outside every area");
    EXPECT_TRUE(fs::is_symlink(Native("c/FILES/TWO/B.ZIP")));
    EXPECT_TRUE(fs::is_symlink(Native("d/THREE/C.ARC")));
    EXPECT_FALSE(Exists("c/FILES/TWO/E.EXE"));
    EXPECT_FALSE(Exists("d/THREE/E.EXE"));
    EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), "content of B.ZIP");
    EXPECT_EQ(ReadFile("c/FILES/ONE/C.ARC"), "content of C.ARC");
    EXPECT_EQ(DirBytes("c/FILES/ONE"), sourceBytes_);
    EXPECT_EQ(DirBytes("c/FILES/TWO"), "");
    EXPECT_EQ(DirBytes("d/THREE"), "");
}

// The home is C:\QLM. Into an area whose directory is the home (by any spelling or link),
// move and copy never bring a file named like one of the host's own; other names go.
TEST_F(MoveCopy, HostFilesOfTheHomeAreNeverReplaced) {
    namespace fs = std::filesystem;
    WriteFile("c/QLM/USERLIST.QLM", "the host's users");
    WriteFile("c/QLM/DUPES.TXT", "the host's report");
    fs::create_directory_symlink(Native("c/QLM"), Native("c/BBS"));
    WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Home", "C:\\QLM"}, {"Linked", "c:\\bbs"}});
    CloseDirectory();
    WriteDir("c/FILES/ONE",
             {Entry("USERLIST.QLM"), Entry("dupes.txt"), Entry("SLIST.BAK"), Entry("NEWS.TXT")});
    for (const char* name : {"USERLIST.QLM", "DUPES.TXT", "SLIST.BAK", "NEWS.TXT"})
        WriteFile(std::string("c/FILES/ONE/") + name, std::string("area's ") + name);
    const std::string source = DirBytes("c/FILES/ONE");
    OpenArea(1);
    const fs::path old = fs::current_path();
    fs::current_path(Native("c/QLM"));
    Notices notices;
    // One move skips three entries and shows three notices; the two copies after it add one each,
    // which makes the five expected below.
    Move("1,2,3\r2\rY");
    Copy("1\r3\rY\r");
    Copy("2\r2\rY\r");
    Copy("4\r3\rY");
    fs::current_path(old);
    const std::string skipped = "Entry skipped: it names one of the host's own files.";
    EXPECT_EQ(notices.lines, (Strings{skipped, skipped, skipped, skipped, skipped}));
    EXPECT_EQ(ReadFile("c/QLM/USERLIST.QLM"), "the host's users");
    EXPECT_EQ(ReadFile("c/QLM/DUPES.TXT"), "the host's report");
    // The home has no SLIST.BAK, so the entry is refused for its name, not because a file would be
    // replaced.
    EXPECT_FALSE(Exists("c/QLM/SLIST.BAK"));
    EXPECT_EQ(ReadFile("c/QLM/NEWS.TXT"), "area's NEWS.TXT");
    // Only NEWS.TXT, entry 4, arrives, and it does so through the linked area; its record starts
    // at offset 399.
    EXPECT_EQ(DirBytes("c/QLM"), source.substr(3 * 133));
    EXPECT_EQ(DirBytes("c/FILES/ONE"), source);
    EXPECT_FALSE(DirectoryChanged());
}

// The host's files and every work or backup file of them (any extension), as DOS would reach
// them.
TEST(EntryNames, HostFileNames) {
    // Names count as DOS cuts them to 8.3: USERLISTS.QLM becomes USERLIST.QLM, and DUPES.TXT.OLD
    // becomes DUPES.TXT.
    for (const char* n :
         {"FILEAREA.QLM",  "filearea.qlm",  "TEMPAREA.QLM",  "FILEAREA.BAK", "USERLIST.QLM",
          "UserList.Bak",  "SList.qlm",     "SLIST.$$$",     "CATALOG.NEW",  "Catalog.new",
          "CATALOG.TMP",   "POSTERS.TXT",   "UPLOADS.TXT",   "DNLOADS.TXT",  "DUPES.TXT",
          "SOWRK.$$$",     "sowrk.$$$",     "USERLIST",      " DUPES.TXT ",  "DUPES.TXT.",
          "FILEAREA.QLMX", "USERLISTS.QLM", "DUPES.TXT.OLD", "FILEAREA.ARC"})
        EXPECT_TRUE(datafiles::IsHostFileName(n)) << n;
    // SLISTX is shorter than eight characters, so nothing is cut and it stays a different name.
    // SOWRK counts with $$$ but not with TXT. DIR.QLM is not in this set, though a move refuses it
    // too.
    for (const char* n : {"FILES.QLM", "SLISTX.QLM", "SOWRK.TXT", "POSTER.TXT", "README.TXT",
                          "DIR.QLM", "QLM-GAME.ARC", "UPLOAD.TXT"})
        EXPECT_FALSE(datafiles::IsHostFileName(n)) << n;
}
