// The text screen against the headless console: direct writes, cursor-driven writes, console
// writes in a window, line input and key folding.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/headless.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"

namespace {

using testsupport::KeysUsedUp;

// Adds nothing to the session; it gives these tests a group name of their own.
class ScreenTest : public testsupport::HeadlessSession {};

TEST_F(ScreenTest, WriteAtRunsOnToTheNextRow) {
    // Columns 75-80 take six characters, and the other four run on into row 6, columns 1-4. Column
    // 5 keeps attribute 7, which shows that the write stops with the text.
    scr::WriteAt(5, 75, 0x1E, "ABCDEFGHIJ");
    EXPECT_EQ(headless::RowText(5, 75, 6), "ABCDEF");
    EXPECT_EQ(headless::RowText(6, 1, 5), "GHIJ ");
    EXPECT_EQ(headless::AttrAt(6, 4), 0x1E);
    EXPECT_EQ(headless::AttrAt(6, 5), 7);
    // The cursor does not move.
    EXPECT_EQ(scr::CursorRow(), 1);
    EXPECT_EQ(scr::CursorColumn(), 1);
}

TEST_F(ScreenTest, EmptyTextsAndBlocksChangeNothing) {
    scr::WriteAt(3, 3, 0x70, "");
    scr::FillBlock(3, 3, 0, 5, 0x70, 'x');
    scr::FillBlock(3, 3, 5, 0, 0x70, 'x');
    scr::FillAttr(3, 3, 0, 5, 0x70);
    scr::CellBuffer buffer{};
    // Filled with 'q' so that a restore which wrongly wrote a cell would be seen on the blank row.
    buffer.fill('q');
    scr::RestoreBlock(3, 3, 0, 4, buffer);
    EXPECT_EQ(headless::RowText(3), std::string(80, ' '));
    EXPECT_EQ(headless::AttrAt(3, 3), 7);
}

TEST_F(ScreenTest, WritesOffTheScreenAreDropped) {
    // "ABC" fits in columns 78-80 and the rest falls off the end of the screen.
    scr::WriteAt(25, 78, 0x70, "ABCDEF");
    // Rows 24 and 25 of the five are on the screen, so the fill replaces "ABC" with "###" and
    // drops the rows below.
    scr::FillBlock(24, 70, 5, 20, 0x70, '#');
    // Row 0 lies wholly before the first cell. The text must not turn up in row 1.
    scr::WriteAt(0, 1, 0x70, "hidden");
    EXPECT_EQ(headless::RowText(25, 78, 3), "###");
    EXPECT_EQ(headless::RowText(1, 1, 6), std::string(6, ' '));
}

struct CenterCase {
    int left, right, length, startCol;
};

TEST_F(ScreenTest, WriteCenteredStartColumns) {
    // The start is (left + right + 1 - length) div 2: for 5-75 and 4 characters, 77 div 2 = 38.
    // With 81 characters in 80 columns it is 1 div 2 = 0, one cell before the row begins.
    const CenterCase cases[] = {
        {1, 80, 80, 1}, {1, 80, 10, 36}, {1, 80, 9, 36}, {5, 75, 4, 38}, {1, 80, 81, 0},
    };
    for (const auto& c : cases) {
        headless::Reset();
        std::string text(c.length, 'x');
        scr::WriteCentered(12, c.left, c.right, 0x0F, text);
        // Finds the leftmost 'x' of the row; 0 remains if there is none, which fails the check for
        // a start of 1 or more.
        int first = 0;
        for (int col = 1; col <= 80; ++col)
            if (headless::CharAt(12, col) == 'x') {
                first = col;
                break;
            }
        if (c.startCol >= 1)
            EXPECT_EQ(first, c.startCol) << c.left << "-" << c.right << " length " << c.length;
        else
            EXPECT_EQ(headless::CharAt(11, 80), 'x') << "starts at column 0: the cell before";
    }
}

TEST_F(ScreenTest, WriteLineCenteredStartsOneColumnLeftOfWriteCentered) {
    // WriteCentered puts 9 or 10 characters at column 36; here both lengths start at 35.
    scr::WriteLineCentered(4, 0x0E, "123456789");
    EXPECT_EQ(headless::CharAt(4, 35), '1');
    EXPECT_EQ(headless::AttrAt(4, 35), 0x0E);
    scr::WriteLineCentered(5, 0x0E, "1234567890");
    EXPECT_EQ(headless::CharAt(5, 35), '1');
    // This write moves the cursor to just after the text, 35 + 10 = 45, but its attribute must not
    // stay behind in TextAttr.
    EXPECT_EQ(scr::CursorColumn(), 45);
    EXPECT_EQ(scr::TextAttr, 7);
}

TEST_F(ScreenTest, SaveAndRestoreBlockGiveBackCellsAndAttributes) {
    // Each cell gets a pair of its own: the attribute less the character is 2r, which gives the
    // row, and the character then gives the column. A cell restored to the wrong place cannot look
    // right.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            scr::WriteAt(r, c, static_cast<uint8_t>(r * 3 + c),
                         std::string(1, static_cast<char>(r + c)));
    scr::CellBuffer whole{};
    scr::SaveBlock(1, 1, 25, 80, whole);
    scr::CellBuffer part{};
    // The first saved row takes columns 70-80 of row 8 and then columns 1-9 of row 9. Cell (9, 10)
    // is therefore the first one not saved.
    scr::SaveBlock(8, 70, 4, 20, part); // runs past column 80 onto the next rows
    uint8_t before[4000];
    for (int i = 0; i < 4000; ++i) before[i] = platform::Video()[i];

