/*
 * Tests the pop-up list that lets a user choose a file not yet listed in an area. Each fixture
 * test gets a scratch drive with an empty directory AREA, creates files there, and either calls
 * CollectNewFiles directly or feeds keys to PickFile. To look at the open box, RunUntilKeysEnd
 * lets the keys run out so that the exception leaves it on the screen; tests of the returned name
 * end with a closing key instead. A background of dots shows where the box stops.
 */
#include "screen/file_picker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"

namespace {

namespace fs = std::filesystem;

using testsupport::KeysUsedUp;

std::string Ext(uint8_t scan) { return std::string{'\0', char(scan)}; }

const std::string kMask = "C:\\AREA\\*.*";

// The number is padded to three digits so that name order equals number order, with F002 before
// F010.
std::string Name(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "F%03d.TXT", i);
    return b;
}

// A copy of the video memory, characters and attributes together, for comparing the screen before
// and after a call.
std::vector<uint8_t> Cells() {
    return std::vector<uint8_t>(platform::Video(), platform::Video() + platform::kVideoBytes);
}

// A host laid out as real ones are, the area C:\AREA below the drive's root.
class FilePicker : public testsupport::HeadlessSession {
protected:
    void SetUp() override {
        // If the host cannot be made, SetUp returns here before it uses paths below the drive.
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-picker"}));
        root_ = host_.DriveC();
        area_ = root_ / "AREA";
        fs::create_directory(area_);
        HeadlessSession::SetUp();
        scr::FillBlock(1, 1, 25, 80, 0x07, '.');
    }
    void TearDown() override { host_.Remove(); }

    void Touch(const std::string& name) { std::ofstream(area_ / name) << "x"; }
    void TouchNames(int n) {
        for (int i = 1; i <= n; ++i) Touch(Name(i));
    }

    // Runs the picker on a fresh screen until its keys are used up, leaving its box on screen.
    void RunUntilKeysEnd(const std::string& keys, const std::vector<std::string>& existing = {}) {
        // Drawn afresh so that the box of an earlier run cannot pass for part of the new one.
        scr::FillBlock(1, 1, 25, 80, 0x07, '.');
        headless::Keys(keys);
        EXPECT_THROW(scr::PickFile(kMask, existing), KeysUsedUp);
    }

    testsupport::ScratchHost host_;
    fs::path root_, area_;
};

// The bar covers 12 cells, the longest 8.3 name with its dot (8 + 1 + 3), even when the name is
// shorter.
bool Highlighted(int row, int col) {
    for (int c = col; c < col + 12; ++c)
        if (headless::AttrAt(row, c) != 0x4F) return false;
    return true;
}

TEST_F(FilePicker, CollectSkipsListedNamesDirectoryFilesAndDirectories) {
    for (const char* n : {"DIR.QLM", "DIR.BAK", "A.TXT", "B.TXT", "readme.txt", "C.ARC"}) Touch(n);
    fs::create_directory(area_ / "SUB");
    std::vector<std::string> found;
    // A lower-case name in the existing list does not hide the file of the same name.
    scr::CollectNewFiles(kMask, found, {"A.TXT", "c.arc", "README"});
    // Names come back upper-cased and in order. "README" in the existing list does not hide
    // README.TXT, since the whole name has to match.
    EXPECT_EQ(found, (std::vector<std::string>{"B.TXT", "C.ARC", "README.TXT"}));
}

TEST_F(FilePicker, CollectKeepsAtMost500) {
    TouchNames(501);
    // The old entry must be gone afterwards: the list is replaced, not extended.
    std::vector<std::string> found{"stale"};
    scr::CollectNewFiles(kMask, found, {});
    // Stops the test on a wrong size, because front and back are undefined on an empty vector.
    ASSERT_EQ(found.size(), 500u);
    EXPECT_EQ(found.front(), Name(1));
    EXPECT_EQ(found.back(), Name(500));
}

TEST_F(FilePicker, CollectOnAMissingDirectoryFindsNothing) {
    std::vector<std::string> found{"stale"};
    scr::CollectNewFiles("C:\\NOWHERE\\*.*", found, {});
    EXPECT_TRUE(found.empty());
}

TEST_F(FilePicker, NothingNewGivesEmptyWithoutDrawing) {
    Touch("DIR.QLM");
    Touch("DIR.BAK");
    Touch("KNOWN.ZIP");
    // Taken before the call, so that a box drawn and removed without a proper restore would show
    // as a difference.
    const std::vector<uint8_t> before = Cells();
    EXPECT_EQ(scr::PickFile(kMask, {"KNOWN.ZIP"}), "");
    EXPECT_EQ(Cells(), before);
}

