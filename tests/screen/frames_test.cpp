// Frames, message boxes and menus against the headless console.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/frames.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"

namespace {

using testsupport::KeysUsedUp;

// Builds on the shared headless session with a known background and a byte copy of the screen. A
// test draws the pattern, takes a copy, runs a box and compares again, so a single wrong character
// or attribute shows.
class FramesTest : public testsupport::HeadlessSession {
protected:
    // Fills the screen with a pattern, so boxes can be checked to give it back.
    void Pattern() {
        // Row r gets the letter 'a' + r % 26 in attribute r: row 3 is all 'd' in attribute 3, row
        // 25 all 'z' in attribute 25. As the rows all differ, a block given back to the wrong row
        // is noticed too.
        for (int r = 1; r <= 25; ++r)
            scr::WriteAt(r, 1, static_cast<uint8_t>(r),
                         std::string(80, static_cast<char>('a' + r % 26)));
    }
    // 4000 bytes are 25 rows of 80 cells, each a character and an attribute. The length is passed
    // because a zero byte would otherwise end the string early.
    std::string Snapshot() { return std::string(reinterpret_cast<char*>(platform::Video()), 4000); }
};

TEST_F(FramesTest, FrameStyleTable) {
    // The six bytes run top left, top right, bottom left, bottom right, horizontal, vertical, as
    // the drawing test below shows.
    EXPECT_EQ(std::string(scr::FrameStyle(1), 6), "\xC9\xBB\xC8\xBC\xCD\xBA");
    EXPECT_EQ(std::string(scr::FrameStyle(2), 6), "\xD5\xB8\xD4\xBE\xCD\xB3");
    EXPECT_EQ(std::string(scr::FrameStyle(3), 6), "\xDA\xBF\xC0\xD9\xC4\xB3");
    EXPECT_EQ(std::string(scr::FrameStyle(4), 6), std::string(6, '\xB0'));
    EXPECT_EQ(std::string(scr::FrameStyle(5), 6), std::string(6, '\xB2'));
}

TEST_F(FramesTest, DrawFrameLinesSidesAndFill) {
    Pattern();
    // Row 3, column 5, height 4 and width 6 cover rows 3-6 and columns 5-10. Attribute 0x1E goes
    // to the border and 0x70 to the inside.
    scr::DrawFrame(3, 5, 4, 6, 0x1E, 0x70, scr::FrameStyle(1), true, "");
    testsupport::ExpectRows({{3, 5, "\xC9\xCD\xCD\xCD\xCD\xBB"},
                             {4, 5, "\xBA    \xBA"},
                             {5, 5, "\xBA    \xBA"},
                             {6, 5, "\xC8\xCD\xCD\xCD\xCD\xBC"}});
    EXPECT_EQ(headless::AttrAt(3, 5), 0x1E);
    EXPECT_EQ(headless::AttrAt(6, 7), 0x1E);
    EXPECT_EQ(headless::AttrAt(4, 6), 0x70);
    EXPECT_EQ(headless::CharAt(3, 4), 'd'); // left of the frame untouched
    EXPECT_EQ(headless::CharAt(7, 5), 'h'); // below untouched
    EXPECT_EQ(scr::CursorRow(), 1);
    EXPECT_EQ(scr::CursorColumn(), 1);
}

TEST_F(FramesTest, DrawFrameWithoutClearKeepsTheInside) {
    Pattern();
    scr::DrawFrame(3, 5, 4, 6, 0x1E, 0x70, scr::FrameStyle(3), false, "");
    // The literal is split because 'e' is a hex digit and would be read as part of the \xB3
    // escape.
    EXPECT_EQ(headless::RowText(4, 5, 6), "\xB3"
                                          "eeee\xB3");
    // Without clearing, the inside attribute 0x70 goes unused and row 4 keeps attribute 4 from the
    // pattern.
    EXPECT_EQ(headless::AttrAt(4, 6), 4);
}

TEST_F(FramesTest, DrawFrameDegenerateSizes) {
    Pattern();
    const std::string before = Snapshot();
    // One row or one column leaves no room for two opposite edges, so nothing is drawn, not even
    // the caption.
    scr::DrawFrame(5, 5, 1, 10, 0x1E, 0x70, scr::FrameStyle(1), true, "x");
    scr::DrawFrame(5, 5, 10, 1, 0x1E, 0x70, scr::FrameStyle(1), true, "x");
    EXPECT_EQ(Snapshot(), before);
    // Height 2 gives two edges with no row between them, so the clear must not spill onto row 7.
    scr::DrawFrame(5, 5, 2, 4, 0x1E, 0x70, scr::FrameStyle(1), true, "");
    EXPECT_EQ(headless::RowText(5, 5, 4), "\xC9\xCD\xCD\xBB");
    EXPECT_EQ(headless::RowText(6, 5, 4), "\xC8\xCD\xCD\xBC");
    EXPECT_EQ(headless::CharAt(7, 5), 'h');
}

TEST_F(FramesTest, CaptionPlacement) {
    struct Case {
        int width;
        std::string caption;
        int col, expectedStart;
    };
    // The start is col + (width - length) div 2, divided towards zero. For 14 characters in width
    // 10, -4 div 2 = -2, which gives 20 - 2 = 18.
    const Case cases[] = {
        {20, "Title", 10, 17},          // (20 - 5) div 2 = 7
        {10, "CaptionTooLong", 20, 18}, // longer than the frame: starts to its left
        {10, "NineChars", 20, 20},      // w = 0: at col - (9 - 10) div 2
    };
    for (const auto& c : cases) {
        headless::Reset();
        scr::DrawFrame(2, c.col, 3, c.width, 0x1E, 0x4F, scr::FrameStyle(1), true, c.caption);
        EXPECT_EQ(headless::RowText(2, c.expectedStart, static_cast<int>(c.caption.size())),
                  c.caption)
            << c.caption;
        // The caption takes the inside attribute, not the border's 0x1E.
        EXPECT_EQ(headless::AttrAt(2, c.expectedStart), 0x4F) << c.caption;
    }
}

// A console write to the last cell scrolls the screen, so the bottom right corner must get there
// without one. After a scroll that corner would stand in row 24, where the side is expected.
TEST_F(FramesTest, WholeScreenFrameDoesNotScroll) {
    scr::DrawFrame(1, 1, 25, 80, 0x1F, 0x1F, scr::FrameStyle(1), true, "Caption");
    EXPECT_EQ(headless::CharAt(1, 1), 0xC9);
    EXPECT_EQ(headless::CharAt(1, 80), 0xBB);
    EXPECT_EQ(headless::CharAt(25, 1), 0xC8);
    EXPECT_EQ(headless::CharAt(25, 80), 0xBC);
    EXPECT_EQ(headless::CharAt(24, 80), 0xBA);
    EXPECT_EQ(headless::RowText(1, 37, 7), "Caption");
    EXPECT_EQ(scr::CurrentWindow().bottom, 25);
    EXPECT_EQ(scr::CursorRow(), 1);
}

TEST_F(FramesTest, AlertBoxGeometryTonesAndRestore) {
    Pattern();
    const std::string before = Snapshot();
    const std::string text(49, 'T');
    std::vector<std::string> rows; // rows 10-12 as shown during the first pause
    // The box is gone again when AlertBox returns, so its rows are read from inside the pause.
    headless::OnPause([&](unsigned) {
        if (rows.empty())
            for (int r = 10; r <= 12; ++r) rows.push_back(headless::RowText(r));
    });
    scr::AlertBox(text);
    ASSERT_EQ(rows.size(), 3u);
    // The box is 4 columns wider than the text, for a border and a blank on each side: 49 + 4 =
    // 53, columns 14 to 66. String indexes are one less than columns, and 'k' is the pattern of
    // row 10.
    EXPECT_EQ(rows[0].substr(12, 3), "k\xC9\xCD"); // box from column 14
    EXPECT_EQ(rows[0].substr(64, 3), "\xCD\xBBk"); // to column 66
    EXPECT_EQ(rows[1].substr(13, 4), "\xBA TT");   // text from column 16
    EXPECT_EQ(rows[1].substr(63, 3), "T \xBA");
    EXPECT_EQ(rows[2][65], '\xBC');
    EXPECT_EQ(Snapshot(), before);
    const auto& tones = headless::Tones();
    ASSERT_EQ(tones.size(), 4u);
    // A frequency of 0 ends the sound. Each tone lasts 100 ms, until the next entry begins.
    const unsigned hz[] = {2500, 3500, 2000, 0};
    const uint64_t at[] = {0, 100, 200, 300};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tones[i].hz, hz[i]);
        EXPECT_EQ(tones[i].atMillis, at[i]);
    }
    // 300 ms of tones, then 5000 ms with the box standing.
    EXPECT_EQ(headless::PausedMillis(), 5300u);
}

