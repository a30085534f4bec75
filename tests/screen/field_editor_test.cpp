/*
 * Drives the one-line field editor and the number reader with scripted keys on a headless screen.
 * The key list decides how an edit stops: either a key ends it and the edited text is checked, or
 * the keys run out, KeysUsedUp is thrown, and the field is read back from the screen. The editor
 * keeps its insert mode and recall text between edits, so the fixture resets them and table tests
 * call SetUp again for each row. Two plain tests at the end of the editor cases cover the text
 * helpers and number conversion without a screen.
 */
#include "screen/field_editor.h"
#include "screen/field_editor_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"

namespace {

using testsupport::KeysUsedUp;

// An extended key is two bytes, a zero and then the scan code. The braces build the string from a
// list of characters; a literal starting with a zero byte would give an empty string.
std::string Ext(uint8_t scan) { return std::string{'\0', char(scan)}; }

const std::string kLeft = Ext(headless::kLeft);
const std::string kRight = Ext(headless::kRight);
const std::string kDel = Ext(headless::kDel);
const std::string kIns = Ext(headless::kIns);
const std::string kShiftTab = Ext(headless::kShiftTab);

constexpr int kRow = 5;
constexpr int kCol = 10;

// The editor's beep is recognized by its pitch of 3500 Hz; other tones in the log do not count.
bool Beeped() {
    for (const headless::ToneEvent& t : headless::Tones())
        if (t.hz == 3500) return true;
    return false;
}

class FieldEditor : public testsupport::HeadlessSession {
protected:
    void SetUp() override {
        HeadlessSession::SetUp();
        scr::SetWindow(1, 1, 80, 25);
        // EndShowsTheResultFromTheFirstColumn expects this attribute on the finished field.
        scr::TextAttr = 0x1E;
        // Brings back the first-use recall text, which the two "first recall text" rows rely on.
        scr::ResetFieldEditor();
    }

    // Runs an edit that must end by itself; returns the edited text.
    std::string Finish(int width, const std::string& start, const std::string& keys) {
        headless::Keys(keys);
        std::string text = start;
        scr::EditField(kRow, kCol, text, width);
        // Nothing may be left over, so the edit has to end on the last key given and not before
        // it.
        EXPECT_EQ(headless::KeysLeft(), 0u);
        return text;
    }

