/*
 * Checks the order NameLess gives to raw directory records, then the rebuild that sorts DIR.QLM by
 * it and the in-place change of names to capitals. The NameOrder tests need no host and compare
 * two encoded records directly. The DirectorySort tests write a directory, run the operation
 * through the editor and read the files back. Sorting goes through DIR.TMP and DIR.BAK as
 * compaction does, but keeps marked entries. A true result from SortDirectory does not prove that
 * the order changed: the memory and size tests get true with the old order kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/sort_keys.h"
#include "platform/dos.h"
#include "platform/dos_names_testing.h"
#include "sorting/sort_items_testing.h"
#include "tests/support/host_builder.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using upkeep::NameLess;
using Strings = std::vector<std::string>;

class DirectorySort : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        WriteAreas({{"One", "C:\\FILES\\ONE"}});
    }
    void Prepare(const Strings& names) {
        // The old directory is closed before its file is rewritten, and OpenArea then opens the
        // new contents. Tests can therefore call this several times.
        CloseDirectory();
        std::vector<rec::FileRecord> entries;
        for (const auto& n : names) entries.push_back(Entry(n));
        WriteDir("c/FILES/ONE", entries);
        OpenArea(1);
    }
};

TEST(NameOrder, LettersFoldedBytesCompared) {
    // The order is strict, so equal names give false both ways. Letters fold to capitals, which
    // matters for the characters between the two cases: "[" (5Bh) comes after "Z" (5Ah), so "["
    // against "z" is false. Folding to small letters would make it true.
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {{"ABC.ARC", "Abc.txt", true},
                 {"abc.txt", "ABC.ARC", false},
                 {"Abc.txt", "zip.arc", true},
                 {"AB", "AB.C", true},
                 {"AB.C", "AB", false},
                 {"same", "SAME", false},
                 {"_A", "a", false},
                 {"[", "z", false}, // only a-z fold
                 // all twelve bytes count, in the second word too, and case-only differences go on
                 {"ABCDEFGH.ZIP", "ABCDEFGH.ZIQ", true},
                 {"abcdefgh.zip", "ABCDEFGH.ZIQ", true},
                 {"ABCDEFGH.zip", "abcdefgh.ZIP", false},
                 {"abcdefgh.ZIP", "ABCDEFGH.zip", false},
                 {"ABCDEFGHI", "ABCDEFGH", false},
                 {"ABCDEFGH", "ABCDEFGHI", true},
                 {"aBcDeFgHiJkL", "AbCdEfGhIjKm", true},
                 // bytes above 7Fh stay as they are and sort above the letters
                 {"\x81", "\x7f", false},
                 {"\xe1", "A", false},
                 {"A", "\xe1", true},
                 {"a\xe1", "A\xc1", false},
                 {"`", "A", false},
                 {"{", "Z", false}};
    for (const auto& c : cases) {
        rec::FileRecord ra, rb;
        ra.FileName = c.a;
        rb.FileName = c.b;
        uint8_t a[rec::kFileRecordSize], b[rec::kFileRecordSize];
        // NameLess takes records in their file layout, so both names are encoded first.
        rec::EncodeFileRecord(ra, a);
        rec::EncodeFileRecord(rb, b);
        EXPECT_EQ(NameLess(a, b), c.less) << c.a << " < " << c.b;
    }
    // Only the name's own bytes count: a length above 12 reads as 12, bytes behind the length are
    // no part of it.
    struct Raw {
        uint8_t length;
        const char* bytes; // the twelve name bytes
    };
    // False in both directions means the two names are equal, which is why those pairs appear
    // twice, swapped. In the 9 against 10 case the shorter name is a prefix and comes first,
    // although the byte behind its end is a "z" and the longer name has an "A" there.
    struct RawCase {
        Raw a, b;
        bool less;
    } raw[] = {{{3, "ABCzzzzzzzzz"}, {3, "abcAAAAAAAAA"}, false},
               {{3, "abcAAAAAAAAA"}, {3, "ABCzzzzzzzzz"}, false},
               {{40, "ABCDEFGHIJKL"}, {12, "abcdefghijkl"}, false},
               {{12, "abcdefghijkl"}, {40, "ABCDEFGHIJKL"}, false},
               {{9, "ABCDEFGHIzzz"}, {10, "ABCDEFGHIAzz"}, true},
               {{0, "zzzzzzzzzzzz"}, {1, "AAAAAAAAAAAA"}, true}};
    for (const auto& c : raw) {
        // Length and name bytes are set by hand so that they can disagree, such as a length of 40
        // over twelve bytes.
        uint8_t a[rec::kFileRecordSize] = {}, b[rec::kFileRecordSize] = {};
        a[0] = c.a.length;
        b[0] = c.b.length;
        std::memcpy(a + 1, c.a.bytes, 12);
        std::memcpy(b + 1, c.b.bytes, 12);
        EXPECT_EQ(NameLess(a, b), c.less) << int(c.a.length) << c.a.bytes << " < " << c.b.bytes;
    }
}

// A name holding zero bytes against the same name without them: its own length still makes
// the shorter one first, where the bytes behind the shorter one's end are zero as well.
TEST(NameOrder, ZeroBytesInANameStillSortAfterItsPrefix) {
    struct Case {
        uint8_t la;
        // Twelve name bytes and the literal's own closing zero, which is not copied.
        const char a[13];
        uint8_t lb;
        const char b[13];
        bool less;
    } cases[] = {{2, "AB\0\0\0\0\0\0\0\0\0\0", 3, "ab\0\0\0\0\0\0\0\0\0\0", true},
                 {3, "ab\0\0\0\0\0\0\0\0\0\0", 2, "AB\0\0\0\0\0\0\0\0\0\0", false},
                 {9, "ABCDEFGH\0zzz", 8, "ABCDEFGHzzzz", false},
                 {8, "ABCDEFGHzzzz", 9, "abcdefgh\0AAA", true},
                 {12, "ABCDEFGH\0\0\0\0", 11, "ABCDEFGH\0\0\0z", false},
                 {0, "\0\0\0\0\0\0\0\0\0\0\0\0", 1, "\0zzzzzzzzzzz", true},
                 {1, "\0zzzzzzzzzzz", 0, "\0\0\0\0\0\0\0\0\0\0\0\0", false}};
    // With the bytes behind each length left out, both names of a pair hold the same folded
    // letters and zeros, so the length alone decides. In the 12 against 11 case the "z" lies
    // behind the eleventh byte and does not count, and 12 is not below 11.
    for (const auto& c : cases) {
        uint8_t a[rec::kFileRecordSize] = {}, b[rec::kFileRecordSize] = {};
        a[0] = c.la;
        b[0] = c.lb;
        std::memcpy(a + 1, c.a, 12);
        std::memcpy(b + 1, c.b, 12);
        EXPECT_EQ(NameLess(a, b), c.less) << int(c.la) << " " << int(c.lb);
    }
}

TEST_F(DirectorySort, SortsThroughTmpAndKeepsTheOldAsBak) {
    // The two markers are sorted like any other name; only compaction removes them.
    Prepare({"zip.arc", "DELETED", "ABC.ARC", "Abc.txt", "MOVED"});
    const std::string unsorted = DirBytes("c/FILES/ONE");
    EXPECT_TRUE(SortDirectory("C:\\FILES\\ONE"));
    EXPECT_TRUE(DirectoryOpen());
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")),
              (Strings{"ABC.ARC", "Abc.txt", "DELETED", "MOVED", "zip.arc"}));
    EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK"), unsorted);
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.TMP"));
    EXPECT_FALSE(DirectoryChanged());
    // Records move whole.
    EXPECT_EQ(DirBytes("c/FILES/ONE").substr(0, 133), unsorted.substr(2 * 133, 133));

    const std::string firstSorted = DirBytes("c/FILES/ONE");
    // Sorting a sorted directory still rotates the files: DIR.BAK becomes the sorted version, and
    // the unsorted one is gone after this second run.
    EXPECT_TRUE(SortDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK"), firstSorted);
    ReadEntry(5);
    EXPECT_EQ(CurrentEntry().FileName, "zip.arc");
}

TEST_F(DirectorySort, OneEntryAndEmptyDirectoriesAreRewritten) {
    Prepare({"ONLY.TXT"});
    const std::string one = DirBytes("c/FILES/ONE");
    WriteFile("c/FILES/ONE/DIR.BAK", "old backup");
    WriteFile("c/FILES/ONE/DIR.TMP", "stale work file");
    // There is nothing to reorder, yet the rebuild still runs: DIR.BAK changes from the old text
    // to a copy of the single record.
    EXPECT_TRUE(SortDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(DirBytes("c/FILES/ONE"), one);
    EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK"), one);

    Prepare({});
    EXPECT_TRUE(SortDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(EntryCount(), 0);
    EXPECT_TRUE(DirectoryOpen());
}

// A rebuild looks up DIR.TMP and DIR.BAK, each more than once, and another spelling may hold
// them: the area's directory is read at most once for all of it.
TEST_F(DirectorySort, RebuildsReadTheAreaDirectoryAtMostOnce) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        Prepare({"zip.arc", "DELETED", "ABC.ARC"});
        const std::string before = DirBytes("c/FILES/ONE");
        // Without this, DIR.BAK from the first round could stand beside dir.bak on a
        // case-sensitive disk, and the second round would not depend on the other spelling.
        std::filesystem::remove(Native("c/FILES/ONE/DIR.BAK"));
        WriteFile("c/FILES/ONE/dir.bak", "old backup");
        WriteFile("c/FILES/ONE/Dir.Tmp", "stale work file");
        // The counter runs on across calls, so only the difference over this one rebuild is
        // compared.
        const uint64_t passes = dos::DirectoryPasses();
        EXPECT_TRUE(compact ? CompactDirectory("C:\\FILES\\ONE") : SortDirectory("C:\\FILES\\ONE"));
        EXPECT_LE(dos::DirectoryPasses() - passes, 1u);
        Strings onDisk;
        for (const auto& e : std::filesystem::directory_iterator(Native("c/FILES/ONE")))
            onDisk.push_back(e.path().filename());
        // A directory iterator gives names in no fixed order. The exact list also shows that
        // dir.bak and Dir.Tmp are gone and not left beside the new files.
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(onDisk, (Strings{"DIR.BAK", "DIR.QLM"}));
        EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK"), before);
        const Strings kept =
            compact ? Strings{"zip.arc", "ABC.ARC"} : Strings{"ABC.ARC", "DELETED", "zip.arc"};
        EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), kept);
    }
}

TEST_F(DirectorySort, MemoryFailureLeavesTheDirectoryOpenAndUnchanged) {
    for (unsigned failing : {1u, 2u}) {
        Prepare({"B.TXT", "A.TXT"});
        const std::string before = DirBytes("c/FILES/ONE");
        // Any DIR.BAK found after the sort must then have come from it.
        std::filesystem::remove(Native("c/FILES/ONE/DIR.BAK"));
        sorting::FailSortAllocation(failing);
        // The call still returns true when memory runs out, although nothing is sorted and no
        // backup is made.
        EXPECT_TRUE(SortDirectory("C:\\FILES\\ONE"));
        // Put back to 0 at once, so that the setting does not carry over into later sorts.
        sorting::FailSortAllocation(0);
        EXPECT_EQ(DirBytes("c/FILES/ONE"), before) << failing;
        EXPECT_FALSE(Exists("c/FILES/ONE/DIR.BAK")) << failing;
        ASSERT_TRUE(DirectoryOpen()) << failing;
        ReadEntry(1);
        EXPECT_EQ(CurrentEntry().FileName, "B.TXT");
    }
}

TEST_F(DirectorySort, LargeDirectoriesKeepEveryEntry) {
    // Past the 16-bit entry numbers of the prompts, and past what the sort holds.
    struct Case {
        // 40000 is above 32767, the signed 16-bit limit, and is still sorted. 65536 is one more
        // than an unsigned 16-bit number can hold; that directory keeps its order and all its
        // entries.
        int entries;
        bool sorted;
    } cases[] = {{40000, true}, {65536, false}};
    for (const auto& c : cases) {
        CloseDirectory();
        std::string bytes;
        rec::FileRecord r = Entry("X");
        // Names are written from the highest number down, the reverse of sorted order. Entry 1
        // then tells the outcome: N000001 after a sort, N065536 if the larger directory was left
        // as it was.
        for (int i = c.entries; i > 0; --i) {
            char name[13];
            std::snprintf(name, sizeof name, "N%06d", i);
            r.FileName = name;
            bytes += testsupport::RecordBytes(r);
        }
        WriteFile("c/FILES/ONE/DIR.QLM", bytes);
        OpenArea(1);
        EXPECT_EQ(EntryCount(), c.entries);
        EXPECT_TRUE(SortDirectory("C:\\FILES\\ONE"));
        ASSERT_TRUE(DirectoryOpen());
        EXPECT_EQ(EntryCount(), c.entries);
        ReadEntry(1);
        char first[13];
        std::snprintf(first, sizeof first, "N%06d", c.sorted ? 1 : c.entries);
        EXPECT_EQ(CurrentEntry().FileName, first) << c.entries;
    }
}

TEST_F(DirectorySort, UpperCaseNamesChangesOnlyLetters) {
    Prepare({"readme.txt", "MiXeD_1.zip", "DELETED", "ok.[a]"});
    auto before = ReadDir("c/FILES/ONE");
    UpperCaseNames();
    auto after = ReadDir("c/FILES/ONE");
    EXPECT_EQ(Names(after), (Strings{"README.TXT", "MIXED_1.ZIP", "DELETED", "OK.[A]"}));
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Description, before[i].Description);
        // The first 13 bytes are the length byte and the twelve name bytes. Everything from offset
        // 13 on must be the same as before.
        EXPECT_EQ(std::vector<uint8_t>(after[i].bytes.begin() + 13, after[i].bytes.end()),
                  std::vector<uint8_t>(before[i].bytes.begin() + 13, before[i].bytes.end()));
    }
    // Rewriting the names does not raise the changed flag.
    EXPECT_FALSE(DirectoryChanged());
}

} // namespace