TEST_F(FramesTest, NoticeAndFileErrorBoxesRestoreAndTime) {
    Pattern();
    const std::string before = Snapshot();
    std::string shown;
    uint8_t textAttr = 0;
    headless::OnPause([&](unsigned) {
        if (shown.empty()) shown = headless::RowText(11);
        // 0 means "not read yet" here, which works because the expected attribute is not 0.
        if (textAttr == 0) textAttr = headless::AttrAt(11, 32);
    });
    scr::NoticeBox("Number not valid!");
    EXPECT_EQ(shown.substr(0, 2), "\xBA ");
    EXPECT_EQ(shown.substr(31, 17), "Number not valid!"); // centred: from column 32
    EXPECT_EQ(shown[79], '\xBA');
    EXPECT_EQ(textAttr, 0x21);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(headless::Tones().size(), 2u);
    EXPECT_EQ(headless::Tones()[0].hz, 2500u);
    EXPECT_EQ(headless::Tones()[1].hz, 0u);
    EXPECT_EQ(headless::Tones()[1].atMillis, 250u);
    // 250 ms of tone and 2000 ms of waiting.
    EXPECT_EQ(headless::PausedMillis(), 2250u);

    std::string errorRow;
    // This hook takes the place of the first one. It has no guard, so it keeps the row from the
    // last pause, when the box must still be up.
    headless::OnPause([&](unsigned) { errorRow = headless::RowText(16); });
    scr::FileErrorBox("Cannot open file");
    EXPECT_EQ(errorRow.substr(3, 1), "\xBA");
    EXPECT_EQ(errorRow.substr(74, 1), "\xBA");
    EXPECT_EQ(errorRow.substr(31, 16), "Cannot open file"); // centred in 5-75: column 32
    EXPECT_EQ(Snapshot(), before);
    // The count is still 2 from the notice before: the file error box makes no sound.
    EXPECT_EQ(headless::Tones().size(), 2u);
    // The total runs on from 2250, so this box waits 3000 ms.
    EXPECT_EQ(headless::PausedMillis(), 5250u);
    EXPECT_EQ(headless::KeysLeft(), 0u);
}

