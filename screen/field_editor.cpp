/*
 * Edits one line of text in place on the screen, and reads typed lines and numbers. EditField
 * works on a Field, a copy of the text padded to the field's width; each pass of its loop brings
 * the cursor back into range, reads a key, changes the copy and redraws what changed. The caller's
 * string is replaced only when the loop ends. InsertMode and RecallBuffer are shared by all edits:
 * the first is switched off at the end of each edit, the second carries the last text into the
 * next one.
 */
#include "screen/field_editor.h"
#include "screen/field_editor_testing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace scr {

namespace {

constexpr std::string_view kFirstRecall = "No previous data received";

std::string FirstRecall() {
    std::string r(kFirstRecall);
    r.resize(RecallLength, ' ');
    return r;
}

bool IsSeparator(char c) { return c == ' ' || c == '.'; }

// One edit in progress. Positions are 1-based as on screen; text always holds width characters.
struct Field {
    int row = 1, col = 1;       // absolute screen position of the first cell
    int winRow = 1, winCol = 1; // the same in console coordinates
    int width = 1;
    std::string text;
    // Cursor position; a key may leave it at 0 or width + 1, and the edit loop then pulls it back.
    int p = 1;
};

char& At(Field& f, int pos) { return f.text[size_t(pos - 1)]; }

void Draw(const Field& f) { WriteAt(f.row, f.col, TextAttr, f.text); }

// MoveCursor takes the column first and console coordinates, while WriteAt takes the row first and
// absolute ones.
void PlaceCursor(const Field& f) { MoveCursor(f.winCol + f.p - 1, f.winRow); }

// The blank added at the end keeps the text at width characters: removing position 2 of "ABCDE"
// gives "ACDE ".
void RemoveAt(Field& f, int pos) {
    f.text.erase(size_t(pos - 1), 1);
    f.text.push_back(' ');
}

// Pads or cuts the text to exactly RecallLength characters, so the buffer keeps its fixed size.
void FillRecall(const std::string& field) {
    RecallBuffer.assign(RecallLength, ' ');
    RecallBuffer.replace(0, std::min<size_t>(field.size(), RecallLength), field, 0,
                         std::min<size_t>(field.size(), RecallLength));
}

// Goes to the start of the next word, or to the last cell when there is none: in "AB.CD" position
// 1 leads to 3, then to 4.
void TabForward(Field& f) {
    while (f.p < f.width && !IsSeparator(At(f, f.p))) ++f.p;
    while (f.p < f.width && IsSeparator(At(f, f.p))) ++f.p;
}

// Goes to the start of the word before the cursor. The first step left makes a cursor already on a
// word's first character move to the previous word.
void TabBack(Field& f) {
    --f.p;
    if (f.p < 1) return; // the loop's clamp beeps
    while (f.p > 1 && IsSeparator(At(f, f.p))) --f.p;
    while (f.p > 1 && !IsSeparator(At(f, f.p))) --f.p;
    // The loop above stops on the separator before the word, or on cell 1; in the first case the
    // word starts one cell further right.
    if (IsSeparator(At(f, f.p))) ++f.p;
}

// Moves the trailing blanks to the front, and the cursor by as many cells: "AB   " becomes "   AB"
// with p at 4.
void RightJustify(Field& f) {
    size_t last = f.text.find_last_not_of(' ');
    if (last == std::string::npos) {
        f.p = 1; // nothing to move
        return;
    }
    size_t trailing = f.text.size() - 1 - last;
    f.text = std::string(trailing, ' ') + f.text.substr(0, last + 1);
    f.p = int(trailing) + 1;
}

// Repeats the character left of the cursor through to the end of the field: "AB   " with p at 3
// becomes "ABBBB". At position 1 the first character itself is repeated.
void Fill(Field& f) {
    int q = f.p == 1 ? 1 : f.p - 1;
    char c = At(f, q);
    for (int i = q + 1; i <= f.width; ++i) At(f, i) = c;
}

// Types one character; returns true when the cursor has left the field.
bool Type(Field& f, char c) {
    if (InsertMode) {
        // The character pushed past the right edge is lost: X typed at position 2 of "ABCD" gives
        // "AXBC".
        f.text.insert(size_t(f.p - 1), 1, c);
        f.text.pop_back();
        ++f.p;
        Draw(f);
    } else {
        At(f, f.p) = c;
        WriteAt(f.row, f.col + f.p - 1, TextAttr, std::string_view(&c, 1));
        ++f.p;
    }
    // Filling the last cell ends the edit, so the loop's range check and its beep are not reached.
    return f.p > f.width;
}

} // namespace

bool InsertMode = false;
std::string RecallBuffer = FirstRecall();

void ResetFieldEditor() {
    InsertMode = false;
    RecallBuffer = FirstRecall();
}

void ErrorBeep() {
    Tone(3500);
    Pause(100);
    Silence();
}

void ToggleInsert() {
    InsertMode = !InsertMode;
    if (InsertMode)
        platform::SetCursorShape(4, 7);
    else
        platform::SetCursorShape(6, 7);
}

// A negative count gives an empty string; cast to size_t unchecked, it would become a huge length.
std::string Blanks(int n) { return std::string(size_t(std::max(n, 0)), ' '); }

