/*
 * Exercises a DOS-style file layer against real host directories. The base fixture maps two
 * scratch directories to C: and D: through the QLM_DRIVES variable; tests plant files with plain
 * host calls, act through the dos functions, and then compare both the returned DOS code and what
 * the host now holds. A derived fixture moves the working directory below the root of C:, so
 * relative names have a home to start from. The environment, the working directory and the loaded
 * drive table belong to the whole process, so a test sets the first two, calls ReloadDrives, and
 * restores a changed directory afterwards.
 */
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "platform/dos_names_testing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"
#include "tests/support/scratch_host.h"

namespace fs = std::filesystem;

namespace {

// A scratch host directory as drive C: (its root the working directory) and a second one as
// drive D:, the table naming D: in lower case.
class DosTest : public ::testing::Test {
protected:
    // The order matters: the scratch directories must exist before their paths go into the
    // variable, and the variable must be set before ReloadDrives reads it.
    void SetUp() override {
        // A fatal failure inside a helper returns from the helper alone; this wrapper makes SetUp
        // stop too, so no drive table is built from empty paths.
        ASSERT_NO_FATAL_FAILURE(host.Make({.prefix = "qlm_dos", .homeAtDriveRoot = true}));
        root = host.DriveC().string();
        other = host.DriveD().string();
        // The final 1 overwrites a value left by an earlier test. Tests that change the variable
        // rely on this and do not put it back.
        setenv("QLM_DRIVES", ("C=" + root + ",d=" + other).c_str(), 1);
        // Setting the variable changes nothing by itself; the layer works from the table it last
        // loaded.
        dos::ReloadDrives();
    }
    void TearDown() override { host.Remove(); }
    testsupport::ScratchHost host;
    // Writes behind the layer's back, keeping the exact spelling given. An existing file of that
    // spelling is cut and rewritten, and directories on the way are made as needed.
    void Put(const std::string& rel, const std::string& bytes) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // next dos call already sees the bytes.
        std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& rel) { return testsupport::ReadFile(root + "/" + rel); }
    // Lists one directory as the host spells it, without going through the layer, so a test can
    // tell "DIR.QLM" from "dir.qlm".
    std::vector<std::string> Names(const std::string& dir = "") {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(root + "/" + dir)) out.push_back(e.path().filename());
        // Directory iteration has no fixed order. Sorting by bytes gives one, with upper-case
        // names ahead of lower-case ones, and the expected lists are written in that order.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string root, other;
};

// The layer must find one file by differing case, by either slash, with or without a drive letter,
// and through dot components.
TEST_F(DosTest, NamesResolveWithoutRegardToCase) {
    Put("files/Uploads/FileArea.qlm", "abc");
    // The last name passes through "x", which does not exist. "x\.." has to cancel out as text;
    // looking "x" up on disk would fail the open.
    for (const char* name :
         {"files\\uploads\\FILEAREA.QLM", "C:\\FILES\\UPLOADS\\filearea.qlm",
          "c:files/UPLOADS/FileArea.QLM", "\\Files\\.\\x\\..\\uploads\\fileAREA.qlm"}) {
        SCOPED_TRACE(name);
        dos::File f;
        // With a record size of 1 a record is a byte, which keeps record counts out of this test.
        ASSERT_EQ(dos::Open(f, name, 1), dos::kOk);
        int64_t size = 0;
        EXPECT_EQ(dos::ByteSize(f, size), dos::kOk);
        EXPECT_EQ(size, 3);
        EXPECT_EQ(dos::Close(f), dos::kOk);
    }
    // An existing path comes back in the spelling the disk has, not the one asked for.
    EXPECT_EQ(dos::NativePath("FILES\\UPLOADS\\FILEAREA.QLM"),
              root + "/files/Uploads/FileArea.qlm");
    // Matching goes component by component: "files" exists and keeps its lower case, while "new"
    // and "x.txt" do not and become upper-case.
    EXPECT_EQ(dos::NativePath("files\\new\\x.txt"), root + "/files/NEW/X.TXT");
    // A drive letter that is not in the table yields an empty path rather than a guess.
    EXPECT_EQ(dos::NativePath("Q:\\X"), "");
}

// A directory of a few names and one of thousands, where a missing name is looked up in every
// spelling of its letters instead of by reading the directory: the same answers. Of several
// spellings the first in byte order is taken; a missing name is made upper-case.
TEST_F(DosTest, NamesResolveAlikeInSmallAndLargeDirectories) {
    // The two rounds hold 4 and 3004 files, so both ways of looking up a missing name are taken
    // with the same expectations.
    for (int filler : {0, 3000}) {
        SCOPED_TRACE(filler);
        const std::string dir = "Area" + std::to_string(filler);
        fs::create_directories(root + "/" + dir);
        for (int i = 0; i < filler; ++i) {
            // Counting from 1000000 keeps seven digits throughout: "F1000000.ZIP" to
            // "F1002999.ZIP", each a full eight-character name that needs no cutting.
            const std::string name = "F" + std::to_string(1000000 + i) + ".ZIP";
            std::ofstream(root + "/" + dir + "/" + name) << name;
        }
        // Two of these names differ in case alone. Each file holds its own spelling as contents,
        // so reading it back tells which of the two was reached.
        for (const char* name : {"dir.qlm", "dIR.bAK", "Dir.Bak", "longname.arc"})
            Put(dir + "/" + name, name);
        // The long name asked for is cut to eight and three characters before matching:
        // "LongNameFile.ArcX" becomes "LongName.Arc", which then matches "longname.arc".
        // "F1000002.zip" exists in the large directory alone, yet its native path is the same
        // either way, since a missing name is made upper-case.
        const struct {
            const char* asked;
            const char* found; // "" when missing
            const char* native;
        } cases[] = {
            {"DIR.QLM", "dir.qlm", "dir.qlm"},
            {"Dir.qlm", "dir.qlm", "dir.qlm"},
            {"dir.bak", "Dir.Bak", "Dir.Bak"}, // 'D' (44h) before 'd' (64h)
            {"DIR.BAK", "Dir.Bak", "Dir.Bak"},
            {"LongNameFile.ArcX", "longname.arc", "longname.arc"},
            {"dir.tmp", "", "DIR.TMP"},
            {"F1000002.zip", filler > 2 ? "F1000002.ZIP" : "", "F1000002.ZIP"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.asked);
            // The directory is asked for as "AREA..." while the disk has "Area...", so the
            // directory component goes through case matching as well.
            const std::string name = "C:\\AREA" + std::to_string(filler) + "\\" + c.asked;
            EXPECT_EQ(dos::NativePath(name), root + "/" + dir + "/" + c.native);
            // The native path alone cannot tell an existing upper-case name from a missing one;
            // Exists settles it.
            EXPECT_EQ(dos::Exists(name), *c.found != 0);
            if (*c.found) {
                // Contents equal to the spelling prove that the path leads to the expected one of
                // the two "dir.bak" files.
                EXPECT_EQ(Get(dir + "/" + c.native), c.found);
            }
        }
    }
}

// Inside one operation a directory read to match a name is kept for its later look-ups: every
// change made through this layer shows at once (a name erased, renamed or removed is missing,
// and made again upper-case), and the next operation reads the directory again.
TEST_F(DosTest, KeptNamesFollowTheChangesOfTheOperation) {
    // Eleven letters each: found by reading the directory, not by trying spellings.
    Put("abcdefgh.ijk", "1");
    Put("bcdefghi.jkl", "2");
    fs::create_directory(root + "/cdefghij.klm");
    const char* const names[] = {"ABCDEFGH.IJK", "BCDEFGHI.JKL", "CDEFGHIJ.KLM"};
    // The counter is never reset, so the test notes its value here and later compares the
    // difference.
    const uint64_t passes = dos::DirectoryPasses();
    {
        // The names are kept for as long as this object lives; the enclosing braces mark where the
        // operation ends.
        dos::NameScope operation;
        for (const char* n : names) {
            std::string lower = n;
            for (char& ch : lower) ch = char(std::tolower(ch));
            // The first of these look-ups reads the directory; the other two must be answered from
            // what it kept.
            EXPECT_EQ(dos::NativePath(n), root + "/" + lower);
        }
        // Three ways for a name to go away: erased, renamed and removed as a directory. Each has
        // to be taken out of the kept names, or the look-ups below would still return the
        // lower-case spellings.
        EXPECT_EQ(dos::Erase("ABCDEFGH.IJK"), dos::kOk);
        EXPECT_EQ(dos::Rename("BCDEFGHI.JKL", "mnopqrst.uvw"), dos::kOk);
        EXPECT_EQ(dos::RemoveDir("CDEFGHIJ.KLM"), dos::kOk);
        // A missing name resolves to upper case, so getting the name back unchanged shows that the
        // old lower-case entry is forgotten.
        for (const char* n : names) EXPECT_EQ(dos::NativePath(n), root + "/" + n) << n;
        EXPECT_FALSE(dos::Exists("abcdefgh.ijk"));
        dos::File f;
        // Were the erased entry still kept, this would bring back "abcdefgh.ijk" instead of making
        // the upper-case name.
        ASSERT_EQ(dos::Create(f, "abcdefgh.ijk", 1), dos::kOk);
        ASSERT_EQ(dos::Close(f), dos::kOk);
        EXPECT_EQ(dos::MakeDir("cdefghij.klm"), dos::kOk);
        // Names reads the host directory itself, so it checks the disk rather than the kept names
        // and adds nothing to the pass count.
        EXPECT_EQ(Names(),
                  (std::vector<std::string>{"ABCDEFGH.IJK", "CDEFGHIJ.KLM", "MNOPQRST.UVW"}));
        EXPECT_EQ(dos::DirectoryPasses() - passes, 1u); // the changes kept the names current
    }
    // Another program changes a spelling between two operations.
    fs::rename(root + "/MNOPQRST.UVW", root + "/mnopqrst.uvw");
    // No scope is open here, so the look-up reads the disk as it is now and sees the rename made
    // by the host call.
    EXPECT_EQ(dos::NativePath("MNOPQRST.UVW"), root + "/mnopqrst.uvw");
    {
        dos::NameScope operation;
        // This change also bypasses the layer, but comes before the first look-up of the new
        // scope. It is seen because nothing is carried over from the scope before.
        fs::rename(root + "/ABCDEFGH.IJK", root + "/abcdefgh.ijk");
        EXPECT_EQ(dos::NativePath("AbcdefgH.IJK"), root + "/abcdefgh.ijk");
    }
}