    scr::FillBlock(1, 1, 25, 80, 0x4F, '*');
    scr::RestoreBlock(8, 70, 4, 20, part);
    EXPECT_EQ(headless::CharAt(9, 70), before[((8 * 80) + 69) * 2]);
    EXPECT_EQ(headless::CharAt(9, 9), before[((8 * 80) + 8) * 2]);
    EXPECT_EQ(headless::CharAt(9, 10), '*'); // past the saved cells
    scr::RestoreBlock(1, 1, 25, 80, whole);
    // ASSERT stops at the first wrong byte, where EXPECT could report thousands.
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(platform::Video()[i], before[i]) << "byte " << i;
}

TEST_F(ScreenTest, SaveAndRestoreRegionKeepTheirPlace) {
    scr::WriteAt(3, 10, 0x1F, "region");
    // A region carries row, column, height and width in its first four bytes, then character and
    // attribute pairs. RestoreRegion can therefore do without a position.
    scr::ScreenRegion region{};
    scr::SaveRegion(3, 10, 2, 6, region);
    EXPECT_EQ(region[0], 3);
    EXPECT_EQ(region[1], 10);
    EXPECT_EQ(region[2], 2);
    EXPECT_EQ(region[3], 6);
    EXPECT_EQ(region[4], 'r');
    EXPECT_EQ(region[5], 0x1F);
    EXPECT_EQ(scr::CursorRow(), 4); // left on the last cell visited
    EXPECT_EQ(scr::CursorColumn(), 15);
    scr::FillBlock(1, 1, 25, 80, 0x07, ' ');
    // Moved away first, so that the cursor check after the restore proves RestoreRegion moved it.
    scr::SetCursor(1, 1);
    scr::RestoreRegion(region);
    EXPECT_EQ(headless::RowText(3, 10, 6), "region");
    EXPECT_EQ(headless::AttrAt(3, 15), 0x1F);
    EXPECT_EQ(scr::CursorRow(), 4);
    EXPECT_EQ(scr::CursorColumn(), 15);
}

TEST_F(ScreenTest, FillAttrKeepsCharactersAndPaintAttrMovesTheCursor) {
    scr::WriteAt(7, 1, 0x07, "highlight");
    scr::FillAttr(7, 1, 1, 9, 0x70);
    EXPECT_EQ(headless::RowText(7, 1, 9), "highlight");
    EXPECT_EQ(headless::AttrAt(7, 9), 0x70);
    // Columns 2-4 are painted and the cursor ends on the last of them; column 1 keeps 0x70 from
    // the fill before.
    scr::PaintAttr(7, 2, 1, 3, 0x1E);
    EXPECT_EQ(headless::AttrAt(7, 1), 0x70);
    EXPECT_EQ(headless::AttrAt(7, 4), 0x1E);
    EXPECT_EQ(scr::CursorRow(), 7);
    EXPECT_EQ(scr::CursorColumn(), 4);
    scr::PaintChars(9, 5, 2, 3, 0xCD, 0x21);
    EXPECT_EQ(headless::RowText(10, 5, 4), "\xCD\xCD\xCD ");
    EXPECT_EQ(headless::AttrAt(9, 7), 0x21);
}