void EditField(int row, int col, std::string& text, int width) {
    Window w = CurrentWindow();
    Field f;
    f.winRow = row;
    f.winCol = col;
    // Turns window coordinates into screen ones: row 2 of a window whose top is 5 is screen row 6.
    f.row = std::clamp(w.top + row - 1, 1, ScreenRows);
    f.col = std::clamp(w.left + col - 1, 1, ScreenColumns);
    // Cut at the window's right edge: a field never wraps onto the next row.
    f.width = std::clamp(width, 1, std::max(1, std::min(w.right, ScreenColumns) - f.col + 1));
    f.text = text.substr(0, size_t(f.width));
    f.text.resize(size_t(f.width), ' ');
    // Kept in padded form, so that the undo keys can put it back without breaking the fixed width.
    const std::string start = f.text;
    MoveCursor(f.winCol, f.winRow);
    Draw(f);

    bool done = false;
    while (!done) {
        // The one range check for all cursor moves: the key cases below may step one cell outside
        // without testing.
        if (f.p < 1) {
            f.p = 1;
            ErrorBeep();
        }
        if (f.p > f.width) {
            f.p = f.width;
            ErrorBeep();
        }
        PlaceCursor(f);
        uint8_t key = ReadKeyByte();
        // An extended key arrives as two bytes; the second must be read here, or it would be taken
        // for a typed character.
        if (key == keys::ExtendedPrefix) {
            switch (ReadKeyByte()) {
            case keys::ScanDel:
                RemoveAt(f, f.p);
                Draw(f);
                break;
            case keys::ScanLeft:
                --f.p;
                break;
            case keys::ScanRight:
                ++f.p;
                break;
            case keys::ScanShiftTab:
                TabBack(f);
                break;
            case keys::ScanIns:
                ToggleInsert();
                break;
            default:
                done = true;
                break; // every other extended key ends the edit
            }
            continue;
        }
        switch (key) {
        case keys::Enter:
        case keys::CtrlC:
            done = true;
            break;
        case keys::CtrlN:
        case keys::CtrlQ:
            // Not drawn here: the final write after the loop puts the old text back on screen.
            f.text = start;
            done = true;
            break;
        case keys::CtrlS:
            f.text = start;
            f.p = 1;
            Draw(f);
            break;
        case keys::Backspace:
            if (f.p > 1) {
                RemoveAt(f, f.p - 1);
                Draw(f);
                --f.p;
            } else {
                ErrorBeep();
            }
            break;
        case keys::Tab:
            TabForward(f);
            break;
        case keys::CtrlD:
            for (char& c : f.text)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            Draw(f);
            break;
        case keys::CtrlU:
            f.text = UpperCase(f.text);
            Draw(f);
            break;
        case keys::CtrlL: {
            size_t lead = f.text.find_first_not_of(' ');
            // An all-blank field has no first character, and substr would throw on npos.
            if (lead != std::string::npos) {
                f.text = f.text.substr(lead);
                f.text.resize(size_t(f.width), ' ');
            }
            Draw(f);
            f.p = 1;
            break;
        }
        case keys::CtrlR:
            RightJustify(f);
            Draw(f);
            break;
        case keys::CtrlF:
            Fill(f);
            Draw(f);
            break;
        case keys::CtrlX:
            for (int i = f.p; i <= f.width; ++i) At(f, i) = ' ';
            Draw(f);
            break;
        case keys::CtrlE:
            // Saved before the field is cleared, so Ctrl-P can bring the text back during the same
            // edit.
            FillRecall(f.text);
            f.text.assign(size_t(f.width), ' ');
            Draw(f);
            f.p = 1;
            break;
        case keys::CtrlP:
            f.text = RecallBuffer.substr(0, size_t(f.width));
            f.text.resize(size_t(f.width), ' ');
            f.p = 1;
            Draw(f);
            break;
        default:
            done = Type(f, char(key));
            break;
        }
    }

    FillRecall(f.text);
    if (InsertMode) ToggleInsert();
    text = TrimBlanks(f.text);
    // The trimmed text can be shorter than the field, so the full width is blanked first and no
    // old characters stay behind it.
    WriteAt(f.row, f.col, TextAttr, Blanks(f.width));
    WriteAt(f.row, f.col, TextAttr, text);
    MoveCursor(f.winCol, f.winRow);
}

std::string EditText(int row, int col, int width, std::string_view text) {
    MoveCursor(col, row);
    std::string field(text);
    EditField(row, col, field, width);
    return TrimBlanks(field);
}

std::string ReadLine() { return ConsoleReadLine(); }

// Asks again until the line converts to a number; an empty line counts as 0.
int ReadNumber() {
    NormalCursor();
    int col = CursorColumn();
    int row = CursorRow();
    int value = 0;
    for (;;) {
        std::string line = ReadLine();
        // Back to where the input began, so that a retry is typed over the rejected line.
        MoveCursor(col, row);
        if (line.empty()) {
            value = 0;
            break;
        }
        if (ConvertNumber(line, value)) break;
    }
    HideCursor();
    return value;
}

} // namespace scr