TEST_F(FilePicker, OneNameBox) {
    Touch("ONLY.TXT");
    RunUntilKeysEnd("");
    EXPECT_EQ(headless::CharAt(4, 3), 0xD5);
    // The box starts at row 4, column 3. One name gives height 3 and width 16, so its last row is
    // 4 + 3 - 1 = 6 and its last column 3 + 16 - 1 = 18.
    EXPECT_EQ(headless::CharAt(4, 18), 0xB8);
    EXPECT_EQ(headless::CharAt(6, 3), 0xD4);
    EXPECT_EQ(headless::CharAt(6, 18), 0xBE);
    EXPECT_EQ(headless::AttrAt(4, 3), 0x1D);
    EXPECT_EQ(headless::CharAt(4, 19), '.');
    EXPECT_EQ(headless::CharAt(7, 3), '.');
    EXPECT_EQ(headless::RowText(5, 5, 8), "ONLY.TXT");
    EXPECT_TRUE(Highlighted(5, 5));
    EXPECT_EQ(platform::CursorStart() & 0x20, 0x20);
}

TEST_F(FilePicker, BoxGeometry) {
    struct Case {
        int names, columns, height, width;
    };
    // A column holds 17 names and takes 15 cells, plus one for the border: three columns give 3 *
    // 15 + 1 = 46. The height is the rows plus two border lines. Five columns are the limit, so 86
    // names get the same box as 85.
    const Case cases[] = {
        {1, 1, 3, 16},   {17, 1, 19, 16}, {18, 2, 19, 31},
        {34, 3, 19, 46}, {85, 5, 19, 76}, {86, 5, 19, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        scr::PickerBox b = scr::PickerGeometry(c.names);
        EXPECT_EQ(b.columns, c.columns);
        EXPECT_EQ(b.height, c.height);
        EXPECT_EQ(b.width, c.width);
    }
    for (int n : {17, 18, 34}) {
        SCOPED_TRACE(n);
        // Starts again with an empty area, so the directory holds exactly n files whatever the
        // order of the counts.
        TearDown();
        SetUp();
        TouchNames(n);
        RunUntilKeysEnd("");
        scr::PickerBox b = scr::PickerGeometry(n);
        EXPECT_EQ(headless::CharAt(4, 3), 0xD5);
        // The lower right corner: 18 names give height 19 and width 31, so it lies at row 22,
        // column 33.
        EXPECT_EQ(headless::CharAt(3 + b.height, 2 + b.width), 0xBE);
        EXPECT_EQ(headless::CharAt(4, 3 + b.width), '.');
        EXPECT_EQ(headless::CharAt(4 + b.height, 3), '.');
        // The names run down the first column, then down the next.
        EXPECT_EQ(headless::RowText(21, 5, 8), Name(17));
        if (n >= 18) {
            EXPECT_EQ(headless::RowText(5, 20, 8), Name(18));
        }
    }
}

TEST_F(FilePicker, CursorKeysAndClamping) {
    TouchNames(20); // two columns: 1-17 and 18-20
    const std::string down = Ext(headless::kDown), up = Ext(headless::kUp);
    const std::string right = Ext(headless::kRight), left = Ext(headless::kLeft);
    struct Case {
        const char* what;
        std::string keys;
        int row, col;
    };
    // Names 18 to 20 stand in rows 5 to 7 of the second column. A move sideways out of the columns
    // goes to the very first or last name, so a second Right lands on F020 in row 7.
    const Case cases[] = {
        {"down", down, 6, 5},
        {"up at the first name stays", up, 5, 5},
        {"right to the next column", right, 5, 20},
        {"right from the last column gives the last name", right + right, 7, 20},
        {"left from the first column gives the first name", down + down + left, 5, 5},
        {"down past the last name stays", right + right + down, 7, 20},
        {"other keys are ignored", std::string("x ") + Ext(headless::kF1), 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunUntilKeysEnd(c.keys);
        EXPECT_TRUE(Highlighted(c.row, c.col));
        // Only one name is highlighted.
        int lit = 0;
        for (int r = 5; r <= 21; ++r)
            for (int col : {5, 20}) lit += headless::AttrAt(r, col) == 0x4F;
        EXPECT_EQ(lit, 1);
    }
}

TEST_F(FilePicker, EnterReturnsTheHighlightedName) {
    for (const char* n : {"ZED.TXT", "ALPHA.TXT", "MID.ARC"}) Touch(n);
    // The files are created out of order; sorted, MID.ARC is second and one Down reaches it.
    headless::Keys(Ext(headless::kDown) + "\r");
    EXPECT_EQ(scr::PickFile(kMask, {}), "MID.ARC");
}

TEST_F(FilePicker, EscapeAndF10GiveEmptyAndRestoreTheScreen) {
    TouchNames(30);
    for (const std::string& keys : {std::string("\x1b"), Ext(headless::kF10)}) {
        // The text lies under the box and has its own attribute, so restoring characters alone
        // would fail the comparison.
        scr::WriteAt(10, 10, 0x3C, "under the box");
        const std::vector<uint8_t> before = Cells();
        headless::Keys(Ext(headless::kDown) + Ext(headless::kRight) + keys);
        EXPECT_EQ(scr::PickFile(kMask, {}), "");
        EXPECT_EQ(Cells(), before);
        EXPECT_EQ(headless::KeysLeft(), 0u);
    }
}

TEST_F(FilePicker, SecondPage) {
    TouchNames(86);
    const std::string pgdn = Ext(headless::kPgDn), pgup = Ext(headless::kPgUp);
    RunUntilKeysEnd("");
    EXPECT_EQ(headless::CharAt(4, 78), 0xB8); // five columns
    // The fifth column starts at 5 + 4 * 15 = 65, and its last row holds name 5 * 17 = 85.
    EXPECT_EQ(headless::RowText(21, 65, 8), Name(85));

    // Down first moves the bar off the first name; the new page must start with its own first name
    // lit all the same.
    RunUntilKeysEnd(Ext(headless::kDown) + pgdn);
    EXPECT_EQ(headless::CharAt(4, 18), 0xB8); // one column, one name
    EXPECT_EQ(headless::CharAt(6, 3), 0xD4);
    EXPECT_EQ(headless::CharAt(4, 19), '.'); // the old page's box is gone
    EXPECT_EQ(headless::CharAt(21, 65), '.');
    EXPECT_EQ(headless::RowText(5, 5, 8), Name(86));
    EXPECT_TRUE(Highlighted(5, 5));

    RunUntilKeysEnd(pgdn + pgup);
    EXPECT_EQ(headless::CharAt(4, 78), 0xB8);
    EXPECT_TRUE(Highlighted(5, 5));

    headless::Keys(pgdn + "\r");
    EXPECT_EQ(scr::PickFile(kMask, {}), Name(86));
    // PgUp on the first page does nothing.
    headless::Keys(pgup + Ext(headless::kDown) + "\r");
    EXPECT_EQ(scr::PickFile(kMask, {}), Name(2));
}

TEST_F(FilePicker, EveryNameReachablePastTwoPages) {
    TouchNames(180);
    const std::string pgdn = Ext(headless::kPgDn);
    // Pages hold names 1 to 85, 86 to 170 and 171 to 180, so two PgDn light F171.
    headless::Keys(pgdn + pgdn + "\r");
    EXPECT_EQ(scr::PickFile(kMask, {}), Name(171));
    // PgDn on the last page stays there.
    headless::Keys(pgdn + pgdn + pgdn + Ext(headless::kPgUp) + Ext(headless::kDown) + "\r");
    EXPECT_EQ(scr::PickFile(kMask, {}), Name(87));
}

} // namespace

// Only plain files are offered: a symbolic link (to a file outside every area, or to nothing)
// is not a file of the area, nor are FIFOs and directories.
TEST_F(FilePicker, OffersPlainFilesOnly) {
    std::ofstream(root_ / "PASSWD") << "outside";
    // This link leads to a plain file, so a check that followed links would offer it; the entry
    // itself has to be examined.
    fs::create_symlink(root_ / "PASSWD", area_ / "PASSWD.LNK");
    // The target is not created, so this link leads nowhere.
    fs::create_symlink(root_ / "NONE", area_ / "GONE.LNK");
    fs::create_directory_symlink(root_, area_ / "UP.LNK");
    fs::create_directory(area_ / "SUB");
    Touch("REAL.TXT");
    std::vector<std::string> found;
    scr::CollectNewFiles(kMask, found, {});
    EXPECT_EQ(found, std::vector<std::string>{"REAL.TXT"});
}
