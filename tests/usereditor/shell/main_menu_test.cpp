/*
 * Runs the whole editor from start-up against a headless screen and a scripted keyboard, then
 * reads characters and attributes back. Before RunUserEditor is called, a test writes users and
 * closes the file again, so that the editor does its own opening. Most runs end when the script is
 * used up: the exception leaves the menu or help page just as it waited. The F10 test expects the
 * program's end instead, and the box test draws straight to the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/usereditor/session/user_fixture.h"
#include "usereditor/shell/main_menu.h"

namespace ue_test {
namespace {

using namespace ue::session;
using namespace ue::shell;

class MainMenuTest : public UserFileTest {
protected:
    // The row (3-12) of the menu bar, 0 when none.
    static int BarRow() {
        // Column 23 is where the menu texts begin, so its colour shows which row carries the bar.
        // Item n stands on row n + 2: item 1 on row 3, item 10 on row 12.
        for (int row = 3; row <= 12; ++row)
            if (headless::AttrAt(row, 23) == Colours().highlight) return row;
        return 0;
    }
};

TEST_F(MainMenuTest, StartUpDrawsTitleMenuAndStatus) {
    WriteUsers(3);
    CloseUserFile();
    RunUntilKeysRunOut([] { RunUserEditor(); });
    EXPECT_EQ(headless::CharAt(1, 1), 0xC9);
    EXPECT_EQ(headless::CharAt(25, 80), 0xBC);
    EXPECT_EQ(headless::RowText(3, 23, 31), "    Display Quillmere User List");
    EXPECT_EQ(headless::RowText(12, 23, 27), "      FinishUp & Quit QLMUE");
    EXPECT_EQ(BarRow(), 3);
    EXPECT_EQ(headless::AttrAt(4, 23), 0x0E);
    EXPECT_EQ(headless::RowText(16, 27, 27), "Quillmere User Editor  V1.0");
    EXPECT_EQ(headless::AttrAt(16, 27), 0x0B);
    EXPECT_EQ(headless::AttrAt(12, 5), 0x0D);            // monitor
    EXPECT_EQ(headless::AttrAt(19, 3), 0x02);            // case
    EXPECT_EQ(headless::AttrAt(15, 8), Colours().error); // name box
    EXPECT_EQ(headless::RowText(22, 23, 3), "|]=");      // the logo runs while it waits
    std::string status = headless::RowText(24, 2, 78);
    EXPECT_NE(status.find(" Quillmere User Editor V1.0"), std::string::npos);
    EXPECT_EQ(headless::AttrAt(24, 40), 0x0D);
}

TEST_F(MainMenuTest, BarWrapsBothWays) {
    WriteUsers(1);
    CloseUserFile();
    struct Case {
        std::vector<headless::Scan> keys;
        int row;
    };
    // Up from row 3 wraps to row 12 and Down from there wraps back to 3; two Downs without a wrap
    // reach 5.
    const Case cases[] = {
        {{headless::kUp}, 12},
        {{headless::kUp, headless::kDown}, 3},
        {{headless::kDown, headless::kDown}, 5},
    };
    for (const Case& c : cases) {
        headless::Reset();
        for (headless::Scan k : c.keys) Ext(k);
        RunUntilKeysRunOut([] { RunUserEditor(); });
        EXPECT_EQ(BarRow(), c.row);
    }
}

TEST_F(MainMenuTest, SpaceMovesDownAndF10Quits) {
    WriteUsers(2);
    CloseUserFile();
    Keys("  ");
    Ext(headless::kF10);
    // The end of the program arrives as an exception here, so a plain return from RunUserEditor
    // falls through to FAIL.
    try {
        RunUserEditor();
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 0);
        return;
    }
    FAIL() << "F10 should end the program";
}

TEST_F(MainMenuTest, HelpHasTwoPagesAndTheMenuReopensOnItsItem) {
    WriteUsers(2);
    CloseUserFile();
    for (int i = 0; i < 7; ++i) Ext(headless::kDown);
    Keys("\r");
    RunUntilKeysRunOut([] { RunUserEditor(); });
    EXPECT_EQ(headless::RowText(1, 1, 46), "                                 Screen 1 Help");
    EXPECT_EQ(headless::RowText(3, 1, 77),
              "[A]  List your user records.  20 records are listed per screen. You may PgUp/");
    EXPECT_EQ(headless::RowText(25, 1, 28), "Press any key to continue...");

    headless::Reset();
    for (int i = 0; i < 7; ++i) Ext(headless::kDown);
    // Enter opens the help on row 10, one x leaves each of its two pages, and the script then ends
    // in the reopened menu.
    Keys("\rxx");
    RunUntilKeysRunOut([] { RunUserEditor(); });
    EXPECT_EQ(BarRow(), 10);
    EXPECT_EQ(headless::RowText(10, 23, 30), "     Help Screen For QlmEditor");
}

TEST_F(MainMenuTest, MenuReopensOnTheItemRunAndRedrawsTheStatusLine) {
    WriteUsers(3);
    CloseUserFile();
    platform::ClockReading at{1987, 6, 15, 1, 15, 7, 0, 0};
    headless::FixClock(&at);
    for (int i = 0; i < 4; ++i) Ext(headless::kDown);
    Keys("\r"); // item 5 writes POSTERS.TXT and comes back
    RunUntilKeysRunOut([] { RunUserEditor(); });
    EXPECT_EQ(BarRow(), 7);
    EXPECT_EQ(headless::RowText(24, 23, 36), "3:07 P.M. Quillmere User Editor V1.0");
    EXPECT_TRUE(dos::Exists("POSTERS.TXT"));
    // The clock was given the address of a local, so it must be let go before the test returns.
    // The EXPECT checks above do not return on failure, so this line is still reached.
    headless::FixClock(nullptr);
}

TEST_F(MainMenuTest, HelpSecondPage) {
    WriteUsers(1);
    CloseUserFile();
    for (int i = 0; i < 7; ++i) Ext(headless::kDown);
    Keys("\rx");
    RunUntilKeysRunOut([] { RunUserEditor(); });
    EXPECT_EQ(headless::RowText(1, 1, 62),
              "[I]  Report to ascii file all dupe phone-numbers and passwords");
    EXPECT_EQ(headless::RowText(2, 1, 29), "[J]  Finish up and exit QLMUE");
}

TEST_F(MainMenuTest, DrawBoxNeedsTwoRowsAndColumns) {
    headless::Reset();
    // A height or width of 1 must draw nothing: the cell keeps its blank and the attribute 0x07.
    DrawBox(5, 5, 1, 10, 0x0F, 0x0B);
    DrawBox(5, 5, 10, 1, 0x0F, 0x0B);
    EXPECT_EQ(headless::CharAt(5, 5), ' ');
    EXPECT_EQ(headless::AttrAt(5, 5), 0x07);
    // The smallest box is nothing but its four corners.
    DrawBox(5, 5, 2, 2, 0x0F, 0x0B);
    EXPECT_EQ(headless::RowText(5, 5, 2), "\xC9\xBB");
    EXPECT_EQ(headless::RowText(6, 5, 2), "\xC8\xBC");
}

} // namespace
} // namespace ue_test
