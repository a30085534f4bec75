/*
 * Tests the area picker on a headless screen: how the bar moves, how the list, its scrolling and
 * the information lines are laid out, and what the function keys and a command-line argument do. A
 * test writes an area list, queues keys and runs PickArea, then looks at the current area, the
 * screen cells and the recorded tones. PickArea returns when a key ends it or an argument matches;
 * if the keys run out first it throws KeysUsedUp, which leaves the screen as it was while waiting.
 * The picker, the area table and the headless screen are shared state, so tests with several cases
 * reset them between cases.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileeditor/session/area_list_image.h"
#include "screen/field_editor.h"
#include "screen/title.h"
#include "tests/fileeditor/areas/area_test_support.h"

namespace {

using namespace areatest;

// The fixture that the picker's tests share. Keys have to be queued before one of the Pick helpers
// is called, because the picker reads them only while it runs.
class Picker : public ScratchHost {
protected:
    // The order matters: the list is written to disk, the table is read from it, and only then is
    // the screen drawn from the table.
    void Load(const std::vector<rec::AreaRecord>& areas) {
        WriteList(areas);
        fe::areas::ReloadAreaTable();
        fe::shell::DrawAreaList();
    }
    // Runs the picker on the scripted keys and then F2, which ends it.
    void Pick() {
        // F2 goes behind the keys the test has already queued. The request flag is cleared
        // afterwards so that the next run's check sees its own request and not this one. No key
        // may be left, which shows that none of the earlier keys ended the picker too soon.
        Key(headless::kF2);
        fe::shell::PickArea();
        EXPECT_TRUE(fe::shell::AreaMenuRequested());
        fe::shell::ClearAreaMenuRequest();
        EXPECT_EQ(headless::KeysLeft(), 0u);
    }
    // Runs the picker until the script runs out, leaving the bar on the screen.
    void PickUntilKeysRunOut() { EXPECT_THROW(fe::shell::PickArea(), KeysUsedUp); }
    // Counts the recorded tones of one frequency. In these tests 3000 Hz sounds when the bar is
    // drawn on an area and 2500 Hz is the error beep.
    int Count(unsigned hz) {
        const auto& t = headless::Tones();
        return static_cast<int>(
            std::count_if(t.begin(), t.end(), [&](const auto& e) { return e.hz == hz; }));
    }
    // The bar is 33 columns wide: from column 7 it covers 7 to 39, from column 46 it covers 46 to
    // 78. The assertion ends only this helper at the first wrong cell; the calling test goes on.
    void ExpectBarOn(int row, int firstCol, uint8_t attr) {
        for (int c = firstCol; c < firstCol + 33; ++c)
            ASSERT_EQ(headless::AttrAt(row, c), attr) << "row " << row << " col " << c;
    }
};

// Areas run left to right in two columns, odd numbers on the left. Left and Right step by one, Up
// and Down by two. A step that would leave the list is ignored, except that Right wraps from the
// last area to the first. With 5 areas, Down from 4 would give 6, so the bar stays on 4.
TEST_F(Picker, MovementTable) {
    struct Case {
        int areas, from;
        uint8_t key;
        int to;
    };
    using H = headless::Scan;
    const Case cases[] = {
        {5, 5, H::kRight, 1}, {5, 5, H::kDown, 5},  {5, 5, H::kUp, 3},    {5, 5, H::kLeft, 4},
        {5, 1, H::kLeft, 1},  {5, 1, H::kUp, 1},    {5, 2, H::kUp, 2},    {5, 1, H::kRight, 2},
        {5, 2, H::kRight, 3}, {5, 3, H::kLeft, 2},  {5, 4, H::kLeft, 3},  {5, 1, H::kDown, 3},
        {5, 2, H::kDown, 4},  {5, 4, H::kDown, 4},  {5, 4, H::kUp, 2},    {4, 3, H::kDown, 3},
        {4, 2, H::kDown, 4},  {4, 4, H::kRight, 1}, {1, 1, H::kRight, 1}, {1, 1, H::kDown, 1},
        {1, 1, H::kLeft, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.areas) + " areas, from " + std::to_string(c.from) + " key " +
                     std::to_string(c.key));
        headless::Reset();
        fe::shell::ResetPicker();
        Load(NumberedAreas(c.areas));
        // A reset picker starts on area 1 whatever the current area is. This first visit uses that
        // up, so that the area set next is where the second visit starts.
        Pick(); // the first entry: area 1
        fe::areas::SetCurrentArea(c.from);
        Key(c.key);
        Pick();
        EXPECT_EQ(fe::areas::CurrentArea(), c.to);
    }
}

// The bar is first moved to area 2, so that a key which sent it back to the start would show as
// well as one that moved it on.
TEST_F(Picker, OtherKeysLeaveTheBarWhereItIs) {
    Load(NumberedAreas(5));
    Key(headless::kRight);
    Type(" X\x1b");
    Key(headless::kF5);
    Key(headless::kPgDn);
    Pick();
    EXPECT_EQ(fe::areas::CurrentArea(), 2);
}

// The 13 stands for Enter and the 0 for F3. PickArea is called directly because these keys end it
// themselves; an F2 added by Pick would be left unread.
TEST_F(Picker, EnterAndF3ChooseTheArea) {
    for (uint8_t key : {uint8_t(13), uint8_t(0)}) {
        headless::Reset();
        fe::shell::ResetPicker();
        Load(NumberedAreas(5));
        Key(headless::kDown);
        if (key == 13)
            Type("\r");
        else
            Key(headless::kF3);
        fe::shell::PickArea();
        EXPECT_FALSE(fe::shell::AreaMenuRequested());
        EXPECT_EQ(fe::areas::CurrentArea(), 3);
        ExpectBarOn(4, 7, 13); // taken off when the picker ends
    }
}

// Checks the bar's attributes in both display modes: 79 on a colour screen and 120 on a monochrome
// one, with 13 and 15 for an area the bar has left.
TEST_F(Picker, BarColoursAndClicks) {
    struct Case {
        bool mono;
        uint8_t on, off;
    };
    for (const Case& c : {Case{false, 79, 13}, Case{true, 120, 15}}) {
        SCOPED_TRACE(c.mono ? "monochrome" : "colour");
        // The mode is set before ScreenInit, so that the screen is set up for it. It outlasts the
        // Reset that follows.
        headless::SetMonochrome(c.mono);
        headless::Reset();
        scr::ScreenInit();
        fe::shell::ResetPicker();
        Load(NumberedAreas(5));
        Key(headless::kRight);
        PickUntilKeysRunOut();
        ExpectBarOn(3, 46, c.on);  // area 2: columns 46-78
        ExpectBarOn(3, 7, c.off);  // area 1 taken off: columns 7-39
        EXPECT_EQ(Count(3000), 2); // bar on area 1, then on area 2
        EXPECT_EQ(Count(5000), 1);
    }
    // Because Reset keeps the mode, colour has to be put back by hand here, or the tests that run
    // later would find a monochrome screen.
    headless::SetMonochrome(false);
    headless::Reset();
    scr::ScreenInit();
}

// The last list row is 3 + (areas - 1) / 2 in whole numbers: 17 and 18 areas both end on row 11,
// and 24 areas fill the list down to row 14.
TEST_F(Picker, ListGeometry) {
    struct Case {
        int areas, lastRow;
    };
    const Case cases[] = {{1, 3},   {5, 5},   {17, 11}, {18, 11},
                          {19, 12}, {20, 12}, {23, 14}, {24, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.areas) + " areas");
        headless::Reset();
        fe::shell::ResetPicker();
        Load(NumberedAreas(c.areas));
        EXPECT_EQ(fe::session::LastListRow(), c.lastRow);
        EXPECT_EQ(fe::session::AreaListImageRows(), c.lastRow + 1);
        // The frame is 78 characters wide, columns 2 to 79: a corner, 38 lines, the middle joint
        // in column 41, 37 lines and a corner. The codes are the double-line characters of the PC
        // character set.
        std::string top =
            "\xC9" + std::string(38, '\xCD') + "\xCB" + std::string(37, '\xCD') + "\xBB";
        std::string bottom =
            "\xC8" + std::string(38, '\xCD') + "\xCA" + std::string(37, '\xCD') + "\xBC";
        EXPECT_EQ(headless::RowText(2, 2, 78), top);
        EXPECT_EQ(headless::RowText(c.lastRow + 1, 2, 78), bottom);
        EXPECT_EQ(headless::AttrAt(2, 2), 1);
        // Area 17 comes to row 3 + 16 / 2 = 11 and, being odd, to column 3. The 11 characters
        // compared are the number, " - Area " and one more, so only the first digit of the name is
        // checked: "17 - Area 1".
        for (int k = 1; k <= c.areas; ++k) {
            int row = 3 + (k - 1) / 2;
            int col = k % 2 ? 3 : 42;
            std::string number = (k < 10 ? " " : "") + std::to_string(k);
            EXPECT_EQ(headless::RowText(row, col, 5 + 6),
                      number + " - Area " + std::to_string(k).substr(0, 1))
                << "area " << k;
            // Three colours make up an entry: the number, the dash part from the third character
            // on, and the description from the sixth.
            EXPECT_EQ(headless::AttrAt(row, col), 14);
            EXPECT_EQ(headless::AttrAt(row, col + 2), 15);
            EXPECT_EQ(headless::AttrAt(row, col + 5), 13);
        }
        // With an odd number of areas the right half of the last row has no entry, yet both of its
        // borders still have to be drawn. With an even number the right half is taken, and only
        // the outer border is checked.
        if (c.areas % 2) {
            EXPECT_EQ(headless::RowText(c.lastRow, 41, 39), "\xBA" + std::string(37, ' ') + "\xBA");
        } else {
            EXPECT_EQ(headless::CharAt(c.lastRow, 79), 0xBA);
        }
        // The information lines hang from the end of the list, not from a fixed row: the bottom
        // border is one row below the last entry and the four lines are three to six rows below
        // it.
        fe::shell::DrawInformationLines();
        EXPECT_NE(headless::RowText(c.lastRow + 3).find("File Area 1"), std::string::npos);
        EXPECT_NE(headless::RowText(c.lastRow + 4).find("Area 1"), std::string::npos);
        EXPECT_NE(headless::RowText(c.lastRow + 5).find(" Available on Area's Drive"),
                  std::string::npos);
        EXPECT_NE(headless::RowText(c.lastRow + 6).find("% of Drive is Free"), std::string::npos);
    }
}

TEST_F(Picker, FiveAreasLeaveTheRightHalfOfTheLastRowEmpty) {
    Load(NumberedAreas(5));
    EXPECT_EQ(headless::RowText(5, 2, 12), "\xBA 5 - Area 5");
    EXPECT_EQ(headless::RowText(5, 41, 39), "\xBA" + std::string(37, ' ') + "\xBA");
    EXPECT_EQ(headless::CharAt(6, 2), 0xC8);
    fe::shell::DrawInformationLines();
    // The list ends on row 5, so the first information line is on row 8. Its 11 characters start
    // in column 35, which centres them on 80 columns.
    EXPECT_EQ(headless::RowText(8, 35, 11), "File Area 1");
}

// Fifty areas need 25 rows, of which 12 fit on the screen. The characters 0x1F and 0x1E in the
// borders tell that there is more below or above.
TEST_F(Picker, LongListsScrollSoEveryAreaCanBeReached) {
    Load(NumberedAreas(50));
    EXPECT_EQ(fe::session::LastListRow(), 14);
    EXPECT_EQ(headless::CharAt(15, 4), 0x1F); // more below
    EXPECT_NE(headless::CharAt(2, 4), 0x1E);
    // Twenty-four steps down lead from area 1 to 49, and Right to 50. The last 12 of the 25 rows
    // are then on the screen, so the top row begins with area 2 * 13 + 1 = 27.
    for (int i = 0; i < 24; ++i) Key(headless::kDown);
    Key(headless::kRight);
    PickUntilKeysRunOut();
    EXPECT_EQ(fe::areas::CurrentArea(), 50);
    EXPECT_EQ(headless::RowText(14, 2, 12), "\xBA"
                                            "49 - Area 4");
    EXPECT_EQ(headless::RowText(14, 42, 11), "50 - Area 5");
    ExpectBarOn(14, 46, 79);
    EXPECT_EQ(headless::RowText(3, 3, 11), "27 - Area 2");
    EXPECT_EQ(headless::CharAt(2, 4), 0x1E); // more above
    EXPECT_NE(headless::CharAt(15, 4), 0x1F);
    EXPECT_EQ(fe::session::LastListRow(), 14);
    // The image for the move dialog shows what the screen shows.
    const auto& image = fe::session::AreaListImage();
    // The image holds two bytes for each cell, the character first, 80 cells to a row, counted
    // from 0. This is row 14, column 42: the 5 of "50", so the image has scrolled along with the
    // screen.
    EXPECT_EQ(image[((14 - 1) * 80 + 41) * 2], '5');

    // The area table and the current area are kept here, so Right starts from area 50. The wrap
    // also has to scroll the list back to its top.
    headless::Reset();
    Key(headless::kRight); // wraps to area 1 at the top
    PickUntilKeysRunOut();
    EXPECT_EQ(fe::areas::CurrentArea(), 1);
    EXPECT_EQ(headless::RowText(3, 3, 10), " 1 - Area ");
    ExpectBarOn(3, 7, 79);
}

// Three areas end on row 4, so the lines start on row 7. The second area's drive does not exist
// and the third has no drive letter at all; both show the same text. Going back to area 1 in
// between shows that the free-space line returns.
TEST_F(Picker, InformationLinesFollowTheBar) {
    Load({Area("First area", "C:\\A1"), Area("Far away", "Q:\\NOWHERE"), Area("Odd", "\\ODD")});
    Key(headless::kRight);
    PickUntilKeysRunOut();
    EXPECT_NE(headless::RowText(7).find("File Area 2"), std::string::npos);
    EXPECT_NE(headless::RowText(8).find("Far away"), std::string::npos);
    EXPECT_EQ(headless::RowText(8).find("First area"), std::string::npos);
    EXPECT_NE(headless::RowText(9).find("Area's Drive not available"), std::string::npos);
    headless::Reset();
    Key(headless::kLeft);
    PickUntilKeysRunOut();
    EXPECT_NE(headless::RowText(9).find(" Available on Area's Drive"), std::string::npos);
    headless::Reset();
    Key(headless::kRight);
    Key(headless::kRight);
    PickUntilKeysRunOut();
    EXPECT_NE(headless::RowText(9).find("Area's Drive not available"), std::string::npos);
}

// The free-space line of a drive with room is longer than the not-available line that replaces
// it: nothing of the longer line stays.
TEST_F(Picker, ShorterInformationLineLeavesNothingOfTheLongerOne) {
    Load({Area("First area", "C:\\A1"), Area("Far away", "Q:\\NOWHERE")});
    Key(headless::kRight);
    Key(headless::kLeft); // back on area 1, on C:
    PickUntilKeysRunOut();
    const std::string free = headless::RowText(8);
    // The line that follows is 34 characters with its padding, so only a longer free-space line
    // could leave something behind. On a drive with too little room the test fails here instead of
    // passing without having tested anything.
    ASSERT_GT(scr::TrimBlanks(free).size(), 34u) << "needs a drive with 100 MB free: " << free;
    Key(headless::kRight); // the screen as it stands, not reset
    PickUntilKeysRunOut();
    // The 34 characters stand between 23 blanks on each side, which makes 80. The percentage line
    // below has no replacement text and has to be blank throughout.
    EXPECT_EQ(headless::RowText(8),
              std::string(23, ' ') + "    Area's Drive not available    " + std::string(23, ' '));
    EXPECT_EQ(headless::RowText(9), std::string(80, ' '));
}

// The wait is in the headless clock's milliseconds. Which frame is showing when the keys run out
// is left open: any frame from 1 to LogoFrameCount will do, as long as the row holds one exactly.
TEST_F(Picker, LogoRunsOnTheCableWhileWaiting) {
    Load(NumberedAreas(3));
    PickUntilKeysRunOut(); // waits for a long while with no key
    EXPECT_GT(headless::PausedMillis(), 4900u);
    std::string cable = headless::RowText(22, 23, 36);
    bool isFrame = false;
    for (int n = 1; n <= scr::LogoFrameCount; ++n) isFrame = isFrame || cable == scr::LogoFrame(n);
    EXPECT_TRUE(isFrame) << cable;
    EXPECT_EQ(headless::AttrAt(22, 23), 5);
}

// Letters A to O give 1 to 15 in either case. Letters from P on, and characters that are not
// letters, give 0.
TEST(PickerDrives, DriveNumberOfALetter) {
    struct Case {
        char letter;
        int drive;
    };
    const Case cases[] = {{'A', 1},  {'a', 1}, {'C', 3}, {'c', 3},  {'O', 15},
                          {'o', 15}, {'P', 0}, {'z', 0}, {'\\', 0}, {'1', 0}};
    for (const Case& c : cases) EXPECT_EQ(fe::shell::DriveNumber(c.letter), c.drive) << c.letter;
}

// Both directories end in UPLOADS, on different drives and at different depths, so an argument can
// fit one area better than the other.
class PickerArgument : public Picker {
protected:
    void SetUp() override {
        Picker::SetUp();
        Load({Area("Uploads", "C:\\FILES\\UPLOADS"), Area("CD uploads", "D:\\UPLOADS")});
    }
};

// \UPLOADS goes to area 2, whose whole path it is once the drive is left out, although area 1's
// path ends the same way. Without the backslash, UPLOADS goes to area 1. Backslashes may be
// missing, as in FILESUPLOADS, but the case of the letters has to agree, and a leading part of a
// path, a bare drive or an empty argument matches nothing and gives 0.
TEST_F(PickerArgument, MatchingRules) {
    struct Case {
        const char* argument;
        int area;
    };
    const Case cases[] = {
        {"C:\\FILES\\UPLOADS", 1},
        {"D:\\UPLOADS", 2},
        {"\\UPLOADS", 2},
        {"\\FILES\\UPLOADS", 1},
        {"UPLOADS", 1},
        {"FILESUPLOADS", 1},
        {"c:\\files\\uploads", 0},
        {"uploads", 0},
        {"FILES", 0},
        {"C:", 0},
        {"", 0},
        {"\\", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fe::shell::MatchArea(c.argument), c.area) << c.argument;
}

// No key is queued for the first call, so it would throw if the picker waited for one. The visit
// after it starts on the area that was chosen.
TEST_F(PickerArgument, AMatchChoosesTheAreaAtOnce) {
    fe::shell::SetCommandLineArgument("\\UPLOADS");
    fe::shell::PickArea(); // reads no key
    EXPECT_EQ(fe::areas::CurrentArea(), 2);
    EXPECT_FALSE(fe::shell::AreaMenuRequested());
    EXPECT_EQ(Count(2500), 0);
    // Tried once only: the next visit waits for keys.
    Pick();
    EXPECT_EQ(fe::areas::CurrentArea(), 2);
}

TEST_F(PickerArgument, NoMatchBeepsOnceAndWaits) {
    fe::shell::SetCommandLineArgument("c:\\files\\uploads");
    Pick();
    EXPECT_EQ(fe::areas::CurrentArea(), 1);
    const auto& tones = headless::Tones();
    auto beep =
        std::find_if(tones.begin(), tones.end(), [](const auto& e) { return e.hz == 2500; });
    // Both positions are checked before they are read, because the entry after the beep is used as
    // well. That entry has frequency 0, the end of the tone, and comes 500 ms later.
    ASSERT_NE(beep, tones.end());
    ASSERT_NE(beep + 1, tones.end());
    EXPECT_EQ(beep[1].hz, 0u);
    EXPECT_EQ(beep[1].atMillis - beep[0].atMillis, 500u);
    EXPECT_EQ(Count(2500), 1);
    // A second visit must not try the argument again, so the count of beeps stays at 1.
    Pick();
    EXPECT_EQ(Count(2500), 1);
}

// Row 2 is the frame's top border, so there is no list row at all. Enter and F3 have nothing to
// choose: had either ended the picker, F2 would not have been read and the checks in Pick would
// fail.
TEST_F(Picker, EmptyListOffersOnlyTheMenuHelpAndExit) {
    Load({});
    EXPECT_EQ(fe::session::LastListRow(), 2);
    Type("\r");
    Key(headless::kF3);
    Key(headless::kDown);
    Key(headless::kRight);
    Pick();
    EXPECT_EQ(fe::areas::AreaCount(), 0);
}

TEST_F(Picker, CurrentAreaPastTheEndAfterADeletionTakesTheLast) {
    Load(NumberedAreas(5));
    // This visit uses up the picker's first start on area 1. Without it the stale number 5 would
    // never be tried against the shorter list.
    Pick();
    fe::areas::SetCurrentArea(5);
    Load(NumberedAreas(3));
    Pick();
    EXPECT_EQ(fe::areas::CurrentArea(), 3);
}

TEST_F(Picker, InformationLinesNameTheAreaTheBarStartsOn) {
    // The list has lost areas 4 and 5 while area 5 was the current one.
    Load(NumberedAreas(5));
    Pick();
    fe::areas::SetCurrentArea(5);
    // The lines are drawn for area 5 while the list still has it. After the reload the picker has
    // to move to area 3 and name that one instead.
    fe::shell::DrawStartInformationLines();
    Load(NumberedAreas(3));
    PickUntilKeysRunOut();
    int last = fe::session::LastListRow();
    EXPECT_NE(headless::RowText(last + 3).find("File Area 3"), std::string::npos);
    EXPECT_NE(headless::RowText(last + 4).find(fe::areas::AreaDescription(3)), std::string::npos);
}

TEST_F(PickerArgument, AMatchNamesTheChosenAreaInTheInformationLines) {
    // The lines first describe the area at the start, so the check below shows that a match
    // replaces them even though no key moves the bar.
    fe::shell::DrawStartInformationLines();
    fe::shell::SetCommandLineArgument("\\UPLOADS");
    fe::shell::PickArea();
    int last = fe::session::LastListRow();
    EXPECT_NE(headless::RowText(last + 3).find("File Area 2"), std::string::npos);
    EXPECT_NE(headless::RowText(last + 4).find("CD uploads"), std::string::npos);
}

// Each part goes one key further: F1 shows page 1, a key turns to page 2 and another key closes
// the help. Every run ends inside PickArea when the keys are used up, so the next part resets and
// loads again. The last comparison is of the row's text, not its colours.
TEST_F(Picker, HelpShowsTwoPagesAndPutsTheScreenBack) {
    Load(NumberedAreas(3));
    Key(headless::kF1);
    PickUntilKeysRunOut();
    EXPECT_EQ(headless::RowText(1, 1, 67),
              "Use the arrow keys to move highlited bar/cursor over the file area.");
    EXPECT_EQ(headless::RowText(25, 1, 28), "press any key to continue...");
    EXPECT_EQ(headless::AttrAt(1, 1), 11);

    headless::Reset();
    Load(NumberedAreas(3));
    std::string listRow = headless::RowText(3);
    Key(headless::kF1);
    Type(" ");
    PickUntilKeysRunOut();
    EXPECT_NE(headless::RowText(3).find("\\FILES\\UPLOADS"), std::string::npos); // page 2

    headless::Reset();
    Load(NumberedAreas(3));
    Key(headless::kF1);
    Type("  ");
    PickUntilKeysRunOut();
    EXPECT_EQ(headless::RowText(3), listRow);
}

// The invalid answer costs one beep and leaves the prompt open, so the 11 goes to the same prompt.
// The F2 from Pick then has to reach the picker, which shows that the prompt has closed.
TEST_F(Picker, CatalogPromptBuildsTheCatalog) {
    MakeAreaDir("A1");
    Load(NumberedAreas(1));
    Key(headless::kF4);
    Type("abc\r"); // "Number not valid!" and asked again
    Type("11\r");
    Pick();
    EXPECT_TRUE(std::filesystem::exists(home / "CATALOG.NEW"));
    EXPECT_EQ(Count(2500), 1);
    EXPECT_EQ(headless::RowText(3, 3, 10), " 1 - Area "); // the screen is back
}

// Enter alone gives up the prompt without writing a file, and the picker goes on to read the F2.
TEST_F(Picker, CatalogPromptWithAnEmptyAnswerWritesNothing) {
    Load(NumberedAreas(1));
    Key(headless::kF4);
    Type("\r");
    Pick();
    EXPECT_FALSE(std::filesystem::exists(home / "CATALOG.NEW"));
}

// The keys run out while the prompt is waiting, so its window is still on the screen to be read.
TEST_F(Picker, CatalogPromptTexts) {
    Load(NumberedAreas(1));
    Key(headless::kF4);
    PickUntilKeysRunOut();
    EXPECT_EQ(headless::RowText(3, 5, 34), "Lock out Areas AT or ABOVE level: ");
    EXPECT_EQ(headless::RowText(5, 5, 31), "Build New DownLoad File Catalog");
    EXPECT_EQ(headless::AttrAt(2, 2), 33);
}

} // namespace