    // Runs keys into an edit that is still going when they are used up; returns the field as
    // shown and sets p to the cursor position within it.
    std::string Pending(int width, const std::string& start, const std::string& keys, int& p) {
        headless::Keys(keys);
        std::string text = start;
        // The exception leaves EditField before a result is delivered, so the field has to be read
        // from the screen instead of from text.
        EXPECT_THROW(scr::EditField(kRow, kCol, text, width), KeysUsedUp);
        EXPECT_EQ(platform::HardwareCursorRow(), kRow);
        // Positions count from 1: with the field at column 10, a cursor in column 12 is position
        // 3.
        p = platform::HardwareCursorColumn() - kCol + 1;
        return headless::RowText(kRow, kCol, width);
    }
};

// One edit that runs out of keys: field is the expected screen content padded to width, p the
// expected cursor position.
struct PendingCase {
    const char* what;
    int width;
    std::string start, keys, field;
    int p;
    bool beep;
};

TEST_F(FieldEditor, KeysThatKeepTheEditGoing) {
    // Fill copies the character left of the cursor to the end: in "AB" at position 3 the B spreads
    // to give "ABBBB", while at position 1 the first character itself is used. Right-justify puts
    // the cursor on the first character moved, so "ab" in 5 columns gives position 4. Tab and
    // shift-tab stop at word starts, with blanks and full stops as separators: "one two.three" has
    // them at 1, 5 and 9.
    const PendingCase cases[] = {
        {"fill from 3 copies position 2", 5, "AB", kRight + kRight + "\x06", "ABBBB", 3, false},
        {"fill from 2 copies position 1", 5, "AB", kRight + "\x06", "AAAAA", 2, false},
        {"fill from 1 copies position 1", 5, "AB", "\x06", "AAAAA", 1, false},
        {"right-justify", 5, "ab", "\x12", "   ab", 4, false},
        {"right-justify a full field", 3, "abc", "\x12", "abc", 1, false},
        {"right-justify a blank field", 4, "", kRight + "\x12", "    ", 1, false},
        {"tab to the next word", 13, "one two.three", "\t", "one two.three", 5, false},
        {"tab over a full stop", 13, "one two.three", "\t\t", "one two.three", 9, false},
        {"tab stops at the last position", 13, "one two.three", "\t\t\t", "one two.three", 13,
         false},
        {"shift-tab to the previous word", 13, "one two.three", "\t\t" + kShiftTab, "one two.three",
         5, false},
        {"shift-tab to the first word", 13, "one two.three", "\t\t" + kShiftTab + kShiftTab,
         "one two.three", 1, false},
        {"shift-tab at the first position beeps", 5, "abc", kShiftTab, "abc  ", 1, true},
        {"backspace at the first position beeps", 5, "abc", "\b", "abc  ", 1, true},
        {"left at the first position beeps", 5, "abc", kLeft, "abc  ", 1, true},
        {"right at the last position beeps", 3, "abc", kRight + kRight + kRight, "abc", 3, true},
        {"backspace deletes left of the cursor", 5, "abcde", kRight + kRight + "\b", "acde ", 2,
         false},
        {"del deletes at the cursor", 5, "abcde", kRight + kDel, "acde ", 2, false},
        {"overwrite", 5, "abcde", "XY", "XYcde", 3, false},
        {"insert pushes the last character out", 5, "abcde", kIns + "XY", "XYabc", 3, false},
        {"escape is typed", 3, "abc", "\x1b",
         "\x1b"
         "bc",
         2, false},
        {"lower case", 6, "AbC1Z", "\x04", "abc1z ", 1, false},
        {"upper case", 6, "aBc1z", kRight + "\x15", "ABC1Z ", 2, false},
        {"remove leading blanks", 6, "  ab c", kRight + kRight + kRight + "\x0c", "ab c  ", 1,
         false},
        {"blank to the end", 5, "abcde", kRight + kRight + "\x18", "ab   ", 3, false},
        {"erase blanks the field", 5, "abc", kRight + "\x05", "     ", 1, false},
        {"restore the start and go on", 5, "abc", "XYZ\x13", "abc  ", 1, false},
        {"first recall text", 30, "", kRight + "\x10", "No previous data received     ", 1, false},
        {"first recall text cut to the width", 10, "", "\x10", "No previou", 1, false},
        {"erase then recall", 5, "abc", "\x05\x10", "abc  ", 1, false},
        {"a long start text is cut", 4, "abcdefgh", "", "abcd", 1, false},
    };
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once per test, not per row. Without this call the insert row
        // would leave insert mode on, and the escape row after it would push "abc" to the right
        // instead of overwriting the a.
        SetUp();
        int p = 0;
        EXPECT_EQ(Pending(c.width, c.start, c.keys, p), c.field);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(Beeped(), c.beep);
    }
}

// One edit that ends by itself; result is the text handed back, without blanks at either end.
struct FinishCase {
    const char* what;
    int width;
    std::string start, keys, result;
};

TEST_F(FieldEditor, KeysThatEndTheEdit) {
    // Ctrl-N and Ctrl-Q drop the changes, while the other endings keep what was typed. Filling the
    // last position ends the edit without Enter, in overwrite and insert mode alike. Trimming
    // removes blanks but leaves tabs.
    const FinishCase cases[] = {
        {"enter keeps the text, trimmed", 9, "  hello  ", "\r", "hello"},
        {"ctrl-c keeps the text", 5, "abc", "X\x03", "Xbc"},
        {"ctrl-n puts the start back", 5, "abc", "XY\x0e", "abc"},
        {"ctrl-q puts the start back", 5, "abc", kRight + kDel + "\x11", "abc"},
        {"ctrl-left", 5, "abc", "X" + Ext(headless::kCtrlLeft), "Xbc"},
        {"ctrl-right", 5, "abc", Ext(headless::kCtrlRight), "abc"},
        {"function key", 5, "abc", "Z" + Ext(headless::kF1), "Zbc"},
        {"home", 5, "abc", Ext(headless::kHome), "abc"},
        {"up", 5, "abc", Ext(headless::kUp), "abc"},
        {"pgdn", 5, "abc", Ext(headless::kPgDn), "abc"},
        {"typing past the last position", 3, "", "xyz", "xyz"},
        {"inserting past the last position", 3, "ab", kIns + kRight + kRight + "Z", "abZ"},
        {"an all-blank field gives an empty text", 4, "   ", "\r", ""},
        {"tabs are not blanks", 4, "\tab", "\r", "\tab"},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(Finish(c.width, c.start, c.keys), c.result);
    }
}

