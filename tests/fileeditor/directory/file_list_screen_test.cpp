/*
 * Runs the whole file list screen on scripted keys and checks the drawn rows, the paging, the
 * operations started from it and the state of the files afterwards. A script either ends with a
 * key that leaves the screen, so that the call returns, or runs out, so that the wait for a key
 * throws and the last picture stays to be read. Leaving compacts the directory when its changed
 * flag is set, and the presence of DIR.BAK is the sign of it. The second half feeds damaged
 * directories and random keys to the same screen and checks what must hold whatever happens.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/file_list_page.h"
#include "fileeditor/directory/file_list_screen.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "records/packed_time.h"
#include "screen/field_editor.h"
#include "texts/format.h"
#include "tests/support/headless_session.h"
#include "tests/support/host_builder.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using headless::RowText;

// An extended key arrives as a zero byte followed by its scan code. The zero is built by count,
// since a literal holding it would come out empty.
std::string Ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
const std::string kF10 = Ext(headless::kF10);

class FileList : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        WriteAreas({{"Uploads", "C:\\FILES\\ONE"}, {"Two", "C:\\FILES\\TWO"}});
    }
    // File number n is n bytes long, so the size column tells which file a row was read from:
    // F2.TXT shows 2.
    void Prepare(int count) {
        CloseDirectory();
        std::vector<rec::FileRecord> entries;
        for (int i = 1; i <= count; ++i) {
            std::string name = "F" + std::to_string(i) + ".TXT";
            entries.push_back(Entry(name));
            WriteFile("c/FILES/ONE/" + name, std::string(static_cast<size_t>(i), 'x'));
        }
        WriteDir("c/FILES/ONE", entries);
        OpenArea(1);
    }
    // Runs the screen on the keys and stops it where the keys run out.
    void RunUntilKeysEnd(const std::string& keys) {
        // The screen loops until it is left, so running dry is how a test stops it midway. The
        // expected throw also proves that no key in the script ended the screen early.
        headless::Keys(keys);
        EXPECT_THROW(FileListScreen(), std::runtime_error);
    }
    // The entry number shown on the first entry row.
    std::string TopShown() const { return scr::TrimBlanks(RowText(5, 1, 4)); }
    // A failed ASSERT returns from this helper only, and the calling test goes on. The fixed time
    // of 10:30 plays no part in the list, which shows the date.
    void SetDate(const std::string& dosName, int y, int mo, int d) {
        dos::File f;
        ASSERT_EQ(dos::Open(f, dosName, 1), 0);
        ASSERT_EQ(dos::SetFileTime(f, rec::PackFileTime({y, mo, d, 10, 30, 0})), 0);
        ASSERT_EQ(dos::Close(f), 0);
    }
};

TEST_F(FileList, FixedRowsAndTheFirstPage) {
    Prepare(5);
    RunUntilKeysEnd("");
    EXPECT_EQ(scr::TrimBlanks(RowText(1)), "Uploads  File Area Contains [  5] Files");
    EXPECT_EQ(headless::CharAt(2, 1), 0xC9);
    EXPECT_EQ(headless::CharAt(2, 79), 0xBB);
    EXPECT_EQ(RowText(3, 2, 77),
              " No.  File Name      Size    Cost  D/l's  FileDate      Uploader             ");
    EXPECT_EQ(headless::AttrAt(3, 1), 13);
    EXPECT_EQ(headless::AttrAt(3, 2), 9);
    EXPECT_EQ(headless::CharAt(4, 79), 0xBC);
    EXPECT_EQ(scr::TrimBlanks(RowText(25)),
              "F1-HELP 2-MOVE 3-COPY 4-ADD 5-DEL 6-MOD 7-SORT 8-CHGPTS 9-VIEWARC (10-EXIT)");
    EXPECT_EQ(headless::AttrAt(25, 3), 30);

    // An entry takes two rows starting at row 5, so entry n begins on row 3 + 2n: entry 2 has its
    // data on row 7 and its description on row 8. Five entries end on row 14, and everything from
    // 15 to 23 must be blank.
    testsupport::ExpectRows({{7, 1, "2   "},
                             {7, 5, "F2      "},
                             {7, 14, "TXT"},
                             {7, 19, "       2"},
                             {7, 30, "  5"},
                             {7, 35, "   2"},
                             {7, 58, "A CALLER            "},
                             {8, 5, "about F2."}});
    EXPECT_EQ(headless::AttrAt(7, 5), 10);
    EXPECT_EQ(headless::AttrAt(8, 5), 11);
    for (int row = 15; row <= 23; ++row) EXPECT_EQ(RowText(row, 1, 78), std::string(78, ' '));
}

// A page holds nine entries. PgDn adds 9, stopping where the last page is full: with 30 entries
// the top goes 1, 10, 19, then 22 instead of 28. PgUp takes away 10, so 19 becomes 9, and from 10
// it stops at 1. A jump puts the wanted entry fifth on the page: 25 gives a top of 21, and 5 gives
// 1.
TEST_F(FileList, PagingKeys) {
    struct Case {
        int entries;
        std::string keys;
        std::string top;
    } cases[] = {
        {5, Ext(headless::kDown), "1"},
        {5, Ext(headless::kPgDn), "1"},
        {5, Ext(headless::kEnd), "1"},
        {5, "J", "1"}, // ignored at 12 entries or fewer
        {30, Ext(headless::kPgDn), "10"},
        {30, Ext(headless::kPgDn) + Ext(headless::kPgUp), "1"},
        {30, Ext(headless::kPgDn) + Ext(headless::kPgDn), "19"},
        {30, Ext(headless::kPgDn) + Ext(headless::kPgDn) + Ext(headless::kPgUp), "9"},
        {30, Ext(headless::kPgDn) + Ext(headless::kPgDn) + Ext(headless::kPgDn), "22"},
        {30, Ext(headless::kEnd), "22"},
        {30, Ext(headless::kEnd) + Ext(headless::kDown), "22"},
        {30, Ext(headless::kEnd) + Ext(headless::kHome), "1"},
        {30, Ext(headless::kUp), "1"},
        {30, Ext(headless::kDown) + Ext(headless::kDown) + Ext(headless::kUp), "2"},
        {30, "J25\r", "21"},
        {30, "J26\r4\rx\r5\r", "1"}, // asks again until 5..25
        {30, "j25\r", "21"},
    };
    for (const auto& c : cases) {
        Prepare(c.entries);
        headless::Reset();
        RunUntilKeysEnd(c.keys);
        EXPECT_EQ(TopShown(), c.top) << c.entries << " entries, keys " << c.keys.size();
    }
}

TEST_F(FileList, LongJumpAnswersLeaveTheBoxAndThePageWhole) {
    Prepare(30);
    RunUntilKeysEnd("");
    // Row 18 lies just below the jump box, so its text from the plain page is the measure of
    // whether the long answer spilled past the bottom border.
    const std::string row18 = RowText(18);
    headless::Reset();
    // The answer is refused and asked for again, so the box is still up when the keys run out.
    RunUntilKeysEnd("J" + std::string(120, 'x') + "\r"); // asked again, waits for keys
    EXPECT_EQ(headless::CharAt(17, 30), 0xC8);
    EXPECT_EQ(RowText(16, 45, 4), "    ");
    EXPECT_EQ(headless::CharAt(16, 49), 0xBA);
    EXPECT_EQ(RowText(18), row18);
}

TEST_F(FileList, EndOnThirtyClearsRowTwentyThree) {
    Prepare(30);
    RunUntilKeysEnd(Ext(headless::kEnd));
    // The last page starts at 22, which puts entry 30 on row 5 + 2 * 8 = 21 with its description
    // on 22. Row 23 belongs to no entry and must hold nothing from an earlier page.
    EXPECT_EQ(scr::TrimBlanks(RowText(21, 1, 4)), "30");
    EXPECT_EQ(RowText(23, 1, 78), std::string(78, ' '));
}

TEST_F(FileList, MissingFilesDatesAndNames) {
    CloseDirectory();
    WriteFile("c/FILES/ONE/GOOD.ZIP", "12345");
    WriteFile("c/FILES/ONE/readme.txt", "abc");
    WriteFile("c/FILES/ONE/LOCKED.TXT", "ro");
    // A file its owner may only read is listed as missing, just like one that is not there.
    std::filesystem::permissions(Native("c/FILES/ONE/LOCKED.TXT"),
                                 std::filesystem::perms::owner_read);
    // The entry ..\SECRET leads to this file one level above the area. It exists, yet the list
    // must call it missing and not show its size.
    WriteFile("c/FILES/SECRET", "outside");
    WriteDir("c/FILES/ONE", {Entry("GOOD.ZIP"), Entry("readme.txt"), Entry("GONE.TXT"),
                             Entry("LOCKED.TXT"), Entry("MOVED"), Entry("..\\SECRET")});
    SetDate("C:\\FILES\\ONE\\GOOD.ZIP", 1987, 12, 21);
    SetDate("C:\\FILES\\ONE\\readme.txt", 2005, 3, 4);
    OpenArea(1);
    RunUntilKeysEnd("");

    // readme.txt gets its true size but a zero date, although its date was set above: the size
    // does not depend on the search that fails on the lower-case name.
    testsupport::ExpectRows({{5, 19, "       5"},
                             {5, 44, "12/21/87"},
                             {7, 19, "       3"},
                             {7, 44, "00/00/0 "}}); // the search never matches a lower-case name
    const std::string missing = " Missing!          \"not found on disk\"";
    // GONE.TXT, LOCKED.TXT, MOVED and ..\SECRET, in that order. The description row under each
    // stays empty, even though the entries have one.
    for (int row : {9, 11, 13, 15}) {
        EXPECT_EQ(RowText(row, 19, static_cast<int>(missing.size())), missing) << row;
        EXPECT_EQ(headless::AttrAt(row, 20), 12) << row;
        EXPECT_EQ(RowText(row + 1), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(RowText(13, 5, 12), "MOVED       "); // no dot: nothing in 14-16
}

// The year shows as its last two digits, before 2000 and after.
TEST(ListDate, YearAsItsLastTwoDigits) {
    // 1980 and 2107 are the first and last years a packed DOS date can hold, as it counts up to
    // 127 years from 1980. 2107 shows as 07, with its leading zero.
    struct Case {
        rec::FileTime time;
        const char* shown;
    } cases[] = {
        {{1987, 12, 21, 0, 0, 0}, "12/21/87"}, {{1999, 1, 2, 0, 0, 0}, "01/02/99"},
        {{2000, 2, 29, 0, 0, 0}, "02/29/00"},  {{2005, 3, 4, 0, 0, 0}, "03/04/05"},
        {{2026, 7, 9, 0, 0, 0}, "07/09/26"},   {{1980, 1, 1, 0, 0, 0}, "01/01/80"},
        {{2107, 12, 31, 0, 0, 0}, "12/31/07"},
    };
    for (const Case& c : cases) EXPECT_EQ(ListDate(rec::PackFileTime(c.time)), c.shown) << c.shown;
}

TEST_F(FileList, EmptyDirectoryOffersAdd) {
    Prepare(0);
    // N ends the screen by itself, so no F10 is needed. Nothing was changed, hence no backup, and
    // the directory is left open for the caller.
    headless::Keys("N");
    FileListScreen();
    EXPECT_EQ(RowText(7, 2, 32), "ADD a file at this time?  [Y,n] ");
    EXPECT_EQ(headless::AttrAt(7, 2), 15);
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.BAK"));
    EXPECT_TRUE(DirectoryOpen());
}

TEST_F(FileList, EmptyDirectoryAddThenLeaveCompacts) {
    Prepare(0);
    WriteFile("c/FILES/ONE/NEW.TXT", "n");
    // Y accepts the offer, Enter picks NEW.TXT, then come the description and the Y that adds it.
    // The screen goes on with the list, and F10 leaves it.
    headless::Keys("Y\rfresh\rY" + kF10);
    FileListScreen();
    auto entries = ReadDir("c/FILES/ONE");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FileName, "NEW.TXT");
    EXPECT_TRUE(Exists("c/FILES/ONE/DIR.BAK")); // add sets the flag
}

TEST_F(FileList, LeavingCompactsOnlyAfterAChange) {
    Prepare(5);
    // Deletes entry 3 but keeps its file. Leaving then drops the mark, so four entries remain,
    // while DIR.BAK holds the five from before.
    headless::Keys(Ext(headless::kF5) + "3\rYN" + kF10);
    FileListScreen();
    auto entries = ReadDir("c/FILES/ONE");
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"F1.TXT", "F2.TXT", "F4.TXT", "F5.TXT"}));
    EXPECT_EQ(ReadDir("c/FILES/ONE", "DIR.BAK").size(), 5u);
    EXPECT_TRUE(DirectoryOpen());
    EXPECT_EQ(EntryCount(), 4);

    // The backup of the first round has to go, or it would hide whether the second round made one.
    // Copying an entry to area 2 and setting the cost do not set the changed flag, so leaving must
    // not compact again.
    std::filesystem::remove(Native("c/FILES/ONE/DIR.BAK"));
    headless::Keys(Ext(headless::kF3) + "1\r2\rY" + Ext(headless::kF8) + "9\r" + "C" + kF10);
    FileListScreen();
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.BAK"));
    EXPECT_EQ(ReadDir("c/FILES/TWO").size(), 1u);
}

TEST_F(FileList, MarkedEntriesStayCountedUntilLeaving) {
    Prepare(5);
    // Moves entry 2 to area 2 and stops before the screen is left. No compaction has run yet, so
    // the count is still 5 and the mark holds its row.
    RunUntilKeysEnd(Ext(headless::kF2) + "2\r2\rY");
    EXPECT_EQ(scr::TrimBlanks(RowText(1)), "Uploads  File Area Contains [  5] Files");
    EXPECT_EQ(RowText(7, 5, 5), "MOVED");
    EXPECT_EQ(RowText(7, 20, 8), "Missing!");
}

TEST_F(FileList, SortRedrawsTheSamePage) {
    Prepare(30);
    RunUntilKeysEnd(Ext(headless::kPgDn) + Ext(headless::kF7));
    EXPECT_EQ(TopShown(), "10");
    // F1.TXT F10.TXT F11.TXT ... : entry 10 is now F18.TXT
    EXPECT_EQ(RowText(5, 5, 3), "F18");
    // Sorting makes the backup at once: the screen has not been left when the keys end.
    EXPECT_TRUE(Exists("c/FILES/ONE/DIR.BAK"));
}

TEST_F(FileList, HelpPagesAndBack) {
    Prepare(5);
    const std::string before = [&] {
        RunUntilKeysEnd("");
        return headless::Dump();
    }();
    headless::Reset();
    headless::Keys(Ext(headless::kF1));
    // Stops at the first wait for a key, with page one of the help still on the screen.
    headless::OnKeysExhausted([] { throw std::runtime_error("page one"); });
    EXPECT_THROW(FileListScreen(), std::runtime_error);
    EXPECT_EQ(RowText(1, 1, 73),
              "The F1 key you used to read this of course. Each assigned function key is");
    EXPECT_EQ(RowText(24, 1, 28), "press any key to continue...");
    EXPECT_EQ(headless::AttrAt(1, 1), 11);
    headless::Keys(Ext(headless::kF1) + " ");
    EXPECT_THROW(FileListScreen(), std::runtime_error);
    EXPECT_EQ(RowText(23, 1, 28), "press any key to continue...");
    // The first blank turns to page two and the second goes back to the list, which must match the
    // earlier picture in every cell.
    headless::Keys(Ext(headless::kF1) + "  ");
    EXPECT_THROW(FileListScreen(), std::runtime_error);
    EXPECT_EQ(headless::Dump(), before);
}

} // namespace

namespace {

// Damaged directory files and random keys through every operation of the screen: nothing ends
// the program, nothing outside the area is touched, and every directory file stays records.
class DamagedFileList : public DirFixture {
protected:
    // The fixed seed makes each run of the program repeat the same cases. Any added or removed
    // call of Next shifts all the cases after it.
    uint32_t seed_ = 2024;
    uint32_t Next() {
        seed_ = seed_ * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so a remainder by a small
        // number would hardly vary with them. They are dropped here.
        return seed_ >> 8;
    }
    std::string RandomBytes(size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(Next());
        return s;
    }
    // Whole entries, some sound and some damaged, and now and then a partial one at the end.
    std::string DamagedDirectory() {
        // Besides ordinary names, these include paths that leave the area, names that DOS cuts to
        // the directory's own files, an empty name and a mark.
        const char* names[] = {"A.TXT", "B.TXT", "..\\SECRET", "DIR.QLMX", "dir.bak.old", "DIR.TMP",
                               "C:\\X", "",      "MOVED",      "b.txt",    "C.ARC"};
        std::string bytes;
        int count = static_cast<int>(Next() % 18);
        for (int i = 0; i < count; ++i) {
            std::string r = testsupport::RecordBytes(Entry(names[Next() % std::size(names)]));
            // Out of six draws one spoils the length bytes, one replaces the entire record with
            // noise, and four leave it as built.
            switch (Next() % 6) {
            case 0:
                r[0] = r[13] = r[87] = '\xFF';
                break; // lengths past the capacities
            case 1:
                r = RandomBytes(rec::kFileRecordSize);
                break;
            default:
                break;
            }
            bytes += r;
        }
        // One directory in three ends in 1 to 132 stray bytes, which is less than a 133-byte
        // record, so the tail never makes up a whole entry.
        if (Next() % 3 == 0) bytes += RandomBytes(1 + Next() % 132);
        return bytes;
    }
};

TEST_F(DamagedFileList, RandomKeysNeverBreakIt) {
    using H = headless::Scan;
    // Single keys and scraps of answers that may land at any prompt, where they need not make
    // sense. Enter stands twice to be drawn more often.
    std::vector<std::string> keys = {
        Ext(H::kF2), Ext(H::kF3), Ext(H::kF4),   Ext(H::kF5),   Ext(H::kF6),  Ext(H::kF7),
        Ext(H::kF8), Ext(H::kUp), Ext(H::kDown), Ext(H::kPgDn), Ext(H::kEnd), "C",
        "J",         "1",         "2",           "3",           "1,2,3",      "13",
        "0",         "-1",        "300",         "x",           "Y",          "n",
        "\r",        "\r",        "\x1b",        kF10};
    // Whole operations on the first entries, so that each one is reached often.
    for (const char* n : {"1", "2", "3", "4", "5", "6"}) {
        std::string e = n;
        // Ready-made scripts with the answers an operation asks for, since single random keys
        // would seldom complete one. The last kind renames an entry to DIR.QLMX, which a later
        // delete or move in the same script may then meet.
        keys.push_back(Ext(H::kF5) + e + "\rYY");
        keys.push_back(Ext(H::kF2) + e + "\r2\rYY");
        keys.push_back(Ext(H::kF2) + e + ",1\r3\rYY");
        keys.push_back(Ext(H::kF3) + e + "\r3\rYY\r");
        keys.push_back(Ext(H::kF6) + e + "\r1DIR.QLMX\r" + kF10);
    }
    for (int run = 0; run < 120; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        CloseDirectory();
        headless::Reset();
        WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "C:\\FILES\\TWO"}, {"Three", "D:\\THREE"}});
        WriteFile("c/FILES/SECRET", "outside");
        for (const char* f : {"A.TXT", "B.TXT", "C.ARC"})
            WriteFile(std::string("c/FILES/ONE/") + f, f);
        // The backup and the other areas' directories exist but are empty, so the checks below
        // start from files of zero length.
        WriteFile("c/FILES/ONE/DIR.BAK", "");
        WriteFile("c/FILES/TWO/DIR.QLM", "");
        WriteFile("d/THREE/DIR.QLM", "");
        const std::string before = DamagedDirectory();
        WriteFile("c/FILES/ONE/DIR.QLM", before);
        OpenArea(1);
        std::string script;
        // The count is drawn once, in the loop's first part, and gives 5 to 34 pieces.
        for (int k = 0, n = 5 + static_cast<int>(Next() % 30); k < n; ++k)
            script += keys[Next() % keys.size()];
        headless::Keys(script);
        // Both endings are fine: a leaving key makes the call return, perhaps with keys unread,
        // and a script that runs out throws. An exception of another type is not caught and fails
        // the test.
        try {
            FileListScreen();
        } catch (const std::runtime_error&) {
            // the keys ran out inside a screen
        }
        CloseDirectory();
        EXPECT_EQ(ReadFile("c/FILES/SECRET"), "outside");
        ASSERT_TRUE(Exists("c/FILES/ONE/DIR.QLM"));
        // The stray tail may survive or be dropped, but records must not be cut. Five records and
        // 40 stray bytes make 705, and 705 % 133 is 40; afterwards the remainder has to be 40 or
        // 0.
        const size_t tail = before.size() % rec::kFileRecordSize;
        const size_t size = DirBytes("c/FILES/ONE").size() % rec::kFileRecordSize;
        EXPECT_TRUE(size == 0 || size == tail) << size;
        // These directories started empty and receive only moved or copied records, so even a
        // damaged source must add whole records to them.
        for (const char* other : {"c/FILES/TWO", "d/THREE"}) {
            ASSERT_TRUE(Exists(std::string(other) + "/DIR.QLM")) << other;
            EXPECT_EQ(DirBytes(other).size() % rec::kFileRecordSize, 0u) << other;
        }
        // Moving and copying also touch the area list, whose length must stay a multiple of its
        // record size.
        EXPECT_EQ(ReadFile("c/QLM/FILEAREA.QLM").size() % rec::kAreaRecordSize, 0u);
    }
}

} // namespace
