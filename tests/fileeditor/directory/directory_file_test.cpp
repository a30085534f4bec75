/*
 * Checks the basic operations on an open DIR.QLM: counting, reading, writing, appending, marking
 * and compacting its 133-byte records. The tests build the file natively, open it through the
 * editor, and compare the bytes on disk with what the editor reports. Entry numbers count from 1
 * in the editor's calls, but from 0 in the vectors read back. Compaction is followed through its
 * three files: DIR.TMP as work file, DIR.BAK for the previous contents and DIR.QLM for the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "records/file_record.h"

namespace {

using namespace dirtest;
using namespace fe::dir;

class DirectoryFile : public DirFixture {};

TEST_F(DirectoryFile, EntryCountIgnoresTrailingPartialRecord) {
    struct Case {
        size_t bytes;
        // 300 bytes are two whole records (266) and 34 bytes over, so the count is 2 and not 3.
        int entries;
    } cases[] = {{0, 0}, {133, 1}, {266, 2}, {300, 2}};
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    for (const auto& c : cases) {
        WriteFile("c/FILES/ONE/DIR.QLM", std::string(c.bytes, '\0'));
        OpenArea(1);
        EXPECT_EQ(EntryCount(), c.entries) << c.bytes;
        // Closed before the next case rewrites the file, so that each count comes from a fresh
        // open.
        CloseDirectory();
    }
}

TEST_F(DirectoryFile, MissingDirectoryFileIsReportedNotFatal) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    std::filesystem::remove(Native("c/FILES/ONE/DIR.QLM"));
    // The area's directory exists but its DIR.QLM does not, which gives 2, the DOS code for file
    // not found. For the unknown drive below, any code but 0 will do.
    EXPECT_EQ(OpenDirectory("C:\\FILES\\ONE"), 2);
    EXPECT_NE(OpenDirectory("E:\\NOWHERE"), 0);
    EXPECT_FALSE(DirectoryOpen());
}

TEST_F(DirectoryFile, ReadWriteAppendMarkInPlace) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    WriteDir("c/FILES/ONE", {Entry("A.TXT"), Entry("B.TXT"), Entry("C.TXT")});
    OpenArea(1);
    ReadEntry(2);
    EXPECT_EQ(CurrentEntry().FileName, "B.TXT");
    // This changes the record in memory only; WriteEntry below puts it into the file as entry 2.
    CurrentEntry().Cost = 9;
    WriteEntry(2);
    EXPECT_TRUE(AppendEntry(Entry("D.TXT")));
    ReadEntry(3);
    MarkEntry(3, rec::kDeletedMarker);
    EXPECT_EQ(EntryCount(), 4);

    // The directory is still open here, so the changes must have reached the disk without a close.
    auto entries = ReadDir("c/FILES/ONE");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"A.TXT", "B.TXT", "DELETED", "D.TXT"}));
    EXPECT_EQ(entries[1].Cost, 9);
    EXPECT_EQ(entries[2].Description, "");
    EXPECT_EQ(entries[2].Uploader, "A CALLER"); // a mark changes nothing else
    EXPECT_EQ(entries[2].DownloadCount, 2);
}

TEST_F(DirectoryFile, AppendAfterPartialRecordStartsAtTheWholeCount) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    WriteDir("c/FILES/ONE", {Entry("A.TXT"), Entry("B.TXT")});
    // Two records and 34 stray bytes make 300. The append has to start at 2 * 133 = 266, over the
    // stray bytes; starting at 300 would put the new record out of step with the 133-byte grid.
    WriteFile("c/FILES/ONE/DIR.QLM", DirBytes("c/FILES/ONE") + std::string(34, 'z'));
    OpenArea(1);
    EXPECT_TRUE(AppendEntry(Entry("C.TXT")));
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

TEST_F(DirectoryFile, CompactionDropsExactMarkersKeepsOrderAndBacksUp) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    // Only the names MOVED and DELETED in exact capitals are markers. "Moved" and "MOVED.TXT" are
    // ordinary entries, so four of the six stay.
    std::vector<rec::FileRecord> before = {Entry("A.TXT"),   Entry("MOVED"),     Entry("Moved"),
                                           Entry("DELETED"), Entry("MOVED.TXT"), Entry("Z.TXT")};
    WriteDir("c/FILES/ONE", before);
    const std::string oldBytes = DirBytes("c/FILES/ONE");
    WriteFile("c/FILES/ONE/DIR.TMP", "stale work file from an interrupted run");
    WriteFile("c/FILES/ONE/DIR.BAK", "older backup");
    OpenArea(1);
    EXPECT_TRUE(CompactDirectory("C:\\FILES\\ONE"));

    EXPECT_TRUE(DirectoryOpen());
    EXPECT_EQ(EntryCount(), 4);
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")),
              (std::vector<std::string>{"A.TXT", "Moved", "MOVED.TXT", "Z.TXT"}));
    EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK"), oldBytes);
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.TMP"));
    // The kept records are byte for byte the old ones.
    EXPECT_EQ(DirBytes("c/FILES/ONE").substr(0, rec::kFileRecordSize), oldBytes.substr(0, 133));
    // Entry numbers shift down with the dropped records: Z.TXT was entry 6 and is now entry 4,
    // readable without a new open.
    ReadEntry(4);
    EXPECT_EQ(CurrentEntry().FileName, "Z.TXT");
}

TEST_F(DirectoryFile, CompactionOfEmptyAndPartialDirectories) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    WriteDir("c/FILES/ONE", {Entry("A.TXT"), Entry("DELETED")});
    WriteFile("c/FILES/ONE/DIR.QLM", DirBytes("c/FILES/ONE") + std::string(34, 'z'));
    OpenArea(1);
    EXPECT_TRUE(CompactDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(DirBytes("c/FILES/ONE").size(), 133u); // the partial tail is no entry
    // The backup is the old file as it was, 2 * 133 + 34 = 300 bytes, stray tail included.
    EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK").size(), 300u);

    WriteDir("c/FILES/ONE", {});
    CloseDirectory();
    OpenArea(1);
    EXPECT_TRUE(CompactDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(EntryCount(), 0);
    EXPECT_TRUE(Exists("c/FILES/ONE/DIR.QLM"));
}

TEST_F(DirectoryFile, FailedRotationLeavesTheOldDirectoryWholeAndNoWorkFile) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    WriteDir("c/FILES/ONE", {Entry("A.TXT"), Entry("DELETED"), Entry("B.TXT")});
    const std::string oldBytes = DirBytes("c/FILES/ONE");
    OpenArea(1);
    // A DIR.BAK that cannot be erased: a directory of that name.
    std::filesystem::create_directory(Native("c/FILES/ONE/DIR.BAK"));
    // The fatal exit arrives as an exception, which lets the test go on and look at the files left
    // behind.
    EXPECT_THROW((void)CompactDirectory("C:\\FILES\\ONE"), ProgramEnded);
    // The backup comes before the replace, so DIR.QLM is still the old directory.
    EXPECT_EQ(DirBytes("c/FILES/ONE"), oldBytes);
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.TMP"));
}

TEST_F(DirectoryFile, AppendToAnotherAreaLeavesTheOpenDirectoryAlone) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "D:\\TWO"}});
    WriteDir("c/FILES/ONE", {Entry("A.TXT")});
    OpenArea(1);
    // Area 1 stays open throughout: its count is still 1 after the record has gone to D:\TWO.
    EXPECT_TRUE(AppendEntryTo("D:\\TWO", Entry("X.TXT")));
    EXPECT_EQ(Names(ReadDir("d/TWO")), (std::vector<std::string>{"X.TXT"}));
    EXPECT_EQ(EntryCount(), 1);
    // A missing target directory ends the program here, whereas OpenDirectory reports one by its
    // return code.
    EXPECT_THROW((void)AppendEntryTo("D:\\NONE", Entry("Y.TXT")), ProgramEnded);
}

// CompactDirectory compacts the area it names: with another area's directory open, that one is
// left alone and the named area's DIR.QLM is the open directory afterwards.
TEST_F(DirectoryFile, CompactDirectoryCompactsTheAreaItNames) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "D:\\TWO"}});
    WriteDir("c/FILES/ONE", {Entry("A.TXT"), Entry("DELETED")});
    WriteDir("d/TWO", {Entry("MOVED"), Entry("B.TXT"), Entry("DELETED"), Entry("C.TXT")});
    const std::string one = DirBytes("c/FILES/ONE");
    OpenArea(1);
    EXPECT_TRUE(CompactDirectory("D:\\TWO"));
    EXPECT_EQ(Names(ReadDir("d/TWO")), (std::vector<std::string>{"B.TXT", "C.TXT"}));
    EXPECT_EQ(Names(ReadDir("d/TWO", "DIR.BAK")),
              (std::vector<std::string>{"MOVED", "B.TXT", "DELETED", "C.TXT"}));
    EXPECT_EQ(DirBytes("c/FILES/ONE"), one);
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.BAK"));
    EXPECT_EQ(EntryCount(), 2);
    // The count alone cannot tell the areas apart, as area 1 also holds two records. The first
    // name can: B.TXT here, A.TXT there.
    ReadEntry(1);
    EXPECT_EQ(CurrentEntry().FileName, "B.TXT");
    CloseDirectory();
}

} // namespace