// ---- VerticalMenu ----

const std::vector<std::string> kFour = {"First", "Second", "Third", "Fourth"};

// Shared by both menus: the item selected at the start, the key bytes, and the item number
// returned, with 0 for Escape.
struct MenuCase {
    const char* name;
    int first;
    std::string keys;
    int result;
};

TEST_F(FramesTest, VerticalMenuKeys) {
    // An extended key is a 0 byte and a scan code, 'H' (72) for up and 'P' (80) for down. The
    // explicit length 3 is needed because the leading 0 would end a plain C string at once.
    const MenuCase cases[] = {
        {"enter", 2, "\r", 2},
        {"up wraps to the last", 1, std::string("\0H\r", 3), 4},
        {"down wraps to the first", 4, std::string("\0P\r", 3), 1},
        {"space is down", 1, "  \r", 3},
        {"plain H acts as up", 3, "H\r", 2},
        {"escape", 3, std::string("\0P\x1b", 3), 0},
        {"other keys ignored", 2, "xq\t\r", 2},
        {"selection 0 starts on item 1", 0, "\r", 1},
        {"selection 0 then up", 0, std::string("\0H\r", 3), 4},
    };
    for (const auto& c : cases) {
        headless::Reset();
        headless::Keys(c.keys);
        EXPECT_EQ(scr::VerticalMenu(c.first, kFour, 10, 5, 8, 12, 0x1F, 0x70), c.result) << c.name;
        // The menu must stop reading at Enter or Escape and still use up the keys it ignores.
        EXPECT_EQ(headless::KeysLeft(), 0u) << c.name;
    }
}

