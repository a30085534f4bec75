/*
 * Drives the add, delete, modify and global cost operations on one open area with scripted keys,
 * then reads the directory file and the disk back to see what changed. Prepare writes the records
 * and their files and opens area 1; Run queues the keys, calls one operation and demands that it
 * read them all. Besides the records, the tests follow the directory's changed flag, which add,
 * delete and modify set and the global cost does not. The directory must be open before an
 * operation runs, and the clock is fixed so that the dates of added entries can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/entry_edit.h"
#include "platform/headless.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using Strings = std::vector<std::string>;

class EntryEdit : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        WriteAreas({{"One", "C:\\FILES\\ONE"}});
        FixClock1987();
    }
    // Called again inside loops, so it closes the directory of the round before, then rewrites the
    // records and opens the area anew. Names with a backslash get no file here, because the path
    // would lead out of the area's directory.
    void Prepare(const std::vector<rec::FileRecord>& entries, bool withFiles = true) {
        CloseDirectory();
        WriteDir("c/FILES/ONE", entries);
        if (withFiles)
            for (const auto& e : entries)
                if (e.FileName.find('\\') == std::string::npos)
                    WriteFile("c/FILES/ONE/" + e.FileName, "data");
        OpenArea(1);
    }
    // Too few keys make the operation throw at its next wait, and too many show up in KeysLeft, so
    // a script must match the prompts exactly.
    template <typename F> void Run(const std::string& keys, F operation) {
        headless::Keys(keys);
        operation();
        EXPECT_EQ(headless::KeysLeft(), 0u) << keys;
    }
};

TEST_F(EntryEdit, AddAppendsTheNewFileAsSysop) {
    Prepare({Entry("A.TXT")});
    WriteFile("c/FILES/ONE/NEW.TXT", "new");
    // Enter takes the first name the picker offers, the next text is the description, and Y agrees
    // to the add.
    Run("\rA new file\rY", AddEntry);
    auto entries = ReadDir("c/FILES/ONE");
    ASSERT_EQ(entries.size(), 2u);
    const rec::FileRecord& r = entries[1];
    EXPECT_EQ(r.FileName, "NEW.TXT");
    EXPECT_EQ(r.Description, "A new file");
    EXPECT_EQ(r.Private, 0);
    EXPECT_EQ(r.Uploader, "SYSOP");
    EXPECT_EQ(r.DateAdded, 198712211);
    EXPECT_EQ(r.TimeAdded, 140509);
    EXPECT_EQ(r.DownloadCount, 0);
    EXPECT_EQ(r.Cost, 1);
    EXPECT_TRUE(DirectoryChanged());
    EXPECT_EQ(AreaLastFileDate(1), 198712211);
}

// DIR.TMP and DIR.BAK are on disk but in no entry, and still do not count as new files. In the
// second round N declines after the description was typed, and the area's date keeps its old
// value.
TEST_F(EntryEdit, AddDeclinedOrNothingNewChangesNothing) {
    Prepare({Entry("A.TXT")});
    WriteFile("c/FILES/ONE/DIR.TMP", "stale");
    WriteFile("c/FILES/ONE/DIR.BAK", "old");
    const std::string before = DirBytes("c/FILES/ONE");
    Run("", AddEntry); // NO NEW FILES: nothing to pick, no key read
    WriteFile("c/FILES/ONE/NEW.TXT", "new");
    Run("\rdesc\rN", AddEntry);
    EXPECT_EQ(DirBytes("c/FILES/ONE"), before);
    EXPECT_FALSE(DirectoryChanged());
    EXPECT_EQ(AreaLastFileDate(1), 198001012);
}

TEST_F(EntryEdit, AddNeverOffersAListedFileBeyondTheFiveHundredth) {
    std::vector<rec::FileRecord> entries;
    for (int i = 0; i < 520; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        entries.push_back(Entry(name));
    }
    Prepare(entries);
    WriteFile("c/FILES/ONE/ZZZ.TXT", "new");
    // All 520 listed names plus the two working files are held as not to be offered.
    EXPECT_EQ(ListedNames().size(), 522u); // and DIR.TMP, DIR.BA$
    // Enter picks the first name offered. Were F500.TXT to F519.TXT offered by mistake, one of
    // them would come before ZZZ.TXT and be added in its place.
    Run("\rlast\rY", AddEntry);
    auto after = ReadDir("c/FILES/ONE");
    ASSERT_EQ(after.size(), 521u);
    EXPECT_EQ(after.back().FileName, "ZZZ.TXT");
}

TEST_F(EntryEdit, DeleteMarksAndErasesOnRequest) {
    // The keys give the entry number, the answer to the deletion and the answer about the file.
    // Enter counts as yes at either question, so just the first case, with its N, keeps C.TXT.
    struct Case {
        const char* keys;
        bool fileKept;
    } cases[] = {{"3\rYN", true}, {"3\rY\r", false}, {"3\r\rY", false}};
    for (const auto& c : cases) {
        Prepare({Entry("A.TXT"), Entry("B.TXT"), Entry("C.TXT"), Entry("D.TXT"), Entry("E.TXT")});
        // Clears what the previous case may have left, so that the check at the end of the loop
        // speaks for this case alone.
        SetDirectoryChanged(false);
        Run(c.keys, DeleteEntry);
        auto entries = ReadDir("c/FILES/ONE");
        // A deleted entry keeps its place and only turns into a mark, so D.TXT is still number 4.
        EXPECT_EQ(Names(entries), (Strings{"A.TXT", "B.TXT", "DELETED", "D.TXT", "E.TXT"}))
            << c.keys;
        EXPECT_EQ(entries[2].Description, "");
        EXPECT_EQ(Exists("c/FILES/ONE/C.TXT"), c.fileKept) << c.keys;
        EXPECT_TRUE(DirectoryChanged());
    }
}

TEST_F(EntryEdit, DeleteThatEndsWithoutChange) {
    Prepare({Entry("A.TXT"), Entry("B.TXT")});
    const std::string before = DirBytes("c/FILES/ONE");
    // With two entries, an empty answer, 0, 3 and -1 name none of them, and the last script picks
    // entry 1 but says N.
    for (const char* keys : {"\r", "0\r", "3\r", "-1\r", "1\rN\r"}) {
        Run(keys, DeleteEntry);
        EXPECT_EQ(DirBytes("c/FILES/ONE"), before) << keys;
    }
    EXPECT_FALSE(DirectoryChanged());
}

TEST_F(EntryEdit, DeleteNeverErasesOutsideTheAreaOrItsDirectoryFiles) {
    WriteFile("c/FILES/SECRET", "outside");
    WriteFile("c/FILES/ONE/DIR.BAK", "backup");
    // DOS cuts the last two to DIR.QLM and DIR.BAK when it looks them up.
    Prepare({Entry("..\\SECRET"), Entry("dir.bak"), Entry("DIR.QLM.OLD"), Entry("dir.bakup")},
            false);
    // Marks do not shift the numbers, so 1 to 4 reach the four entries in turn. The second Y asks
    // for the file to be erased, which must be refused although the entry is marked.
    for (const char* keys : {"1\rYY", "2\rYY", "3\rYY", "4\rYY"}) Run(keys, DeleteEntry);
    EXPECT_EQ(ReadFile("c/FILES/SECRET"), "outside");
    EXPECT_EQ(ReadFile("c/FILES/ONE/DIR.BAK"), "backup");
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"DELETED", "DELETED", "DELETED", "DELETED"}));
}

TEST_F(EntryEdit, ModifyEditsTheCopyAndF10WritesIt) {
    rec::FileRecord stored = Entry("A.TXT", "old words", 5, 17);
    stored.Private = 1;
    Prepare({stored});
    // The length is given because the string starts with a zero byte, where a plain literal would
    // end.
    const std::string f10 = std::string("\0D", 2);
    // Each script opens entry 1 and presses field digits before F10. An empty answer keeps the
    // description but sets the downloads to 0. The cost keeps its low eight bits: 300 is stored as
    // 300 - 256 = 44, and -1 as 255, while 300 downloads stay 300.
    struct Case {
        std::string keys;
        std::string name, description, uploader;
        int priv, downloads, cost;
    } cases[] = {
        {"1\r" + f10, "A.TXT", "old words", "A CALLER", 1, 17, 5},      // Private kept
        {"1\r2\r5\r" + f10, "A.TXT", "old words", "A CALLER", 1, 0, 5}, // empty keeps, 0
        {"1\r33" + f10, "A.TXT", "old words", "A CALLER", 1, 17, 5},    // twice: back
        {"1\r3" + f10, "A.TXT", "old words", "A CALLER", 0, 17, 5},
        {"1\r70A" + f10, "A.TXT", "old words", "A CALLER", 1, 17, 5}, // ignored keys
        {"1\r1new.nam\r2fresh\r4ME\r5300\r6300\r" + f10, "new.nam", "fresh", "ME", 1, 300, 44},
        {"1\r6-1\r" + f10, "A.TXT", "old words", "A CALLER", 1, 17, 255},
        {"9\r1\r" + f10, "A.TXT", "old words", "A CALLER", 1, 17, 5}, // asks again
    };
    for (const auto& c : cases) {
        Prepare({stored});
        Run(c.keys, ModifyEntry);
        auto r = ReadDir("c/FILES/ONE").at(0);
        EXPECT_EQ(r.FileName, c.name) << c.keys;
        EXPECT_EQ(r.Description, c.description) << c.keys;
        EXPECT_EQ(r.Uploader, c.uploader) << c.keys;
        EXPECT_EQ(r.Private, c.priv) << c.keys;
        EXPECT_EQ(r.DownloadCount, c.downloads) << c.keys;
        EXPECT_EQ(r.Cost, c.cost) << c.keys;
        EXPECT_EQ(r.DateAdded, stored.DateAdded);
        EXPECT_EQ(r.TimeAdded, stored.TimeAdded);
    }
    // Renaming the entry leaves the file alone.
    EXPECT_TRUE(Exists("c/FILES/ONE/A.TXT"));
    EXPECT_TRUE(DirectoryChanged());
}

TEST_F(EntryEdit, ModifyLongAnswersLeaveTheWindowWhole) {
    Prepare({Entry("A.TXT")});
    // Field 5 takes the answer as a number: leading blanks are allowed.
    for (const std::string& field : {"1" + std::string(120, 'x'), "2" + std::string(120, 'x'),
                                     "5" + std::string(119, ' ') + "7"}) {
        // Run does not fit here: the window is still open when the keys end, and it is the thrown
        // error that leaves it on screen to be looked at.
        headless::Keys("1\r" + field + "\r");
        EXPECT_THROW(ModifyEntry(), std::runtime_error) << field[0]; // waits for the next key
        // The right border on row 10 and the left one on row 11 must survive, and row 11 between
        // them stay blank, so the long answer did not run on into the next row.
        EXPECT_EQ(headless::CharAt(10, 79), 0xBA) << field[0];
        EXPECT_EQ(headless::CharAt(11, 2), 0xBA) << field[0];
        EXPECT_EQ(headless::RowText(11, 3, 70), std::string(70, ' ')) << field[0];
        CloseDirectory();
        OpenArea(1);
    }
}

TEST_F(EntryEdit, ModifyNumberZeroEndsWithoutChange) {
    Prepare({Entry("A.TXT")});
    const std::string before = DirBytes("c/FILES/ONE");
    Run("0\r", ModifyEntry);
    Run("\r", ModifyEntry);
    EXPECT_EQ(DirBytes("c/FILES/ONE"), before);
    EXPECT_FALSE(DirectoryChanged());
}

TEST_F(EntryEdit, GlobalCostTakesTheLowEightBits) {
    // Only three characters are taken, so 1234 gives 123 and not 1234 - 4 * 256 = 210. Letters and
    // an empty answer leave the 5 the entries had.
    struct Case {
        const char* keys;
        int cost;
    } cases[] = {{"300\r", 44},   {"-1\r", 255}, {"7\r", 7},
                 {"1234\r", 123}, {"abc\r", 5},  {"\r", 5}};
    for (const auto& c : cases) {
        Prepare({Entry("A.TXT"), Entry("DELETED"), Entry("B.TXT")});
        Run(c.keys, SetGlobalCost);
        // The entry marked DELETED gets the new cost as well.
        for (const auto& r : ReadDir("c/FILES/ONE")) EXPECT_EQ(r.Cost, c.cost) << c.keys;
    }
    EXPECT_FALSE(DirectoryChanged());
}

} // namespace