TEST_F(ScreenTest, MakeAttrTable) {
    struct Case {
        int fg, bg;
        uint8_t attr;
    };
    // The background keeps its low three bits, so the blink bit is never set: 15 becomes 7 and
    // gives 0x74 with foreground 4, and 8 becomes 0 and gives 0x0F with 15.
    const Case cases[] = {{4, 15, 0x74}, {15, 0, 0x0F}, {14, 1, 0x1E}, {0, 7, 0x70}, {15, 8, 0x0F}};
    for (const auto& c : cases) EXPECT_EQ(scr::MakeAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
}

TEST_F(ScreenTest, CursorShapes) {
    // A shape unlike the normal 6-7 of the colour screen, so CursorOn must give back what it found
    // and not a fixed shape.
    platform::SetCursorShape(12, 13);
    scr::CursorOff();
    // A start line of 32 or more hides the cursor.
    EXPECT_GE(platform::CursorStart(), 32);
    scr::CursorOn();
    EXPECT_EQ(platform::CursorStart(), 12);
    EXPECT_EQ(platform::CursorEnd(), 13);
    scr::HideCursor();
    EXPECT_EQ(platform::CursorStart(), 32);
    scr::NormalCursor();
    EXPECT_EQ(platform::CursorStart(), 6);
    EXPECT_EQ(platform::CursorEnd(), 7);

    headless::SetMonochrome(true);
    scr::ScreenInit();
    EXPECT_EQ(scr::QueryVideoMode(), 7);
    scr::NormalCursor();
    EXPECT_EQ(platform::CursorStart(), 12);
    EXPECT_EQ(platform::CursorEnd(), 13);
    headless::SetMonochrome(false);
    scr::ScreenInit();
    EXPECT_EQ(scr::QueryVideoMode(), 3);
}

TEST_F(ScreenTest, GetKeyFoldsExtendedKeysAndUpperCases) {
    struct Case {
        std::string bytes;
        uint8_t key;
    };
    // Extended keys come out as scan code + 128: 'D' is 68 and gives 196, 0x0F gives 143. Letters
    // a-z become capitals, while a single high byte such as 0xE1 passes unchanged.
    const Case cases[] = {
        {"a", 'A'},
        {"z", 'Z'},
        {"A", 'A'},
        {"1", '1'},
        {"\x1B", 27},
        {"\r", 13},
        {std::string("\0D", 2), scr::KeyF10},
        {std::string("\0;", 2), scr::KeyF1},
        {std::string("\0H", 2), scr::KeyUp},
        {std::string("\0Q", 2), scr::KeyPgDn},
        {std::string("\0\x0F", 2), 143},
        {std::string("\0\x73", 2), 243},
        {"\xE1", 0xE1},
    };
    for (const auto& c : cases) {
        headless::Keys(c.bytes);
        EXPECT_EQ(scr::GetKey(), c.key) << "bytes " << c.bytes.size();
        EXPECT_EQ(headless::KeysLeft(), 0u);
    }
    // With nothing behind the 0, GetKey must return it without waiting for a scan code, as that
    // wait would throw.
    headless::Keys(std::string(1, '\0')); // a lone 0 byte stays 0
    EXPECT_EQ(scr::GetKey(), 0);
}

TEST_F(ScreenTest, WaitingAfterTheScriptFails) {
    EXPECT_THROW(scr::GetKey(), KeysUsedUp);
    EXPECT_THROW(scr::ConsoleReadLine(), KeysUsedUp);
}

// ---- Console writes ----

TEST_F(ScreenTest, ConsoleWriteWrapsAndScrollsInsideTheWindow) {
    scr::WriteAt(4, 1, 0x07, "outside-left");
    scr::WriteAt(9, 30, 0x07, "below");
    // The arguments are left, top, right, bottom in screen columns and rows; the cursor is then
    // counted from the window's corner.
    scr::SetWindow(21, 5, 30, 8); // 10 columns, 4 rows
    scr::TextAttr = 0x1F;
    scr::ClearWindow();
    // Ten characters fill the first row and "abc" wraps to the second, which leaves the cursor at
    // column 4, row 2 of the window.
    scr::ConsoleWrite("0123456789abc");
    EXPECT_EQ(headless::RowText(5, 21, 10), "0123456789");
    EXPECT_EQ(headless::RowText(6, 21, 3), "abc");
    EXPECT_EQ(scr::CursorColumn(), 4);
    EXPECT_EQ(scr::CursorRow(), 2);
    scr::ConsoleWrite("\r\nline3\r\nline4\r\nline5");
    // One scroll: the first line left the window, the rest of the screen is untouched.
    EXPECT_EQ(headless::RowText(5, 21, 10), "abc       ");
    EXPECT_EQ(headless::RowText(8, 21, 10), "line5     ");
    // The row brought in by the scroll is blanked in TextAttr, so even the cells after "line5" are
    // 0x1F.
    EXPECT_EQ(headless::AttrAt(8, 30), 0x1F);
    EXPECT_EQ(headless::RowText(4, 1, 12), "outside-left");
    EXPECT_EQ(headless::RowText(9, 30, 5), "below");
    EXPECT_EQ(scr::CursorRow(), 4);
    EXPECT_EQ(scr::CurrentWindow().left, 21);
}

TEST_F(ScreenTest, ConsoleControlCharacters) {
    scr::MoveCursor(10, 3);
    // Backspace moves without erasing: two steps back from column 13 put the 'X' over 'b', and 'c'
    // stays.
    scr::ConsoleWrite("abc\b\bX");
    EXPECT_EQ(headless::RowText(3, 10, 3), "aXc");
    scr::ConsoleWrite("\rY");
    EXPECT_EQ(headless::CharAt(3, 1), 'Y');
    scr::ConsoleWrite("\b\b\bZ"); // not past the left edge
    EXPECT_EQ(headless::CharAt(3, 1), 'Z');
    scr::ConsoleWrite("\nQ"); // line feed keeps the column
    EXPECT_EQ(headless::CharAt(4, 2), 'Q');
    // The bell is counted but takes up no cell, so the place after 'Q' stays blank.
    scr::ConsoleWrite("\a");
    EXPECT_EQ(headless::Bells(), 1);
    EXPECT_EQ(headless::CharAt(4, 3), ' ');
}

TEST_F(ScreenTest, WritingTheLastCellOfTheScreenScrolls) {
    scr::WriteAt(1, 1, 0x07, "top line");
    // A cursor-driven write, unlike WriteAt, steps on after the last cell and scrolls. The 'x'
    // moves up to row 24 and the top line is lost.
    scr::WriteColored(25, 80, 0x70, "x");
    EXPECT_EQ(headless::CharAt(24, 80), 'x');
    EXPECT_EQ(headless::RowText(1, 1, 8), std::string(8, ' '));
    EXPECT_EQ(scr::CursorRow(), 25);
    EXPECT_EQ(scr::CursorColumn(), 1);
}

TEST_F(ScreenTest, MoveCursorOutsideTheWindowIsIgnored) {
    // The window is 30 columns by 10 rows. Its column 5, row 2 is screen column 11 + 4 = 15, row 6
    // + 1 = 7.
    scr::SetWindow(11, 6, 40, 15);
    scr::MoveCursor(5, 2);
    EXPECT_EQ(platform::HardwareCursorRow(), 7);
    EXPECT_EQ(platform::HardwareCursorColumn(), 15);
    // Each pair is just one step outside, over one of the four edges. The cursor must stay where
    // the last valid move put it.
    const int outside[][2] = {{0, 1}, {1, 0}, {31, 1}, {1, 11}};
    for (const auto& p : outside) {
        scr::MoveCursor(p[0], p[1]);
        EXPECT_EQ(scr::CursorColumn(), 5);
        EXPECT_EQ(scr::CursorRow(), 2);
    }
    scr::SetWindow(1, 1, 81, 25); // not a window of this screen: ignored
    EXPECT_EQ(scr::CurrentWindow().right, 40);
}

TEST_F(ScreenTest, ForegroundAndBackground) {
    scr::TextAttr = 0x07;
    scr::SetBackground(1);
    scr::SetForeground(14);
    EXPECT_EQ(scr::TextAttr, 0x1E);
    // The background is cut to three bits, so 12 becomes 4, and the foreground 14 set before is
    // kept.
    scr::SetBackground(12);
    EXPECT_EQ(scr::TextAttr, 0x4E);
}

// ---- Line input ----

struct LineCase {
    const char* name;
    std::string keys;
    std::string line;
};

TEST_F(ScreenTest, ConsoleReadLineEditing) {
    // Ctrl-S erases one character like Backspace, while Escape and Ctrl-A drop the whole line. The
    // "fine" case is split in two because 'f' would be read as part of the \x01 escape. In the
    // extended case both the 0 and the 'K' must be thrown away.
    const LineCase cases[] = {
        {"plain", "hello\r", "hello"},
        {"backspace", "helo\bp\r", "help"},
        {"ctrl-s", "abc\x13\x13x\r", "ax"},
        {"backspace on empty", "\b\bok\r", "ok"},
        {"escape", "wrong\x1bright\r", "right"},
        {"ctrl-a",
         "wrong\x01"
         "fine\r",
         "fine"},
        {"control ignored", "a\x02\x05\tb\r", "ab"},
        {"extended key dropped", std::string("a\0Kb\r", 5), "ab"},
        {"high characters kept", "\x82t\xE9\r", "\x82t\xE9"},
        {"empty", "\r", ""},
    };
    for (const auto& c : cases) {
        headless::Reset();
        scr::ScreenInit();
        scr::MoveCursor(5, 10);
        headless::Keys(c.keys);
        EXPECT_EQ(scr::ConsoleReadLine(), c.line) << c.name;
        // The two blanks after the line show that erased characters have left the screen as well
        // as the string.
        EXPECT_EQ(headless::RowText(10, 5, static_cast<int>(c.line.size()) + 2), c.line + "  ")
            << c.name;
        EXPECT_EQ(scr::CursorRow(), 11) << c.name;
        EXPECT_EQ(scr::CursorColumn(), 1) << c.name;
    }
}

TEST_F(ScreenTest, ConsoleReadLineStopsAt126Characters) {
    // The last four characters are refused, but the Enter after them must still end the line.
    headless::Keys(std::string(130, 'k') + "\r");
    EXPECT_EQ(scr::ConsoleReadLine(), std::string(126, 'k'));
}

TEST_F(ScreenTest, ConsoleReadLineRecallsThePreviousLine) {
    headless::Keys("abcdef\r");
    ASSERT_EQ(scr::ConsoleReadLine(), "abcdef");
    // Ctrl-D copies one character of the previous line and Ctrl-F the rest, from the current
    // position on. After "XY" the position is the third, so two Ctrl-D bring 'c' and 'd'.
    const LineCase cases[] = {
        {"one character", "\x04\r", "a"},
        {"characters at this position", "XY\x04\x04\r", "XYcd"},
        {"all the rest", "a\x06\r", "abcdef"},
        {"nothing beyond the end", "\x06\x04\x04\r", "abcdef"},
    };
    for (const auto& c : cases) {
        headless::Keys(c.keys);
        EXPECT_EQ(scr::ConsoleReadLine(), c.line) << c.name;
        // Each line read becomes the line to recall.
        headless::Keys("abcdef\r");
        // Puts "abcdef" back as the line to recall; without this the second case would draw on the
        // "a" left by the first.
        scr::ConsoleReadLine();
    }
}

TEST_F(ScreenTest, ConsoleReadLineEraseReachesTheScreen) {
    scr::MoveCursor(1, 2);
    headless::Keys("abc\b\b");
    headless::Keys("\r");
    EXPECT_EQ(scr::ConsoleReadLine(), "a");
    EXPECT_EQ(headless::RowText(2, 1, 4), "a   ");
}

} // namespace