TEST_F(FieldEditor, TwentyFifthCharacterEndsA25Field) {
    const std::string typed(25, 'q');
    EXPECT_EQ(Finish(25, "", typed), typed);
    EXPECT_FALSE(Beeped());
}

TEST_F(FieldEditor, EndShowsTheResultFromTheFirstColumn) {
    // The trimmed text is drawn again from the first column: "hello" and four blanks replace the
    // two leading blanks, and the cursor returns to the start of the field.
    Finish(9, "  hello  ", "\r");
    EXPECT_EQ(headless::RowText(kRow, kCol, 9), "hello    ");
    EXPECT_EQ(headless::AttrAt(kRow, kCol), 0x1E);
    EXPECT_EQ(platform::HardwareCursorRow(), kRow);
    EXPECT_EQ(platform::HardwareCursorColumn(), kCol);
}

TEST_F(FieldEditor, RecallBufferHoldsTheLastFieldForTheNextEdit) {
    Finish(9, "  hello  ", "\r");
    // The buffer keeps the field as it stood before trimming, with its leading blanks, and blanks
    // follow up to the length compared here.
    EXPECT_EQ(scr::RecallBuffer.substr(0, 12), "  hello     ");
    int p = 0;
    EXPECT_EQ(Pending(12, "", "\x10", p), "  hello     ");
    SetUp();
    Finish(9, "  hello  ", "\r");
    // Recalling into a narrower field cuts the text: five columns take two blanks and "hel", and
    // the start text is replaced.
    EXPECT_EQ(Pending(5, "zzz", "\x10", p), "  hel");
}

TEST_F(FieldEditor, InsertModeAndCursorShape) {
    headless::Keys(kIns);
    std::string text = "abc";
    EXPECT_THROW(scr::EditField(kRow, kCol, text, 5), KeysUsedUp);
    EXPECT_TRUE(scr::InsertMode);
    EXPECT_EQ(platform::CursorStart(), 4);
    EXPECT_EQ(platform::CursorEnd(), 7);
    // The next edit starts in the mode the last one left, and every ending switches it off.
    EXPECT_EQ(Finish(5, "abc", "X\r"), "Xabc");
    EXPECT_FALSE(scr::InsertMode);
    EXPECT_EQ(platform::CursorStart(), 6);
    EXPECT_EQ(platform::CursorEnd(), 7);
}

TEST_F(FieldEditor, NeverWritesOutsideItsField) {
    scr::FillBlock(1, 1, 25, 80, 0x07, '#');
    Finish(5, "abc", kIns + "XYZ" + kRight + "\x06\x12\x0c\x10" + kLeft + kDel + "pq\r");
    // Columns 9 and 15 are the direct neighbours of the five-column field at column 10.
    EXPECT_EQ(headless::CharAt(kRow, kCol - 1), '#');
    EXPECT_EQ(headless::CharAt(kRow, kCol + 5), '#');
    EXPECT_EQ(headless::RowText(kRow + 1), std::string(80, '#'));

    // A field that would run past the right edge is cut there instead of wrapping.
    headless::Keys("\r");
    // Columns 78 to 80 leave room for three characters, and the returned text is cut as well. A
    // wrap would show in the first column of the next row.
    EXPECT_EQ(scr::EditText(kRow, 78, 10, "abcdefghij"), "abc");
    EXPECT_EQ(headless::CharAt(kRow + 1, 1), '#');
}

TEST_F(FieldEditor, RandomKeysStayInsideTheField) {
    // The fixed seed gives the same key sequences each time, so a failing run can be repeated.
    std::mt19937 rng(1987);
    const uint8_t scans[] = {15, 59, 68, 71, 72, 75, 77, 79, 80, 82, 83, 115, 116};
    for (int run = 0; run < 300; ++run) {
        SetUp();
        scr::FillBlock(1, 1, 25, 80, 0x07, '#');
        const int col = 1 + int(rng() % 80);
        const int width = 1 + int(rng() % 80);
        // The part of the field that fits on the row: at column 78 a width of 10 becomes 3.
        const int cut = std::min(width, 81 - col);
        std::string keys;
        for (int i = 0; i < 40; ++i) {
            if (rng() % 4 == 0)
                keys += Ext(scans[rng() % sizeof scans]);
            else
                keys += char(1 + rng() % 255);
        }
        headless::Keys(keys);
        std::string text(size_t(rng() % 90), 'a');
        // Both outcomes are fine, an edit that ends and one still going when the keys run out; the
        // screen check below follows either.
        try {
            scr::EditField(kRow, col, text, width);
            EXPECT_LE(int(text.size()), cut);
        } catch (const KeysUsedUp&) {
        }
        SCOPED_TRACE(::testing::Message() << "run " << run << " col " << col << " width " << width);
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                if (r != kRow || c < col || c >= col + cut) {
                    ASSERT_EQ(headless::CharAt(r, c), '#');
                }
    }
}