TEST_F(FramesTest, VerticalMenuBarFollowsTheSelection) {
    headless::Keys(std::string("\0P\r", 3));
    ASSERT_EQ(scr::VerticalMenu(1, kFour, 10, 5, 8, 12, 0x1F, 0x70), 2);
    EXPECT_EQ(headless::RowText(6, 10, 6), "Second");
    // The bar starts at column 8 and is 12 wide, so it covers columns 8-19, wider than the text at
    // column 10. Column 20 must keep the screen's attribute 7.
    for (int col = 8; col < 20; ++col) {
        EXPECT_EQ(headless::AttrAt(5, col), 0x1F) << col; // the bar left in the item colour
        EXPECT_EQ(headless::AttrAt(6, col), 0x70) << col;
    }
    EXPECT_EQ(headless::AttrAt(6, 20), 7);
}

// ---- MenuBar ----

const std::vector<std::string> kSeven = {"ListFiles", "ExtractAl", "Single", "Create",
                                         "ViewTx",    "Delete",    "QuitArc"};
const std::vector<std::string> kSevenDesc = {
    "List every member", "Extract all", "Extract one", "Make an archive",
    "Read a text",       "Erase",       "Leave"};

// Gives the 1-based column of the first match, or 0 if the text is not in the row.
int FindText(int row, const std::string& text) {
    std::string line = headless::RowText(row);
    auto at = line.find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

TEST_F(FramesTest, MenuBarLayoutOnOnePage) {
    headless::Keys("\r");
    ASSERT_EQ(scr::MenuBar(1, kSeven, kSevenDesc, 76, 3, 20, 0x1F, 0x70, 0x0E), 1);
    // Three blanks separate the names: "ListFiles" takes columns 3-11, so the next name starts at
    // 3 + 9 + 3 = 15.
    const int cols[] = {3, 15, 27, 36, 45, 54, 63};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(FindText(20, kSeven[i]), cols[i]) << kSeven[i];
    EXPECT_EQ(headless::AttrAt(20, 3), 0x70);
    // Column 12 is the first blank after the name, so the highlight covers the name alone.
    EXPECT_EQ(headless::AttrAt(20, 12), 0x1F);
    EXPECT_EQ(headless::RowText(21, 3, 17), "List every member");
    EXPECT_EQ(headless::AttrAt(21, 3), 0x0E);
}

TEST_F(FramesTest, MenuBarPaging) {
    // Bar width 60: the seventh item begins page 2.
    headless::Keys(std::string("\0M", 2));
    // A second call adds to the keys already scripted, so the menu sees Right and then Escape.
    headless::Keys("\x1b");
    EXPECT_EQ(scr::MenuBar(6, kSeven, kSevenDesc, 60, 3, 20, 0x1F, 0x70, 0x0E), 0);
    // The seventh name would start at column 63, past the bar's end at 62, so it is drawn at
    // column 3 of a new page.
    EXPECT_EQ(FindText(20, "QuitArc"), 3);
    EXPECT_EQ(FindText(20, "ListFiles"), 0);
    EXPECT_EQ(headless::AttrAt(20, 3), 0x70);
    EXPECT_EQ(headless::RowText(21, 3, 12), "Leave       "); // the longer description was blanked

    // Movement wraps over both pages: right from 7 gives 1 and left from 1 gives 7. The scan codes
    // are 'M' (77) for right and 'K' (75) for left.
    const MenuCase cases[] = {
        {"right from the last returns to item 1", 7, std::string("\0M\r", 3), 1},
        {"left from item 1 goes to the last", 1, std::string("\0K\r", 3), 7},
        {"left from the first of page 2", 7, std::string("\0K\r", 3), 6},
        {"space is right", 2, " \r", 3},
        {"plain M acts as right", 2, "M\r", 3},
        {"plain K acts as left", 2, "K\r", 1},
        {"other keys ignored", 4, std::string("\0x\r", 3), 4},
        {"selection 0 starts on item 1", 0, "\r", 1},
    };
    for (const auto& c : cases) {
        headless::Reset();
        headless::Keys(c.keys);
        EXPECT_EQ(scr::MenuBar(c.first, kSeven, kSevenDesc, 60, 3, 20, 0x1F, 0x70, 0x0E), c.result)
            << c.name;
    }
    headless::Reset();
    headless::Keys(std::string("\0M\r", 3));
    ASSERT_EQ(scr::MenuBar(7, kSeven, kSevenDesc, 60, 3, 20, 0x1F, 0x70, 0x0E), 1);
    // Wrapping to item 1 must redraw page 1 as well, not just change the number returned.
    EXPECT_EQ(FindText(20, "ListFiles"), 3);
    EXPECT_EQ(FindText(20, "QuitArc"), 0);
}

} // namespace