// Upper-casing applies to the making of a name, not to the reuse of one: an existing file keeps
// its spelling even when a create empties it.
TEST_F(DosTest, CreateUpperCasesNewNamesAndKeepsExistingSpelling) {
    Put("dir.qlm", "old contents");
    dos::File f;
    // The record size plays no part in what is checked here, as nothing is written.
    ASSERT_EQ(dos::Create(f, "DIR.QLM", 133), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    ASSERT_EQ(dos::Create(f, "temparea.qlm", 76), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    // A name part longer than eight characters is cut, and found again by its long spelling.
    ASSERT_EQ(dos::Create(f, "longnamefile.arcx", 1), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    ASSERT_EQ(dos::MakeDir("newdir"), dos::kOk);
    // "dir.qlm" comes last because lower-case letters sort after upper-case ones. There is no
    // second "DIR.QLM", so the create did reuse the old file.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"LONGNAME.ARC", "NEWDIR", "TEMPAREA.QLM", "dir.qlm"}));
    // Create empties an existing file, so "old contents" is gone.
    EXPECT_EQ(Get("dir.qlm"), "");
    // This spelling too is cut to "LongName.arc" and matches the "LONGNAME.ARC" made above.
    EXPECT_TRUE(dos::Exists("LongNameFile.arc"));
}

// DOS tells a missing last component (file not found) from a missing or unusable directory on the
// way (path not found). A caller that treats the two differently depends on that line staying
// where it is.
TEST_F(DosTest, ErrorCodes) {
    Put("a.dat", "x");
    fs::create_directory(root + "/sub");
    // What Open and Create must return for the same name. They differ just for "MISSING.DAT",
    // which a create makes; a file used as a directory counts as a bad path, and a directory used
    // as a file is refused.
    struct Case {
        const char* name;
        int open;
        int create;
    } cases[] = {
        {"MISSING.DAT", dos::kFileNotFound, dos::kOk},
        {"NODIR\\A.DAT", dos::kPathNotFound, dos::kPathNotFound},
        {"A.DAT\\B.DAT", dos::kPathNotFound, dos::kPathNotFound},
        {"Q:\\A.DAT", dos::kPathNotFound, dos::kPathNotFound},
        {"SUB", dos::kAccessDenied, dos::kAccessDenied},
        {"C:\\", dos::kAccessDenied, dos::kAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dos::File f;
        // Open must come before Create in each round, since the create of "MISSING.DAT" would make
        // the open succeed.
        EXPECT_EQ(dos::Open(f, c.name, 1), c.open);
        // 0 is the success code, so the File must report itself open exactly when the expected
        // code is success.
        EXPECT_EQ(dos::IsOpen(f), c.open == 0);
        (void)dos::Close(f);
        EXPECT_EQ(dos::Create(f, c.name, 1), c.create);
        (void)dos::Close(f);
    }
    dos::File closed;
    uint8_t b[4];
    // Starts at a value the call cannot leave by accident: the 0 checked below proves that
    // ReadBlock sets the count even when it fails.
    uint32_t done = 7;
    EXPECT_EQ(dos::Close(closed), dos::kNotOpen);
    EXPECT_EQ(dos::Read(closed, b), dos::kNotOpen);
    EXPECT_EQ(dos::ReadBlock(closed, b, 1, done), dos::kNotOpen);
    EXPECT_EQ(done, 0u);

    dos::File ro;
    // The code for writing to a read-only open differs from the one for a closed File, although
    // both fail before touching the disk contents.
    ASSERT_EQ(dos::Open(ro, "A.DAT", 1, dos::Access::kRead), dos::kOk);
    EXPECT_EQ(dos::Write(ro, b), dos::kNotOpenForOutput);
    EXPECT_EQ(dos::Truncate(ro), dos::kNotOpenForOutput);
    // A negative record number is refused as a seek error, not clamped to the start.
    EXPECT_EQ(dos::Seek(ro, -1), dos::kSeekError);
    EXPECT_EQ(dos::Close(ro), dos::kOk);
}

// Root may write to a file whatever its mode bits say, so the layer cannot leave the refusal to
// the kernel. It has to look at the mode itself, and the test then gives the same result under any
// user.
TEST_F(DosTest, ReadOnlyFilesRefuseWritingEvenForRoot) {
    Put("ro.dat", "keep");
    chmod((root + "/ro.dat").c_str(), 0444);
    dos::File f;
    EXPECT_EQ(dos::Open(f, "RO.DAT", 1), dos::kAccessDenied);
    // The denying open asks for write access as well, so it is refused here just as the plain one
    // is.
    EXPECT_EQ(dos::Open(f, "RO.DAT", 1, dos::Access::kDenyWrite), dos::kAccessDenied);
    EXPECT_EQ(dos::Create(f, "RO.DAT", 1), dos::kAccessDenied);
    // The last argument asks for the create that also takes the write lock; that route must check
    // the attribute too.
    EXPECT_EQ(dos::Create(f, "RO.DAT", 1, true), dos::kAccessDenied);
    EXPECT_EQ(dos::Erase("ro.dat"), dos::kAccessDenied);
    // The refused creates must not have emptied the file on their way to the error.
    EXPECT_EQ(Get("ro.dat"), "keep");
    EXPECT_TRUE(dos::IsReadOnly("RO.DAT"));
    EXPECT_TRUE(dos::Exists("RO.DAT"));
    // Reading stays allowed, and the File that went through four refusals can still be used.
    ASSERT_EQ(dos::Open(f, "RO.DAT", 1, dos::Access::kRead), dos::kOk);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    dos::SearchRec s;
    ASSERT_EQ(dos::FindFirst("RO.DAT", dos::kAnyFile, s), dos::kOk);
    // Compared for equality, so no other attribute bit may be set along with the read-only one.
    EXPECT_EQ(s.attr, dos::kReadOnly);
}

// Counts and positions are in records of the size given at open, 4 bytes here, not in bytes. Read
// fails on a short transfer, while ReadBlock reports how many records it got.
TEST_F(DosTest, RecordsReadWriteSeekAndSizes) {
    dos::File f;
    ASSERT_EQ(dos::Create(f, "REC.DAT", 4), dos::kOk);
    ASSERT_EQ(dos::Write(f, "AAAABBBBCCCC", 3), dos::kOk);
    uint32_t done = 0;
    // The block form hands back the number of records moved: 1, not 4 bytes.
    ASSERT_EQ(dos::WriteBlock(f, "DDDD", 1, done), dos::kOk);
    EXPECT_EQ(done, 1u);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    // Get runs to its end before Put cuts the file, so the 16 bytes are safely in memory. With the
    // two added the file is 18 bytes long.
    Put("REC.DAT", Get("REC.DAT") + "EE"); // a trailing partial record

    ASSERT_EQ(dos::Open(f, "rec.dat", 4), dos::kOk);
    int64_t n = 0, bytes = 0, pos = -1;
    EXPECT_EQ(dos::RecordCount(f, n), dos::kOk);
    EXPECT_EQ(dos::ByteSize(f, bytes), dos::kOk);
    // 18 / 4 rounds down: the partial record at the end is not counted, though the byte size
    // includes it.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(bytes, 18);

    // Room for the largest request below, four records of 4 bytes, and one byte more.
    char buf[17] = {};
    // Record 1 begins at byte 4, so the two records read next are "BBBB" and "CCCC" and the
    // position becomes 1 + 2 = 3.
    ASSERT_EQ(dos::Seek(f, 1), dos::kOk);
    EXPECT_EQ(dos::Read(f, buf, 2), dos::kOk);
    EXPECT_EQ(std::string(buf, 8), "BBBBCCCC");
    EXPECT_EQ(dos::Position(f, pos), dos::kOk);
    EXPECT_EQ(pos, 3);
    // Reading past the last whole record: 100, and the position stays behind that record.
    EXPECT_EQ(dos::Read(f, buf, 2), dos::kReadPastEnd);
    EXPECT_EQ(dos::Position(f, pos), dos::kOk);
    // From position 3 the failed read still consumed "DDDD", record 3. The two left-over bytes do
    // not move the position on to 5.
    EXPECT_EQ(pos, 4);
    // At position 4 there are bytes left, but not a whole record, so this too is past the end.
    EXPECT_EQ(dos::Read(f, buf), dos::kReadPastEnd);
    ASSERT_EQ(dos::Seek(f, 2), dos::kOk);
    // Four records asked for from record 2, two whole ones there: success with a count of 2. The
    // caller must look at the count, as the code does not reveal the short read.
    EXPECT_EQ(dos::ReadBlock(f, buf, 4, done), dos::kOk);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::string(buf, 8), "CCCCDDDD");

    // Overwrite in place, then cut the file behind record 2.
    ASSERT_EQ(dos::Seek(f, 0), dos::kOk);
    EXPECT_EQ(dos::Write(f, "XXXX"), dos::kOk);
    ASSERT_EQ(dos::Seek(f, 2), dos::kOk);
    // Truncate cuts at the current position, record 2 or byte 8, which drops "CCCC", "DDDD" and
    // the stray "EE" together.
    EXPECT_EQ(dos::Truncate(f), dos::kOk);
    EXPECT_EQ(dos::Sync(f), dos::kOk);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    EXPECT_EQ(Get("REC.DAT"), "XXXXBBBB");
}

// A packed time has the date in its upper 16 bits (year less 1980, month, day) and the time in its
// lower 16 (hour, minute, seconds halved). 50, 12, 31 and 23, 59, 29 therefore give 2030-12-31
// 23:59:58. Odd seconds cannot be stored, so both samples are even.
TEST_F(DosTest, FileTimeRoundTripsInLocalTime) {
    Put("T.DAT", "x");
    dos::File f;
    ASSERT_EQ(dos::Open(f, "T.DAT", 1), dos::kOk);
    // 15 Aug 1987 15:17:42 and 31 Dec 2030 23:59:58.
    for (uint32_t packed : {0x0F0F7A35u, uint32_t((50u << 9 | 12u << 5 | 31u) << 16 |
                                                  (23u << 11 | 59u << 5 | 29u))}) {
        SCOPED_TRACE(packed);
        // Set and read back on the same open, which shows that the pair agree with each other; the
        // stat below shows that they also agree with the host.
        ASSERT_EQ(dos::SetFileTime(f, packed), dos::kOk);
        uint32_t back = 0;
        EXPECT_EQ(dos::GetFileTime(f, back), dos::kOk);
        EXPECT_EQ(back, packed);
    }
    ASSERT_EQ(dos::Close(f), dos::kOk);
    // The host's own view after the close: the stamp must have survived closing, and the last of
    // the two values is the one that stands.
    struct stat st;
    ASSERT_EQ(stat((root + "/T.DAT").c_str(), &st), 0);
    struct tm tm;
    // Broken down in local time. Had the layer packed the fields as UTC, the hour would be off
    // wherever the local zone is not UTC.
    localtime_r(&st.st_mtime, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2030);
    EXPECT_EQ(tm.tm_hour, 23);
    EXPECT_EQ(tm.tm_sec, 58);
}

// A host rename silently replaces its target, so the layer has to refuse an existing one itself.
// The refusal also has to see through case.
TEST_F(DosTest, RenameNeverReplaces) {
    Put("dir.qlm", "new");
    Put("DIR.BAK", "old");
    fs::create_directory(root + "/sub");
    // The target is typed "dir.bak" and the disk has "DIR.BAK"; a comparison by exact spelling
    // would miss it and leave two files of one DOS name.
    EXPECT_EQ(dos::Rename("DIR.QLM", "dir.bak"), dos::kAccessDenied);
    // A missing source file, a missing source directory and a missing target directory are told
    // apart in the same way as for Open.
    EXPECT_EQ(dos::Rename("NONE.QLM", "X.QLM"), dos::kFileNotFound);
    EXPECT_EQ(dos::Rename("NODIR\\A", "X.QLM"), dos::kPathNotFound);
    EXPECT_EQ(dos::Rename("DIR.QLM", "NODIR\\X.QLM"), dos::kPathNotFound);
    // Another drive is refused even though both scratch directories may lie on one host file
    // system: the drive letters decide.
    EXPECT_EQ(dos::Rename("DIR.QLM", "D:\\X.QLM"), dos::kNotSameDevice);
    EXPECT_EQ(Get("DIR.BAK"), "old");
    // A rename may move between directories of one drive, and the new name is made upper-case
    // while "sub" keeps its own spelling.
    EXPECT_EQ(dos::Rename("Dir.Qlm", "sub\\moved.qlm"), dos::kOk);
    EXPECT_EQ(Get("sub/MOVED.QLM"), "new");
    EXPECT_EQ(dos::Erase("SUB\\MOVED.QLM"), dos::kOk);
    EXPECT_EQ(dos::Erase("SUB\\MOVED.QLM"), dos::kFileNotFound);
    // Erase is for files; a directory gives access denied, not file not found.
    EXPECT_EQ(dos::Erase("SUB"), dos::kAccessDenied);
}

// A move within a drive gives the file its second name first: never over a file, never across
// drives, and the file keeps its date.
TEST_F(DosTest, LinkGivesASecondNameAndNeverReplaces) {
    Put("dir.qlm", "new");
    Put("DIR.BAK", "old");
    fs::create_directory(root + "/sub");
    // 400 days back, far enough that a fresh time stamp on the new name could not be mistaken for
    // the old one.
    const auto date = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(root + "/dir.qlm", date);
    EXPECT_EQ(dos::Link("DIR.QLM", "dir.bak"), dos::kAccessDenied);
    EXPECT_EQ(dos::Link("NONE.QLM", "X.QLM"), dos::kFileNotFound);
    // A directory as the source counts as no file at all, unlike Erase, which answers access
    // denied for one.
    EXPECT_EQ(dos::Link("SUB", "X.QLM"), dos::kFileNotFound);
    EXPECT_EQ(dos::Link("DIR.QLM", "NODIR\\X.QLM"), dos::kPathNotFound);
    EXPECT_EQ(dos::Link("DIR.QLM", "D:\\X.QLM"), dos::kNotSameDevice);
    EXPECT_EQ(Get("DIR.BAK"), "old");
    // None of the refused calls that named "X.QLM" may leave it behind.
    EXPECT_FALSE(fs::exists(root + "/X.QLM"));
    EXPECT_EQ(dos::Link("Dir.Qlm", "sub\\moved.qlm"), dos::kOk);
    EXPECT_EQ(Get("sub/MOVED.QLM"), "new");
    // Unlike after a rename, the first name is still there and leads to the same contents.
    EXPECT_EQ(Get("dir.qlm"), "new");
    // One file under two names, not a copy: this is what lets the date carry over with nothing
    // setting it.
    EXPECT_TRUE(dos::SameFile("DIR.QLM", "SUB\\MOVED.QLM"));
    EXPECT_EQ(fs::last_write_time(root + "/sub/MOVED.QLM"), date);
}

TEST_F(DosTest, DirectoriesMakeAndRemove) {
    EXPECT_EQ(dos::MakeDir("files"), dos::kOk);
    // The existing "FILES" is met under another case and must not gain a twin.
    EXPECT_EQ(dos::MakeDir("FILES"), dos::kAccessDenied);
    EXPECT_EQ(dos::MakeDir("NONE\\SUB"), dos::kPathNotFound);
    EXPECT_EQ(dos::MakeDir("c:\\files\\up"), dos::kOk);
    EXPECT_TRUE(dos::DirectoryExists("Files\\Up"));
    EXPECT_TRUE(dos::DirectoryExists("C:\\"));
    // Exists answers for files alone, so callers have to ask DirectoryExists about a directory.
    EXPECT_FALSE(dos::Exists("FILES"));
    EXPECT_EQ(dos::RemoveDir("FILES"), dos::kAccessDenied); // not empty
    EXPECT_EQ(dos::RemoveDir("FILES\\UP"), dos::kOk);
    // For a directory that is already gone the code is path not found, where Erase of a missing
    // file gives file not found.
    EXPECT_EQ(dos::RemoveDir("FILES\\UP"), dos::kPathNotFound);
    EXPECT_EQ(Names(), std::vector<std::string>{"FILES"});
}

// Extra ".." components stop at the drive's root instead of climbing into the host's file system.
// What is left, "etc\passwd", is then an ordinary missing path on C: and becomes upper-case.
TEST_F(DosTest, DotDotNeverLeavesTheDrive) {
    EXPECT_EQ(dos::NativePath("..\\..\\..\\etc\\passwd"), root + "/ETC/PASSWD");
    dos::File f;
    // A host normally has a readable file at the real path, so an escape would show up as a
    // successful open. Inside the drive the directory is missing, hence path not found.
    EXPECT_EQ(dos::Open(f, "C:\\..\\..\\..\\..\\etc\\passwd", 1, dos::Access::kRead),
              dos::kPathNotFound);
}

// Files whose host names do not fit 8.3 are invisible to a search instead of being shown under an
// invented name.
TEST_F(DosTest, SearchShowsOnly83NamesUpperCasedInOrder) {
    // Hidden from the search: a name part over eight characters, two dots, a space, a leading dot
    // and an extension of four characters. "readme", "b.txt" and "a.TXT" remain.
    for (const char* n : {"readme", "b.txt", "a.TXT", "LongFileName.txt", "x.y.z", "sp ace.txt",
                          ".hidden", "arc.arcx"})
        Put(n, "12345");
    fs::create_directory(root + "/Sub.Dir");
    // The masks follow DOS rules: "*.*" also matches "README", which has no dot, while "*" alone
    // matches just names without an extension. The directory bit adds directories to the files
    // rather than selecting them, and a name that is not 8.3 is not found even when typed in full.
    struct Case {
        const char* mask;
        uint8_t attr;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", 0, {"A.TXT", "B.TXT", "README"}},
        {"*.*", dos::kAnyFile, {"A.TXT", "B.TXT", "README", "SUB.DIR"}},
        {"C:\\*.*", dos::kDirectory, {"A.TXT", "B.TXT", "README", "SUB.DIR"}},
        {"*", 0, {"README"}},
        {"*.txt", 0, {"A.TXT", "B.TXT"}},
        {"?.T*", 0, {"A.TXT", "B.TXT"}},
        {"b.txt", 0, {"B.TXT"}},
        {"README", 0, {"README"}},
        {"LongFileName.txt", dos::kAnyFile, {}},
        {"x.y.z", dos::kAnyFile, {}},
        {"sub.*", dos::kDirectory, {"SUB.DIR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        std::vector<std::string> got;
        dos::SearchRec s;
        // FindFirst delivers the first match itself, so the body runs before FindNext is called;
        // any code but success ends the loop.
        for (int rc = dos::FindFirst(c.mask, c.attr, s); rc == dos::kOk; rc = dos::FindNext(s)) {
            got.push_back(s.name);
            EXPECT_EQ(s.attr, s.name == "SUB.DIR" ? dos::kDirectory : 0);
            if (s.name != "SUB.DIR") {
                // Put wrote "12345" into each file. The size of a directory is left unchecked, as
                // it depends on the host.
                EXPECT_EQ(s.size, 5);
            }
        }
        EXPECT_EQ(got, c.names);
    }
    dos::SearchRec s;
    // An empty result in a good directory is "no more files"; a bad directory or drive is "path
    // not found". Callers can thus tell nothing there from a wrong path.
    EXPECT_EQ(dos::FindFirst("*.ZIP", dos::kAnyFile, s), dos::kNoMoreFiles);
    EXPECT_EQ(dos::FindFirst("NODIR\\*.*", dos::kAnyFile, s), dos::kPathNotFound);
    EXPECT_EQ(dos::FindFirst("Q:\\*.*", dos::kAnyFile, s), dos::kPathNotFound);
    // Dot components work in front of a mask too, and a plain name acts as a mask with one match,
    // so the next step ends at once.
    ASSERT_EQ(dos::FindFirst("sub.dir\\..\\A.TXT", 0, s), dos::kOk);
    EXPECT_EQ(dos::FindNext(s), dos::kNoMoreFiles);
}

// Names sort as their upper-cased bytes (so "_X" comes after "ZZ~", and a name before the same
// name with more after it); two spellings of one name are one file to a DOS program, shown once,
// as the one an open of the upper-cased name reaches.
TEST_F(DosTest, SearchOrdersByTheUpperCasedNameAndShowsEachNameOnce) {
    // The case is mixed so that sorting by host spelling would give another order. After
    // upper-casing, "." (2Eh) comes before "D" (44h), which puts "ABC.D" ahead of "ABCDEFGH", and
    // "_" (5Fh) comes after "Z" (5Ah).
    for (const char* n : {"_x", "zz~", "b", "ABCDEFGH.TXT", "abcdefgh", "ABC.D", "abc", "Dup.txt"})
        Put(n, "1");
    // The second spelling holds two bytes and the first one, so the size tells which was reported.
    // "DUP.TXT" is expected, being first in byte order, as "U" (55h) precedes "u" (75h).
    Put("DUP.TXT", "22");
    std::vector<std::string> got;
    dos::SearchRec s;
    for (int rc = dos::FindFirst("*.*", dos::kAnyFile, s); rc == dos::kOk; rc = dos::FindNext(s)) {
        got.push_back(s.name);
        if (s.name == "DUP.TXT") {
            EXPECT_EQ(s.size, 2);
        }
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ABC", "ABC.D", "ABCDEFGH", "ABCDEFGH.TXT", "B",
                                             "DUP.TXT", "ZZ~", "_X"}));
}

// A search must pack the time exactly as SetFileTime takes it, so that a value from a listing can
// be compared with one read from an open file.
TEST_F(DosTest, SearchReportsPackedModificationTime) {
    Put("t.dat", "x");
    dos::File f;
    ASSERT_EQ(dos::Open(f, "T.DAT", 1), dos::kOk);
    ASSERT_EQ(dos::SetFileTime(f, 0x0F0F7A35u), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    dos::SearchRec s;
    ASSERT_EQ(dos::FindFirst("*.DAT", dos::kAnyFile, s), dos::kOk);
    EXPECT_EQ(s.time, 0x0F0F7A35u);
}

TEST_F(DosTest, FifoIsRefusedWithoutBlocking) {
    // Opening a FIFO for reading normally waits until a writer comes. There is none here, so a
    // layer that opened it in the plain way would hang this test rather than fail it.
    ASSERT_EQ(mkfifo((root + "/PIPE.DAT").c_str(), 0666), 0);
    dos::File f;
    EXPECT_EQ(dos::Open(f, "PIPE.DAT", 1, dos::Access::kRead), dos::kAccessDenied);
    EXPECT_EQ(dos::Create(f, "PIPE.DAT", 1), dos::kAccessDenied);
    // A name that is there but is not a plain file does not count as existing.
    EXPECT_FALSE(dos::Exists("PIPE.DAT"));
}

// Nothing is written through a symbolic link at a file's own name: whatever it points at (a
// file outside every drive, a missing file), it is not a plain file here, and only a read-only
// open follows it. Links among the directories of a path still lead where they point.
TEST_F(DosTest, LinksAreNeverFollowedAtTheFileItself) {
    std::ofstream(other + "/TARGET.TXT", std::ios::binary) << "outside";
    Put("AREA/PLAIN.TXT", "plain");
    fs::create_symlink(other + "/TARGET.TXT", root + "/AREA/LINK.TXT");
    // The target does not exist. A host create that followed this link would make "NONE.TXT" in
    // the other directory, which is checked for below.
    fs::create_symlink(other + "/NONE.TXT", root + "/AREA/DANGLING.TXT");
    fs::create_directory_symlink(root + "/AREA", root + "/VIA");
    for (const char* name : {"AREA\\LINK.TXT", "area\\dangling.txt"}) {
        SCOPED_TRACE(name);
        dos::File f;
        // Both kinds of open that can write must refuse the link.
        for (dos::Access a : {dos::Access::kReadWrite, dos::Access::kDenyWrite})
            EXPECT_EQ(dos::Open(f, name, 1, a), dos::kAccessDenied);
        EXPECT_EQ(dos::Create(f, name, 1), dos::kAccessDenied);
        EXPECT_EQ(dos::Create(f, name, 1, true), dos::kAccessDenied);
        EXPECT_FALSE(dos::Exists(name));
        // Not a plain file, so it has no read-only attribute to report either.
        EXPECT_FALSE(dos::IsReadOnly(name));
        // This is how a caller learns that the name is taken, since Exists says no for a link.
        EXPECT_TRUE(dos::IsOtherThanFile(name));
    }
    dos::File in;
    ASSERT_EQ(dos::Open(in, "AREA\\LINK.TXT", 1, dos::Access::kRead), dos::kOk);
    EXPECT_EQ(dos::Close(in), dos::kOk);
    // The read-only open does follow the link and finds nothing at its end, so the code is the one
    // for a missing file.
    EXPECT_EQ(dos::Open(in, "AREA\\DANGLING.TXT", 1, dos::Access::kRead), dos::kFileNotFound);
    // Get starts at the root of C:, so the path climbs one level and comes down into the second
    // directory, which relies on the two being side by side.
    EXPECT_EQ(Get("../" + fs::path(other).filename().string() + "/TARGET.TXT"), "outside");
    EXPECT_FALSE(fs::exists(other + "/NONE.TXT"));
    EXPECT_TRUE(fs::is_symlink(root + "/AREA/LINK.TXT"));

    // The search reports the plain file only.
    std::vector<std::string> found;
    // Search and Exists have to agree: links are left out here as well, dangling or not.
    dos::SearchRec r;
    for (int rc = dos::FindFirst("AREA\\*.*", dos::kAnyFile, r); rc == dos::kOk;
         rc = dos::FindNext(r))
        found.push_back(r.name);
    EXPECT_EQ(found, std::vector<std::string>{"PLAIN.TXT"});

    // A plain file, a missing one and a directory through a linked directory.
    EXPECT_TRUE(dos::Exists("VIA\\PLAIN.TXT"));
    // False for a plain file and also for a missing one; true means something else is in the way,
    // such as a link or the directory below.
    EXPECT_FALSE(dos::IsOtherThanFile("VIA\\PLAIN.TXT"));
    EXPECT_FALSE(dos::IsOtherThanFile("AREA\\NEW.TXT"));
    EXPECT_TRUE(dos::IsOtherThanFile("AREA"));
    dos::File f;
    // "VIA" is a link among the directories, not at the file's own name, so it is followed and the
    // new file lands in "AREA".
    ASSERT_EQ(dos::Create(f, "VIA\\NEW.TXT", 1), dos::kOk);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    EXPECT_TRUE(fs::exists(root + "/AREA/NEW.TXT"));
}

// The home is the working directory, recognised by device and inode, not by its spelling.
TEST_F(DosTest, HomeDirectoryIsTheWorkingDirectoryOnDisk) {
    fs::create_directories(root + "/QLM/FILES");
    // A second directory with the same last name, which a comparison of names might take for the
    // home.
    fs::create_directories(root + "/OTHER/QLM");
    fs::create_directory_symlink(root + "/QLM", root + "/BBS");
    const fs::path old = fs::current_path();
    // The table is not reloaded after this change, so the answers must come from the working
    // directory as it is at the call.
    fs::current_path(root + "/QLM");
    // Upper and lower case, dot components, a missing drive letter and the link "BBS" all lead to
    // the one directory.
    for (const char* home : {"C:\\QLM", "c:\\qlm", "C:\\QLM\\FILES\\..", "\\qlm\\.", "C:\\BBS"})
        EXPECT_TRUE(dos::IsHomeDirectory(home)) << home;
    for (const char* elsewhere :
         {"C:\\QLM\\FILES", "C:\\OTHER\\QLM", "C:\\", "C:\\NONE", "Q:\\QLM"})
        EXPECT_FALSE(dos::IsHomeDirectory(elsewhere)) << elsewhere;
    // The working directory outlives the test and lies inside the scratch directory, so it has to
    // be left before that is removed.
    fs::current_path(old);
}

TEST_F(DosTest, SameFile) {
    // Equal contents on purpose: SameFile must go by identity, not by what is in the files. A
    // missing file is the same as no other.
    Put("a.dat", "x");
    Put("b.dat", "x");
    EXPECT_TRUE(dos::SameFile("A.DAT", "c:\\a.dat"));
    EXPECT_FALSE(dos::SameFile("A.DAT", "B.DAT"));
    EXPECT_FALSE(dos::SameFile("A.DAT", "NONE.DAT"));
}

TEST_F(DosTest, WriteLockConflictsWithAnotherProcess) {
    Put("USERLIST.QLM", "users");
    // Two pipes keep the processes in step without sleeping: the child reports on the first when
    // it has tried the lock, and waits on the second until it may end.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // Forked before this process opens the file, so the child's open is its own and shares no lock
    // with the parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must not use the test macros, whose results would stay in its own copy of memory.
    // It sends a single letter instead, then blocks in read with the lock still held.
    if (child == 0) {
        dos::File f;
        char c = dos::Open(f, "userlist.qlm", 337, dos::Access::kDenyWrite) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // Ends at once, without running exit handlers or flushing output buffers copied from the
        // parent. The kernel closes the descriptor, and with it goes the lock.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried its open, so the conflict below does not depend on timing.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    dos::File f;
    EXPECT_EQ(dos::Open(f, "USERLIST.QLM", 337, dos::Access::kDenyWrite), dos::kAccessDenied);
    // The locking create has to get the lock before it empties the file; truncating at open would
    // destroy the contents another program is using.
    EXPECT_EQ(dos::Create(f, "USERLIST.QLM", 337, true), dos::kAccessDenied);
    EXPECT_EQ(Get("USERLIST.QLM"), "users"); // nothing truncated
    // The lock keeps writers that ask for it apart; a read-only open passes while it is held.
    EXPECT_EQ(dos::Open(f, "USERLIST.QLM", 337, dos::Access::kRead), dos::kOk);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    // Any byte will do: it just ends the child's read.
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    // The lock is certain to be gone once the child has ended, so the parent waits before trying
    // again.
    waitpid(child, &status, 0);
    EXPECT_EQ(dos::Open(f, "USERLIST.QLM", 337, dos::Access::kDenyWrite), dos::kOk);
    // A second open of this process conflicts too: the lock belongs to the open file.
    dos::File second;
    EXPECT_EQ(dos::Open(second, "USERLIST.QLM", 337, dos::Access::kDenyWrite), dos::kAccessDenied);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    // With the first File closed the locking create succeeds, and this time it does empty the
    // file.
    EXPECT_EQ(dos::Create(second, "USERLIST.QLM", 337, true), dos::kOk);
    EXPECT_EQ(dos::Close(second), dos::kOk);
    EXPECT_EQ(Get("USERLIST.QLM"), "");
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// The helper other tests use as the second process: it holds the same lock until it ends.
TEST_F(DosTest, HoldlockToolHoldsTheWriteLock) {
    // The build tree: QLM_BINARY_DIR, or two levels above this test binary.
    const char* bin = std::getenv("QLM_BINARY_DIR");
    // The fallback takes the path of the running test, drops the file name and goes up two
    // directories, the same place the variable would name.
    std::string tool =
        bin ? std::string(bin) + "/tools/holdlock"
            : (fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() /
               "tools/holdlock")
                  .string();
    // Checked first, so that a missing tool is reported as such and not as a failed lock.
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " is not built";
    Put("SList.qlm", "list");
    FILE* p = popen((tool + " " + root + "/slist.QLM 0.3").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[16] = {};
    // Reading the line waits until the tool reports the lock; trying before that could find the
    // file still free.
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);
    EXPECT_STREQ(line, "locked\n");
    dos::File f;
    EXPECT_EQ(dos::Create(f, "SLIST.QLM", 33, true), dos::kAccessDenied);
    // pclose waits for the tool to end, so the lock has been let go when the create is tried
    // again.
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dos::Create(f, "SLIST.QLM", 33, true), dos::kOk);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    // system returns a wait status with the exit code in its second byte, hence the shift. The
    // tool must end with code 2 for a file that does not exist.
    EXPECT_EQ(system((tool + " " + root + "/NONE.QLM 0 2>/dev/null").c_str()) >> 8, 2);
}

// The programs' lock is an open file description lock and a flock: a host that locks with
// flock or with a classic POSIX lock sees it, and is seen.
TEST_F(DosTest, WriteLockSeesAndIsSeenByEveryKind) {
    using testsupport::LockKind;
    Put("DIR.QLM", "entries");
    const std::string native = root + "/DIR.QLM";
    // Each kind is tried in both directions: first the other side holds the lock and the layer
    // must see it, then the layer holds it and the other side must be refused.
    for (LockKind kind : {LockKind::kPrograms, LockKind::kFlock, LockKind::kPosix}) {
        SCOPED_TRACE(testsupport::KindName(kind));
        {
            testsupport::HeldLock host;
            ASSERT_TRUE(host.Start(native, kind)) << "holdlock did not take the lock";
            dos::File f;
            EXPECT_EQ(dos::Open(f, "DIR.QLM", 133, dos::Access::kDenyWrite), dos::kAccessDenied);
            // A plain read-write open takes no lock and so succeeds beside the holder; Lock is the
            // separate step that fails.
            ASSERT_EQ(dos::Open(f, "DIR.QLM", 133), dos::kOk);
            EXPECT_EQ(dos::Lock(f), dos::kAccessDenied);
            host.Release();
            // The File whose Lock was refused is still open and can try again once the other side
            // has let go.
            EXPECT_EQ(dos::Lock(f), dos::kOk);
            EXPECT_EQ(dos::Close(f), dos::kOk);
        }
        dos::File held;
        ASSERT_EQ(dos::Open(held, "DIR.QLM", 133), dos::kOk);
        ASSERT_EQ(dos::Lock(held), dos::kOk);
        EXPECT_EQ(testsupport::TryLock(native, kind), dos::kAccessDenied);
        // Unlock must free the file while the descriptor stays open, so the second try succeeds
        // before Close is called.
        dos::Unlock(held);
        EXPECT_EQ(testsupport::TryLock(native, kind), 0);
        EXPECT_EQ(dos::Close(held), dos::kOk);
    }
    EXPECT_EQ(Get("DIR.QLM"), "entries");
}

// One open has one owner: a File is moved, never copied, so no descriptor is closed twice.
static_assert(!std::is_copy_constructible_v<dos::File> && !std::is_copy_assignable_v<dos::File>);
// Moves that cannot throw mean that handing over a descriptor is never broken off half way by an
// exception.
static_assert(std::is_nothrow_move_constructible_v<dos::File> &&
              std::is_nothrow_move_assignable_v<dos::File>);

// True while the descriptor is open in this process.
bool DescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// A File that goes out of scope closes its descriptor, and the lock it held goes with it: a
// second process then takes the lock, of the programs' kind or of either kind a host uses.
TEST_F(DosTest, FileOutOfScopeClosesAndLetsGoOfItsLock) {
    using testsupport::LockKind;
    Put("DIR.QLM", "entries");
    const std::string native = root + "/DIR.QLM";
    // The three ways a File can come to hold the lock. Each must let go in the same manner at the
    // end of the File, so each is tried against each kind of lock.
    enum class Taken { kDenyWriteOpen, kLockedCreate, kLockCall };
    for (Taken taken : {Taken::kDenyWriteOpen, Taken::kLockedCreate, Taken::kLockCall}) {
        for (LockKind kind : {LockKind::kPrograms, LockKind::kFlock, LockKind::kPosix}) {
            SCOPED_TRACE(std::string(testsupport::KindName(kind)) + " after lock way " +
                         std::to_string(int(taken)));
            // Kept outside the block so that the number is still known after the File is gone.
            int fd = -1;
            {
                dos::File f;
                if (taken == Taken::kDenyWriteOpen) {
                    ASSERT_EQ(dos::Open(f, "dir.qlm", 133, dos::Access::kDenyWrite), dos::kOk);
                } else if (taken == Taken::kLockedCreate) {
                    ASSERT_EQ(dos::Create(f, "DIR.QLM", 133, true), dos::kOk);
                } else {
                    ASSERT_EQ(dos::Open(f, "DIR.QLM", 133), dos::kOk);
                    ASSERT_EQ(dos::Lock(f), dos::kOk);
                }
                // The number and the lock are checked while the File lives; without that, the
                // checks after the block would pass even if nothing had ever been open or locked.
                fd = f.fd;
                ASSERT_TRUE(DescriptorOpen(fd));
                ASSERT_EQ(testsupport::TryLock(native, kind), dos::kAccessDenied);
            }
            // Nothing opens a descriptor between the end of the block and this line, so the number
            // cannot have been given out again.
            EXPECT_FALSE(DescriptorOpen(fd));
            testsupport::HeldLock host;
            EXPECT_TRUE(host.Start(native, kind)) << "the lock outlived its File";
        }
    }
}

// A move hands over the open, its lock and its name and leaves the source closed; the source's
// end then closes nothing.
TEST_F(DosTest, MovedFromFileIsClosedAndTheMovedToOneWorks) {
    Put("USERLIST.QLM", "0123456789");
    const std::string native = root + "/USERLIST.QLM";
    // Outlives the block below, in which the other two Files end, so that their destructors run
    // while this one holds the descriptor.
    dos::File target;
    int fd = -1;
    {
        dos::File source;
        // Ten bytes in records of five make two records, which later shows that the record size
        // moved along with the descriptor.
        ASSERT_EQ(dos::Open(source, "userlist.qlm", 5, dos::Access::kDenyWrite), dos::kOk);
        fd = source.fd;
        dos::File moved(std::move(source));
        EXPECT_FALSE(dos::IsOpen(source));
        // -1 marks a File as closed, so its destructor has no descriptor to close.
        EXPECT_EQ(source.fd, -1);
        EXPECT_EQ(dos::Close(source), dos::kNotOpen);
        char buffer[5] = {};
        EXPECT_EQ(dos::Read(source, buffer), dos::kNotOpen);
        target = std::move(moved); // into a closed File
        EXPECT_FALSE(dos::IsOpen(moved));
    }
    ASSERT_TRUE(DescriptorOpen(fd)); // the ends of source and moved closed nothing
    EXPECT_EQ(target.fd, fd);
    // The name is kept as it was given to Open, not in the spelling found on disk.
    EXPECT_EQ(target.name, "userlist.qlm");
    EXPECT_EQ(target.access, dos::Access::kDenyWrite);
    EXPECT_EQ(target.recordSize, 5u);
    // One byte more than a record, zeroed, so that the text read is a terminated string.
    char buffer[6] = {};
    // Record 1 at size 5 begins at byte 5, so the read gives "56789". Writing record 0 then leaves
    // "abcde56789".
    ASSERT_EQ(dos::Seek(target, 1), dos::kOk);
    ASSERT_EQ(dos::Read(target, buffer), dos::kOk);
    EXPECT_STREQ(buffer, "56789");
    ASSERT_EQ(dos::Seek(target, 0), dos::kOk);
    ASSERT_EQ(dos::Write(target, "abcde"), dos::kOk);
    // Two Files that once held this open have ended by now; the lock must still be in force.
    EXPECT_EQ(testsupport::TryLock(native, testsupport::LockKind::kPrograms), dos::kAccessDenied);
    EXPECT_EQ(dos::Close(target), dos::kOk);
    EXPECT_FALSE(DescriptorOpen(fd));
    EXPECT_EQ(testsupport::TryLock(native, testsupport::LockKind::kPrograms), 0);
    EXPECT_EQ(Get("USERLIST.QLM"), "abcde56789");
}

// Assigning over an open File closes its descriptor first, and its lock goes with it.
TEST_F(DosTest, FileAssignedOverAnOpenOneClosesTheOld) {
    Put("SList.qlm", "old list");
    Put("DIR.QLM", "entries");
    // This local "other" hides the fixture's path of the same name within the test.
    dos::File f, other;
    ASSERT_EQ(dos::Open(f, "SLIST.QLM", 1, dos::Access::kDenyWrite), dos::kOk);
    ASSERT_EQ(dos::Open(other, "DIR.QLM", 1, dos::Access::kRead), dos::kOk);
    // Noted before the assignment, which takes the number out of each of the two Files.
    const int oldFd = f.fd, otherFd = other.fd;
    // Shows that the lock was really held, so that finding it free after the assignment means
    // something.
    ASSERT_EQ(testsupport::TryLock(root + "/SList.qlm", testsupport::LockKind::kFlock),
              dos::kAccessDenied);
    f = std::move(other);
    EXPECT_FALSE(DescriptorOpen(oldFd));
    // Tried by both kinds a host may use, since the layer's lock is made up of two and each has to
    // go.
    EXPECT_EQ(testsupport::TryLock(root + "/SList.qlm", testsupport::LockKind::kFlock), 0);
    EXPECT_EQ(testsupport::TryLock(root + "/SList.qlm", testsupport::LockKind::kPosix), 0);
    EXPECT_EQ(f.fd, otherFd);
    EXPECT_EQ(f.name, "DIR.QLM");
    char buffer[8] = {};
    // Reading all seven bytes proves that the descriptor taken over works and still stands at the
    // start of its file.
    ASSERT_EQ(dos::Read(f, buffer, 7), dos::kOk);
    EXPECT_STREQ(buffer, "entries");
    EXPECT_EQ(Get("SList.qlm"), "old list");
}

// Close leaves nothing for the end of the File: a descriptor the number is given to next stays
// open.
TEST_F(DosTest, ClosedFileClosesNothingAtItsEnd) {
    Put("DIR.QLM", "entries");
    int reused = -1;
    {
        dos::File f;
        ASSERT_EQ(dos::Open(f, "DIR.QLM", 133), dos::kOk);
        const int fd = f.fd;
        ASSERT_EQ(dos::Close(f), dos::kOk);
        // A new open gets the lowest free number, so it takes the one just closed. A File that
        // closed its old number again at its end would then close this unrelated descriptor.
        reused = ::open((root + "/DIR.QLM").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(reused, fd); // the lowest free number
    }
    EXPECT_TRUE(DescriptorOpen(reused));
    ::close(reused);
}

// The safe way to swap in a new file: the backup is made while the old file stays in place, then
// one step puts the new one over it. At no point between the two calls is the name "DIR.QLM"
// missing.
TEST_F(DosTest, BackupFirstThenOneStepReplace) {
    Put("DIR.QLM", "old directory");
    Put("dir.bak", "older backup");
    Put("DIR.TMP", "new directory");
    ASSERT_EQ(dos::KeepBackup("DIR.QLM", "DIR.BAK"), dos::kOk);
    EXPECT_EQ(Get("DIR.QLM"), "old directory"); // untouched: still the whole old file
    EXPECT_EQ(Get("DIR.BAK"), "old directory"); // a new name, upper-cased as DOS makes it
    EXPECT_FALSE(fs::exists(root + "/dir.bak"));
    EXPECT_EQ(dos::Rename("DIR.TMP", "DIR.QLM"), dos::kAccessDenied); // DOS rename never replaces
    // Replace is the call that may overwrite. The work name disappears with it, which the list of
    // names below confirms.
    ASSERT_EQ(dos::Replace("DIR.TMP", "dir.qlm"), dos::kOk);
    EXPECT_EQ(Get("DIR.QLM"), "new directory");
    EXPECT_EQ(Get("DIR.BAK"), "old directory");
    EXPECT_EQ(Names(), (std::vector<std::string>{"DIR.BAK", "DIR.QLM"}));
    // A backup that cannot be made (a directory in its place) leaves the file alone.
    fs::remove(root + "/DIR.BAK");
    fs::create_directory(root + "/DIR.BAK");
    // The exact code is left open; what matters is the failure and the untouched file checked
    // next.
    EXPECT_NE(dos::KeepBackup("DIR.QLM", "DIR.BAK"), dos::kOk);
    EXPECT_EQ(Get("DIR.QLM"), "new directory");
    // Replace overwrites files but not a directory, and a missing source is reported before any
    // harm to the target.
    EXPECT_EQ(dos::Replace("DIR.QLM", "DIR.BAK"), dos::kAccessDenied);
    EXPECT_EQ(dos::Replace("NONE.TMP", "DIR.QLM"), dos::kFileNotFound);
}

// Between taking the old list away and renaming the work file, an interruption leaves no list but
// a work file and a backup. Restorable recognises just that state: list missing, backup present,
// work file a whole number of records.
TEST_F(DosTest, RestorableNeedsMissingFileWholeWorkFileAndBackup) {
    // With 76-byte records, 152 bytes are two whole ones and 150 are one and a torn 74-byte rest.
    // Zero bytes are zero records, which is whole too, and differs from having no work file.
    struct Case {
        const char* why;
        bool list, work, backup;
        size_t workBytes;
        bool restorable;
    } cases[] = {
        {"cut short between the renames", false, true, true, 152, true},
        {"an empty new list is whole too", false, true, true, 0, true},
        {"the list is there", true, true, true, 152, false},
        {"a torn work file", false, true, true, 150, false},
        {"no backup", false, true, false, 152, false},
        {"no work file", false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from an empty root, or files of the case before would decide the
        // result. The path stays the same, so the drive table remains valid.
        fs::remove_all(root);
        fs::create_directories(root);
        if (c.list) Put("FILEAREA.QLM", std::string(76, 'l'));
        if (c.work) Put("TEMPAREA.QLM", std::string(c.workBytes, 'w'));
        // Three records of 76 bytes, under a lower-case name that is asked for in upper case
        // below.
        if (c.backup) Put("filearea.bak", std::string(228, 'b'));
        EXPECT_EQ(dos::Restorable("FILEAREA.QLM", "TEMPAREA.QLM", "FILEAREA.BAK", 76),
                  c.restorable);
    }
}

// A work file that cannot be written whole goes, and the file it would have replaced stays.
TEST_F(DosTest, WorkFileOnAFullDiskLeavesTheOldFile) {
    Put("CATALOG.NEW", "the old catalog");
    const std::string text(5000, 'x');
    {
        // The limit lies between nothing and the 5000 bytes to be written, so the work file can be
        // created but not completed.
        testsupport::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Ok());
        dos::WorkFile w;
        ASSERT_EQ(dos::CreateWorkFile(w, "Catalog.new", "CATALOG.$$$", 1), dos::kOk);
        EXPECT_EQ(dos::WriteWork(w, text.data(), uint32_t(text.size())), dos::kWriteFailed);
        // A failure sticks: even one more byte is refused, and the commit then returns the write
        // error instead of renaming. A caller may therefore write on without checking and rely on
        // the commit.
        EXPECT_EQ(dos::WriteWork(w, "y", 1), dos::kWriteFailed);
        EXPECT_EQ(dos::CommitWorkFile(w), dos::kWriteFailed);
    }
    EXPECT_EQ(Get("CATALOG.NEW"), "the old catalog");
    // The failed commit also removes the work file, so no "CATALOG.$$$" is left lying about.
    EXPECT_EQ(Names(), (std::vector<std::string>{"CATALOG.NEW"}));

    // A real disk with no room left, where the root may mount one.
    testsupport::TinyDisk disk;
    // Skipping ends the test here as skipped, not failed; the part with the size limit has already
    // run.
    if (!disk.Mount(root + "/tiny", 64)) GTEST_SKIP() << "no tmpfs here (not root)";
    Put("tiny/CATALOG.NEW", "the old catalog");
    // The space is used up before the work file is made. The file it leaves, "FILLER.BIN",
    // therefore appears in the expected names.
    disk.Fill();
    dos::WorkFile w;
    ASSERT_EQ(dos::CreateWorkFile(w, "TINY\\Catalog.new", "TINY\\CATALOG.$$$", 1), dos::kOk);
    (void)dos::WriteWork(w, text.data(), uint32_t(text.size()));
    // Whatever the write above returned, the commit must report the failure and leave the old file
    // alone.
    EXPECT_EQ(dos::CommitWorkFile(w), dos::kWriteFailed);
    EXPECT_EQ(Get("tiny/CATALOG.NEW"), "the old catalog");
    EXPECT_EQ(Names("tiny"), (std::vector<std::string>{"CATALOG.NEW", "FILLER.BIN"}));
}

// Data goes to a work file beside the target, and the target changes at the commit alone. A reader
// thus sees the old contents or the new ones, never a part.
TEST_F(DosTest, WorkFileReplacesTheTargetOnlyWhenWhole) {
    Put("Catalog.new", "old");
    dos::WorkFile w;
    ASSERT_EQ(dos::CreateWorkFile(w, "CATALOG.NEW", "CATALOG.$$$", 1), dos::kOk);
    ASSERT_EQ(dos::WriteWork(w, "new text", 8), dos::kOk);
    // The write has succeeded, yet the target still has its old contents, as the commit has not
    // been made.
    EXPECT_EQ(Get("Catalog.new"), "old");
    // The optional name asks for the old contents to be kept as a backup before the replacement.
    ASSERT_EQ(dos::CommitWorkFile(w, "CATALOG.BAK"), dos::kOk);
    EXPECT_EQ(Get("Catalog.new"), "new text");
    EXPECT_EQ(Get("CATALOG.BAK"), "old");
    // The target keeps its host spelling "Catalog.new" although it was named in upper case and
    // replaced by another file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"CATALOG.BAK", "Catalog.new"}));
    // A read-only file is not replaced, as a create over it would fail.
    fs::permissions(root + "/Catalog.new", fs::perms::owner_read);
    dos::WorkFile r;
    // Refused when the work file is made, before any data is written. A later commit returns the
    // same code, so a caller that checks the commit alone still learns of it.
    EXPECT_EQ(dos::CreateWorkFile(r, "CATALOG.NEW", "CATALOG.$$$", 1), dos::kAccessDenied);
    EXPECT_EQ(dos::CommitWorkFile(r), dos::kAccessDenied);
    EXPECT_EQ(Get("Catalog.new"), "new text");
    EXPECT_FALSE(fs::exists(root + "/CATALOG.$$$"));
}

// Drives are numbered as in DOS: 0 is the current drive, 1 is A:, 3 is C: and 26 is Z:, so 27 lies
// beyond the last letter.
TEST_F(DosTest, DrivesFreeSpaceAndNumbers) {
    EXPECT_TRUE(dos::DriveExists(0));
    EXPECT_TRUE(dos::DriveExists(3));
    EXPECT_TRUE(dos::DriveExists(4));
    EXPECT_FALSE(dos::DriveExists(5));
    EXPECT_FALSE(dos::DriveExists(27));
    EXPECT_GT(dos::DiskFree(0), 0);
    EXPECT_GE(dos::DiskSize(3), dos::DiskFree(3));
    // -1 means no such drive, which keeps it apart from 0, a full disk.
    EXPECT_EQ(dos::DiskFree(1), -1);
    EXPECT_EQ(dos::DiskSize(26), -1);
    // DriveOf goes by the letter alone, so "A:" gives 1 though the table has no such drive.
    // Without a letter the answer is the current drive, 3.
    struct Case {
        const char* path;
        int drive;
    } cases[] = {{"FILEAREA.QLM", 3}, {"\\FILES", 3}, {"d:\\x", 4}, {"A:", 1}, {"Z:\\A", 26}};
    for (const auto& c : cases) EXPECT_EQ(dos::DriveOf(c.path), c.drive) << c.path;

    dos::File f;
    // The table names this drive "d", so the create shows that the letters of the table are
    // matched without regard to case too.
    ASSERT_EQ(dos::Create(f, "D:\\ON_D.DAT", 1), dos::kOk);
    EXPECT_EQ(dos::Close(f), dos::kOk);
    EXPECT_TRUE(fs::exists(other + "/ON_D.DAT"));
}

// With no table there is one drive, C:, and it stands for the working directory; D: from the
// fixture's table must be gone.
TEST_F(DosTest, UnsetTableMakesTheWorkingDirectoryDriveC) {
    unsetenv("QLM_DRIVES");
    dos::ReloadDrives();
    // Given no buffer, getcwd allocates one here, which is why it is freed at the end, after the
    // last use.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(root.c_str()), 0);
    Put("here.dat", "x");
    EXPECT_TRUE(dos::Exists("C:\\HERE.DAT"));
    EXPECT_FALSE(dos::DriveExists(4));
    dos::File f;
    EXPECT_EQ(dos::Open(f, "D:\\HERE.DAT", 1), dos::kPathNotFound);
    EXPECT_EQ(chdir(old), 0);
    free(old);
}

// A drive may be named while its directory is absent. The letter still exists, but each use of a
// path on it gives path not found, and nothing is created in its place.
TEST_F(DosTest, DriveWithoutItsDirectoryHasNoPaths) {
    setenv("QLM_DRIVES", ("C=" + root + ",E=" + root + "/unmounted").c_str(), 1);
    // The line this returns is not looked at here; the concern is how the calls behave afterwards.
    dos::ReloadDrives();
    dos::File f;
    EXPECT_TRUE(dos::DriveExists(5));
    EXPECT_EQ(dos::Open(f, "E:\\A.DAT", 1), dos::kPathNotFound);
    EXPECT_EQ(dos::Create(f, "E:\\A.DAT", 1), dos::kPathNotFound);
    EXPECT_EQ(dos::MakeDir("E:\\SUB"), dos::kPathNotFound);
    // The letter is known but has no space to report, so the answer is the same -1 as for an
    // unknown drive.
    EXPECT_EQ(dos::DiskFree(5), -1);
    EXPECT_FALSE(dos::DirectoryExists("E:\\"));
}

// A Linux path is taken as it stands, wherever the drives are: its own spelling only, no 8.3
// cut, a "\\" in it a character of the name; links among its directories lead where they point.
// Below it, names are matched and made as on a drive, and nothing is written through a link.
TEST_F(DosTest, LinuxPathsAreUsedAsTheyStand) {
    const std::string outside = host.Root().string() + "/outside"; // on no drive
    // One name has a space and the other a backslash, two characters that a DOS name could not
    // carry.
    fs::create_directories(outside + "/Real Dir/we\\ird");
    fs::create_directory_symlink(outside + "/Real Dir", outside + "/via");
    std::ofstream(outside + "/Real Dir/long-archive-name.arc", std::ios::binary) << "arc";
    std::ofstream(outside + "/Real Dir/Member.Txt", std::ios::binary) << "old";
    std::ofstream(outside + "/target.txt", std::ios::binary) << "target";
    fs::create_symlink(outside + "/target.txt", outside + "/Real Dir/LINK.TXT");

    // Returns the bare code. A File that did open is closed when it goes out of scope on return.
    auto opens = [](const std::string& linuxPath) {
        dos::File f;
        return dos::Open(f, dos::LinuxPathName(linuxPath), 1, dos::Access::kRead);
    };
    EXPECT_EQ(opens(outside + "/Real Dir/long-archive-name.arc"), dos::kOk);
    EXPECT_EQ(opens(outside + "/via/long-archive-name.arc"), dos::kOk);
    // Another case, or the 8.3 name DOS would make of it, is no other name for it.
    EXPECT_EQ(opens(outside + "/Real Dir/LONG-ARCHIVE-NAME.ARC"), dos::kFileNotFound);
    // "long-arc" is the first eight characters of the real name. On a drive this cut is how a long
    // name is matched; for a Linux path it must not be.
    EXPECT_EQ(opens(outside + "/Real Dir/long-arc.arc"), dos::kFileNotFound);
    // The directory part is taken literally as well, and a miss there is path not found.
    EXPECT_EQ(opens(outside + "/REAL DIR/long-archive-name.arc"), dos::kPathNotFound);
    // Relative to the working directory, not to the home or a drive.
    const fs::path old = fs::current_path();
    fs::current_path(outside);
    EXPECT_EQ(opens("via/long-archive-name.arc"), dos::kOk);
    EXPECT_EQ(opens("./Real Dir/Member.Txt"), dos::kOk);
    // The same identity test as for DOS names, here with a trailing slash.
    EXPECT_TRUE(dos::IsHomeDirectory(dos::LinuxPathName("./")));
    fs::current_path(old);

    // The result can serve as the front part of a longer name: what follows a backslash after it
    // is treated as a DOS name in that directory.
    const std::string dir = dos::LinuxPathName(outside + "/via");
    EXPECT_TRUE(dos::DirectoryExists(dir));
    EXPECT_TRUE(dos::DirectoryExists(dos::LinuxPathName(outside + "/Real Dir/we\\ird")));
    // If the backslash were read as a separator, "we" would have to be a directory. It is not one.
    EXPECT_FALSE(dos::DirectoryExists(dos::LinuxPathName(outside + "/Real Dir/we")));
    EXPECT_FALSE(dos::DirectoryExists(dos::LinuxPathName(outside + "/none")));
    // Below it: an existing file in another case is that file, a new one gets upper case.
    EXPECT_TRUE(
        dos::SameFile(dir + "\\MEMBER.TXT", dos::LinuxPathName(outside + "/Real Dir/Member.Txt")));
    dos::File f;
    // Reuses "Member.Txt" in its own spelling, while the new "fresh.txt" further on is made
    // upper-case, as on a drive.
    ASSERT_EQ(dos::Create(f, dir + "\\member.txt", 1), dos::kOk);
    ASSERT_EQ(dos::Write(f, "new", 3), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    ASSERT_EQ(dos::Create(f, dir + "\\fresh.txt", 1), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    EXPECT_EQ(testsupport::ReadFile(outside + "/Real Dir/Member.Txt"), "new");
    EXPECT_TRUE(fs::is_regular_file(outside + "/Real Dir/FRESH.TXT"));
    // The link at a file's own name is never written through.
    EXPECT_TRUE(dos::IsOtherThanFile(dir + "\\link.txt"));
    EXPECT_EQ(dos::Create(f, dir + "\\LINK.TXT", 1), dos::kAccessDenied);
    EXPECT_EQ(testsupport::ReadFile(outside + "/target.txt"), "target");
    EXPECT_EQ(dos::Create(f, dos::LinuxPathName(outside + "/none") + "\\X.TXT", 1),
              dos::kPathNotFound);

    // A search in it sees the 8.3 names, upper-cased, as in a DOS directory.
    for (const std::string& mask : {dir + "*.TXT", dir + "\\*.txt"}) {
        // The mask is tried with and without a separator after the directory; both forms must
        // search inside it. The link "LINK.TXT" fits the mask but is left out, as in any search.
        std::vector<std::string> found;
        dos::SearchRec rec;
        for (int rc = dos::FindFirst(mask, dos::kAnyFile, rec); rc == dos::kOk;
             rc = dos::FindNext(rec))
            found.push_back(rec.name);
        EXPECT_EQ(found, (std::vector<std::string>{"FRESH.TXT", "MEMBER.TXT"})) << mask.substr(1);
    }

    // Messages show the Linux path, with the name below it joined by "/".
    EXPECT_EQ(dos::NameText(dir + "\\LINK.TXT"), outside + "/via/LINK.TXT");
    // The slash already at the end of "out/" is not doubled.
    EXPECT_EQ(dos::NameText(dos::LinuxPathName("out/") + "\\A.TXT"), "out/A.TXT");
    EXPECT_EQ(dos::FullName(dir), outside + "/via");
    // An ordinary DOS name passes through unchanged.
    EXPECT_EQ(dos::NameText("C:\\QLM\\A.TXT"), "C:\\QLM\\A.TXT");
}

// Only a working directory on no drive leaves a table the archive commands may still use.
TEST_F(DosTest, HomeOnNoDriveIsToldApartFromAMalformedTable) {
    const fs::path old = fs::current_path();
    // The parent of both drive directories: it holds them but lies in neither.
    fs::current_path(host.Root());
    // Homeless is true just for the first table, which is well-formed but does not cover the
    // working directory. The next two are malformed, and the last one covers it.
    struct Case {
        std::string drives;
        bool homeless;
    } cases[] = {
        {"C=" + root, true},
        {"C=" + root + ",C=" + other, false},
        {"C" + root, false},
        {"C=" + host.Root().string(), false},
    };
    for (const Case& c : cases) {
        setenv("QLM_DRIVES", c.drives.c_str(), 1);
        const std::string said = dos::ReloadDrives();
        EXPECT_EQ(dos::HomeOnNoDrive(), c.homeless) << c.drives << ": " << said;
        // A message comes back both for a malformed table and for a missing home, so the text
        // being empty or not cannot tell the two apart; HomeOnNoDrive can.
        EXPECT_EQ(said.empty(), c.drives == "C=" + host.Root().string()) << c.drives;
    }
    unsetenv("QLM_DRIVES");
    EXPECT_EQ(dos::ReloadDrives(), "");
    // Without a table the working directory is itself a drive, so it cannot lie outside.
    EXPECT_FALSE(dos::HomeOnNoDrive());
    fs::current_path(old);
}

// A valid name has one to eight characters, then optionally a dot with one to three more. "A."
// fails because a dot needs an extension after it, and "$" is allowed while spaces, tabs,
// wildcards and separators are not. No drives are needed, so this runs without the fixture.
TEST(DosNames, Valid83) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"A", true},          {"FILEAREA.QLM", true}, {"a.b", true},
        {"SOWRK.$$$", true},  {"12345678.123", true}, {"", false},
        {"123456789", false}, {"A.1234", false},      {"A.", false},
        {".A", false},        {"A.B.C", false},       {"A B", false},
        {"A*.B", false},      {"A?", false},          {"A+B", false},
        {"A,B", false},       {"A;B", false},         {"A=B", false},
        {"A[B]", false},      {"A\\B", false},        {"A/B", false},
        {"A:B", false},       {"A\"B", false},        {"A<B", false},
        {"A>B", false},       {"A|B", false},         {"A\tB", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::IsValid83(c.name), c.valid) << '"' << c.name << '"';
}

} // namespace

// A host laid out as real ones are: C: a drive root, the home in C:\QLM, a CD-ROM on D:. The
// working directory is the home; every relative name starts there.
class HomeBelowDriveRoot : public DosTest {
protected:
    // The base must run first to supply the root. The working directory is then moved before the
    // second reload, since that is when the layer works out the current drive and directory.
    void SetUp() override {
        DosTest::SetUp();
        fs::create_directories(root + "/QLM/FILES");
        fs::create_directories(root + "/SYSOP");
        old = fs::current_path();
        fs::current_path(root + "/QLM");
        // An empty string means that the table is good and covers the working directory; without
        // that the tests of this fixture would mean nothing.
        ASSERT_EQ(dos::ReloadDrives(), "");
    }
    // The reverse order of SetUp: the process has to leave the home before the base removes the
    // directories around it.
    void TearDown() override {
        fs::current_path(old);
        DosTest::TearDown();
    }
    fs::path old;
};

TEST_F(HomeBelowDriveRoot, FailuresNameTheFullPathAndTheCodesMeaning) {
    // The full name is built from text: none of these files exist, and "SList.qlm" keeps its
    // spelling. "C:SList.qlm" without a backslash starts at the current directory, while
    // "D:CD.TXT" starts at the root, as D: is not the current drive.
    struct Case {
        const char* name;
        const char* full;
    } cases[] = {
        {"FILEAREA.QLM", "C:\\QLM\\FILEAREA.QLM"},
        {"FILES\\UPLOADS\\DIR.QLM", "C:\\QLM\\FILES\\UPLOADS\\DIR.QLM"},
        {"\\SYSOP\\NOTES.TXT", "C:\\SYSOP\\NOTES.TXT"},
        {"C:\\QLM\\USERLIST.QLM", "C:\\QLM\\USERLIST.QLM"},
        {"C:SList.qlm", "C:\\QLM\\SList.qlm"},
        {"D:CD.TXT", "D:\\CD.TXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::FullName(c.name), c.full) << c.name;
    // Code 0 makes an empty Failure that tests as false, so a caller can pass on any result
    // without checking it first.
    EXPECT_FALSE(dos::FailureOf(0, "reading", "FILEAREA.QLM"));
    dos::Failure f = dos::FailureOf(5, "writing", "FILEAREA.QLM");
    ASSERT_TRUE(f);
    // The relative name is given in full, so the message says which of several like-named files
    // was meant.
    EXPECT_EQ(dos::Describe(f), "writing C:\\QLM\\FILEAREA.QLM (5, access denied)");
    EXPECT_EQ(dos::CodeText(101), "101, disk full");
    EXPECT_EQ(dos::CodeText(2), "2, file not found");
    // A code without a text of its own still shows its number.
    EXPECT_EQ(dos::CodeText(77), "77, error");
}

TEST_F(HomeBelowDriveRoot, RelativeNamesResolveFromTheHome) {
    EXPECT_EQ(dos::CurrentDrive(), 3);
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\QLM");
    Put("QLM/FILEAREA.QLM", "list");
    // Without this file a name that wrongly started at the drive's root would merely be missing.
    // With it the mistake would open the wrong file, and the contents checked below reveal that.
    Put("FILEAREA.QLM", "a decoy at the root of C:");
    Put("SYSOP/NOTES.TXT", "n");
    Put("UP.DAT", "u");
    std::ofstream(other + "/CD.TXT") << "cd";
    // The pairs to compare are "C:FILEAREA.QLM", which starts at the home, and "C:\FILEAREA.QLM",
    // which starts at the root and leads to the decoy.
    struct Case {
        const char* name;
        std::string native; // where the name must lead
    } cases[] = {
        {"FILEAREA.QLM", root + "/QLM/FILEAREA.QLM"},
        {"filearea.qlm", root + "/QLM/FILEAREA.QLM"},
        {"C:FILEAREA.QLM", root + "/QLM/FILEAREA.QLM"},
        {"C:\\QLM\\FILEAREA.QLM", root + "/QLM/FILEAREA.QLM"},
        {"\\FILEAREA.QLM", root + "/FILEAREA.QLM"},
        {"C:\\FILEAREA.QLM", root + "/FILEAREA.QLM"},
        {"FILES", root + "/QLM/FILES"},
        {"\\SYSOP\\NOTES.TXT", root + "/SYSOP/NOTES.TXT"},
        {"..\\UP.DAT", root + "/UP.DAT"},
        {"..\\..\\..\\UP.DAT", root + "/UP.DAT"}, // never above the drive's root
        {"D:CD.TXT", other + "/CD.TXT"},          // another drive starts at its root
        {"D:\\CD.TXT", other + "/CD.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::NativePath(c.name), c.native) << c.name;

    dos::File f;
    ASSERT_EQ(dos::Open(f, "FILEAREA.QLM", 1, dos::Access::kRead), dos::kOk);
    char first = 0;
    ASSERT_EQ(dos::Read(f, &first), dos::kOk);
    // "l" is from "list", the file in the home; the decoy starts with "a".
    EXPECT_EQ(first, 'l');
    ASSERT_EQ(dos::Close(f), dos::kOk);
    ASSERT_EQ(dos::Create(f, "Catalog.new", 1), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    EXPECT_TRUE(fs::exists(root + "/QLM/CATALOG.NEW"));
    EXPECT_FALSE(fs::exists(root + "/CATALOG.NEW"));
    ASSERT_EQ(dos::MakeDir("NEWAREA"), dos::kOk);
    EXPECT_TRUE(fs::is_directory(root + "/QLM/NEWAREA"));
    // Both names are relative, so source and target each have to be resolved from the home.
    ASSERT_EQ(dos::Rename("Catalog.new", "NEWAREA\\CAT.OLD"), dos::kOk);
    EXPECT_TRUE(fs::exists(root + "/QLM/NEWAREA/CAT.OLD"));
    EXPECT_EQ(dos::DriveOf("FILEAREA.QLM"), 3);
    EXPECT_EQ(dos::DiskSize(0), dos::DiskSize(3));

    // A search without a directory looks in the home.
    std::vector<std::string> found;
    dos::SearchRec rec;
    for (int rc = dos::FindFirst("*.*", dos::kAnyFile, rec); rc == dos::kOk;
         rc = dos::FindNext(rec))
        found.push_back(rec.name);
    // "CATALOG.NEW" was moved into "NEWAREA" and is no longer listed. "SYSOP" and "UP.DAT" at the
    // root of C: are absent, which shows that the search stayed in the home.
    EXPECT_EQ(found, (std::vector<std::string>{"FILEAREA.QLM", "FILES", "NEWAREA"}));
}

TEST_F(HomeBelowDriveRoot, CurrentDriveIsTheOneHoldingTheWorkingDirectory) {
    fs::create_directories(root + "/QLM/CD/SUB");
    fs::create_directory_symlink(root, other + "/LINK");
    // The directory is null for the drive on "/", because its DOS form would depend on where the
    // scratch directory happens to lie. With E: inside C:, the path ".../QLM/CD/SUB" belongs to E:
    // as "E:\SUB", not to C:.
    struct Case {
        std::string drives, cwd;
        int drive;
        const char* dir;
    } cases[] = {
        // Symbolic links are resolved on both sides.
        {"C=" + other + "/LINK", root + "/QLM", 3, "C:\\QLM"},
        {"C=" + root, other + "/LINK/QLM", 3, "C:\\QLM"},
        // Nested drives: the deepest one holds it.
        {"C=" + root + ",E=" + root + "/QLM/CD", root + "/QLM/CD/SUB", 5, "E:\\SUB"},
        {"C=" + root + "/", root, 3, "C:\\"},
        {"D=" + other, other, 4, "D:\\"},
        {"C=/", root + "/QLM", 3, nullptr},
    };
    // Each round changes the variable and the directory first and reloads last, as the reload
    // looks at both.
    for (const Case& c : cases) {
        setenv("QLM_DRIVES", c.drives.c_str(), 1);
        fs::current_path(c.cwd);
        EXPECT_EQ(dos::ReloadDrives(), "") << c.drives << " in " << c.cwd;
        EXPECT_EQ(dos::CurrentDrive(), c.drive) << c.drives << " in " << c.cwd;
        if (c.dir) {
            EXPECT_EQ(dos::CurrentDirectory(), c.dir) << c.drives << " in " << c.cwd;
        }
    }
    // Only the drives named exist.
    setenv("QLM_DRIVES", ("D=" + other).c_str(), 1);
    fs::current_path(other);
    ASSERT_EQ(dos::ReloadDrives(), "");
    // C: is not assumed when the table leaves it out; the current drive, asked for as 0, is then
    // D:.
    EXPECT_FALSE(dos::DriveExists(3));
    EXPECT_TRUE(dos::DriveExists(0));
    EXPECT_EQ(dos::NativePath("X.DAT"), other + "/X.DAT");
}

// Each error has to fit on one line that a program can print as it stands, naming the variable and
// the entry at fault.
TEST_F(HomeBelowDriveRoot, MalformedTableOrHomeOnNoDriveIsOneLine) {
    const std::string missing = root + "/nothing";
    Put("plain.dat", "x");
    struct Case {
        std::string drives;
        std::string said; // the line names QLM_DRIVES and the bad entry, and says what is wrong
    } cases[] = {
        {"C" + root, "QLM_DRIVES entry \"C" + root + "\": no \"=\""},
        {"C=" + root + ",1=" + other, "QLM_DRIVES entry \"1=" + other + "\": \"1\" is not a drive"},
        {"CD=" + root, "QLM_DRIVES entry \"CD=" + root + "\": \"CD\" is not a drive letter A-Z"},
        {"C=" + root + ",c=" + other,
         "QLM_DRIVES entry \"c=" + other + "\": drive C: is named twice"},
        {"C=" + root + ",D=", "QLM_DRIVES entry \"D=\": the directory is empty"},
        {"C=" + root + ",D=cdrom",
         "QLM_DRIVES entry \"D=cdrom\": the directory cdrom is not an absolute"},
        {"C=" + root + ",D=" + missing,
         "QLM_DRIVES entry \"D=" + missing + "\": the directory " + missing + " does not exist"},
        {"C=" + root + ",D=" + root + "/plain.dat", "QLM_DRIVES entry \"D=" + root +
                                                        "/plain.dat\": " + root +
                                                        "/plain.dat is not a directory"},
        {"C=" + root + ",,D=" + other, "QLM_DRIVES has an empty entry"},
        {"D=" + other, "QLM_DRIVES \"D=" + other + "\": the working directory " +
                           fs::canonical(root + "/QLM").string() + " lies on none of its drives"},
    };
    for (const Case& c : cases) {
        setenv("QLM_DRIVES", c.drives.c_str(), 1);
        const std::string said = dos::ReloadDrives();
        // Position 0 means that the message starts with the expected text. What follows it is left
        // open, so the wording of the tail may change.
        EXPECT_EQ(said.find(c.said), 0u) << c.drives << "\n" << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        // The result of the last reload is also kept, for a caller that did not make the call
        // itself.
        EXPECT_EQ(dos::DriveTableError(), said);
    }
    for (const char* good : {"", " "}) { // set but empty is as unset
        setenv("QLM_DRIVES", good, 1);
        EXPECT_EQ(dos::ReloadDrives(), "") << "'" << good << "'";
        // With no table the native path stays relative to the working directory instead of getting
        // a directory in front.
        EXPECT_EQ(dos::NativePath("A.DAT"), "A.DAT");
    }
    // Blanks around the letter and the directory are dropped, and so is the slash at the end;
    // otherwise the last check would get "//A".
    setenv("QLM_DRIVES", (" C = " + root + " , d=" + other + "/ ").c_str(), 1);
    EXPECT_EQ(dos::ReloadDrives(), "");
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\QLM");
    EXPECT_EQ(dos::NativePath("D:\\A"), other + "/A");
}