TEST_F(FieldEditor, EditTextTrimsAndStartsAtTheField) {
    // Three steps right from position 1 reach position 4, so the two blanks and the x land on 4 to
    // 6 and leave position 3 blank.
    headless::Keys(kRight + kRight + kRight + "  x\r");
    EXPECT_EQ(scr::EditText(kRow, kCol, 10, "ab"), "ab   x");
}

TEST(TextHelpers, TrimUpperBlanks) {
    EXPECT_EQ(scr::TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(scr::TrimBlanks("    "), "");
    EXPECT_EQ(scr::TrimBlanks("\ta\t"), "\ta\t");
    // Upper-casing changes a to z and leaves bytes above 127 alone; the next check shows that the
    // result is cut at 255 characters.
    EXPECT_EQ(scr::UpperCase("abz{`AZ 09\x81"), "ABZ{`AZ 09\x81");
    EXPECT_EQ(scr::UpperCase(std::string(300, 'a')), std::string(255, 'A'));
    EXPECT_EQ(scr::Blanks(3), "   ");
    EXPECT_EQ(scr::Blanks(0), "");
}

TEST(ConvertNumber, Table) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Leading blanks and one sign are accepted, then decimal digits or $ and hex digits, within
    // -32768 to 32767. Hex values do not wrap to negative: "$8000" is 32768 and fails, while
    // "-$8000" fits. A trailing blank or a tab fails too.
    const Case cases[] = {
        {"0", true, 0},           {"12", true, 12},         {"   12", true, 12},
        {"-5", true, -5},         {"+7", true, 7},          {"0000000000012", true, 12},
        {"32767", true, 32767},   {"-32768", true, -32768}, {"$1F", true, 31},
        {"$ff", true, 255},       {"-$10", true, -16},      {"$7FFF", true, 32767},
        {"-$8000", true, -32768}, {"32768", false, 0},      {"-32769", false, 0},
        {"$8000", false, 0},      {"$FFFF", false, 0},      {"99999999999999999999", false, 0},
        {"", false, 0},           {"   ", false, 0},        {"-", false, 0},
        {"$", false, 0},          {"12x", false, 0},        {"12 ", false, 0},
        {"1 2", false, 0},        {"1.5", false, 0},        {"\t5", false, 0},
        {"--5", false, 0},        {"$-5", false, 0},        {"1F", false, 0},
        {"$G", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value that no row yields, which shows that a failed conversion leaves the variable
        // untouched.
        int v = 4242;
        EXPECT_EQ(scr::ConvertNumber(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 4242);
    }
}

TEST_F(FieldEditor, ReadNumberEmptyLineGivesZero) {
    headless::Keys("\r");
    // An empty entry counts as 0 here, although ConvertNumber refuses an empty text.
    EXPECT_EQ(scr::ReadNumber(), 0);
    EXPECT_EQ(platform::CursorStart() & 0x20, 0x20); // hidden again
}

TEST_F(FieldEditor, ReadNumberAsksAgainAtTheSamePlace) {
    // MoveCursor takes the column first, while RowText below takes the row first.
    scr::MoveCursor(20, 7);
    headless::Keys("12x\r34\r");
    EXPECT_EQ(scr::ReadNumber(), 34);
    // The rejected entry stayed and the second one was typed over it.
    EXPECT_EQ(headless::RowText(7, 20, 3), "34x");
    EXPECT_EQ(headless::KeysLeft(), 0u);
}

TEST_F(FieldEditor, ReadNumberRejectsOutOfRange) {
    // 40000 lies above 32767, so it is asked for again; the second entry is hex, 16 with a minus
    // sign.
    headless::Keys("40000\r-$10\r");
    EXPECT_EQ(scr::ReadNumber(), -16);
}

} // namespace
