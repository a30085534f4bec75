// The text screen: direct writes into the cell array, cursor-driven writes, and the console
// (window, cursor, line input) on top of the platform's video memory and keyboard.
#include "screen/screen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace scr {

// ScrollWindowUp also blanks the freed row with this attribute, and WriteColored swaps it out for
// the length of one write.
uint8_t TextAttr = LightGreyOnBlack;

namespace {

// Cells, not bytes: each takes two bytes of video memory, so 2000 cells are 4000 bytes.
constexpr int kCells = ScreenRows * ScreenColumns;
constexpr size_t kMaxLine = 126;
// The frame drawing of frames.cpp extends the window to this row, one below the screen.
constexpr int kRowBelowScreen = ScreenRows + 1;

// Absolute, inclusive bounds shared by the console and cursor-driven operations. SetWindow keeps
// them on the screen; the one exception is the extra bottom row set by ExtendWindowBelowScreen,
// which is why code that touches cells checks the bottom against ScreenRows.
Window window{1, 1, ScreenColumns, ScreenRows};
uint8_t activePage = 0;
int columns = ScreenColumns;
std::string previousLine; // recalled by ^D and ^F in ConsoleReadLine

// Rounds down for negative a too, where plain division rounds toward zero: -3 over 2 gives -2, not
// -1. WriteCentered needs this when a text is longer than its range. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Linear cell access: positions past the end of a row continue on the next; anything off the
// screen is dropped, so no caller can write outside the cell array.
int Linear(int row, int col) { return (row - 1) * columns + (col - 1); }

// The character is the even byte and the attribute the odd one after it. Row 2, column 2 is index
// 81, bytes 162 and 163.
void PutCell(int index, uint8_t ch, uint8_t attr) {
    if (index < 0 || index >= kCells) return;
    platform::Video()[2 * index] = ch;
    platform::Video()[2 * index + 1] = attr;
}

void PutAttr(int index, uint8_t attr) {
    if (index < 0 || index >= kCells) return;
    platform::Video()[2 * index + 1] = attr;
}

// Off-screen cells read as a blank, and CellAttr gives them 7, so a block that overhangs the
// screen still fills its place in a save buffer. PutCell drops the same cells on the way back.
uint8_t CellChar(int index) {
    return index < 0 || index >= kCells ? ' ' : platform::Video()[2 * index];
}

uint8_t CellAttr(int index) {
    return index < 0 || index >= kCells ? 7 : platform::Video()[2 * index + 1];
}

// The console cursor in absolute terms, kept inside the window for the console writes.
int AbsRow() {
    int r = platform::HardwareCursorRow();
    return r < window.top ? window.top : r > window.bottom ? window.bottom : r;
}

int AbsCol() {
    int c = platform::HardwareCursorColumn();
    return c < window.left ? window.left : c > window.right ? window.right : c;
}

// Rows are copied from the top down, so each one is read before it is overwritten; the other
// direction would repeat the bottom row all the way up.
void ScrollWindowUp() {
    int bottom = window.bottom > ScreenRows ? ScreenRows : window.bottom;
    for (int r = window.top; r < bottom; ++r) {
        for (int c = window.left; c <= window.right; ++c) {
            int from = Linear(r + 1, c);
            PutCell(Linear(r, c), CellChar(from), CellAttr(from));
        }
    }
    // Row 26 of the extended window has no cells to blank.
    if (window.bottom <= ScreenRows) {
        for (int c = window.left; c <= window.right; ++c)
            PutCell(Linear(window.bottom, c), ' ', TextAttr);
    }
}

// Moves the console cursor to an absolute cell, for the cursor-driven operations.
void CursorToCell(int index) {
    // Reverses Linear: index 79 is row 1, column 80 and index 80 is row 2, column 1. Callers check
    // the index against kCells first.
    platform::SetHardwareCursor(index / columns + 1, index % columns + 1);
}

// No clipping happens here: a position beyond the window's edge maps to the screen cells beyond
// it.
int WindowAbsRow(int row) { return window.top + row - 1; }
int WindowAbsCol(int col) { return window.left + col - 1; }

} // namespace

// Leaves the cursor where it is, unlike SetWindow. SetWindow refuses a bottom of 26, so this is
// the way to get such a window.
void ExtendWindowBelowScreen() { window = {1, 1, ScreenColumns, kRowBelowScreen}; }

// ---- Direct operations ----

void ScreenInit() {
    platform::ConsoleStart();
    QueryVideoMode();
    window = {1, 1, ScreenColumns, ScreenRows};
    TextAttr = LightGreyOnBlack;
    previousLine.clear();
}

// Bytes go into the cells as they are: 7, 8, 10 and 13 show as characters here, while ConsoleWrite
// acts on them.
void WriteAt(int row, int col, uint8_t attr, std::string_view text) {
    int index = Linear(row, col);
    for (char ch : text) PutCell(index++, static_cast<uint8_t>(ch), attr);
}

// For 1 to 80 and 10 characters the start is 70 / 2 + 1 = 36. An odd remainder goes to the right:
// 9 characters in 8 to 17 start at 8. Cells beside the text keep what they had.
void WriteCentered(int row, int left, int right, uint8_t attr, std::string_view text) {
    int length = static_cast<int>(text.size());
    WriteAt(row, FloorDiv(left + right - 1 - length, 2) + 1, attr, text);
}

void FillBlock(int row, int col, int rows, int cols, uint8_t attr, uint8_t ch) {
    for (int r = 0; r < rows; ++r) {
        int index = Linear(row + r, col);
        for (int c = 0; c < cols; ++c) PutCell(index + c, ch, attr);
    }
}

void FillAttr(int row, int col, int rows, int cols, uint8_t attr) {
    for (int r = 0; r < rows; ++r) {
        int index = Linear(row + r, col);
        for (int c = 0; c < cols; ++c) PutAttr(index + c, attr);
    }
}

// Copying stops when the buffer is full, at 2000 cells. Rows and columns are not stored, so
// RestoreBlock needs the same numbers to put the pairs back in place.
void SaveBlock(int row, int col, int rows, int cols, CellBuffer& buffer) {
    size_t at = 0;
    for (int r = 0; r < rows; ++r) {
        int index = Linear(row + r, col);
        for (int c = 0; c < cols && at + 1 < buffer.size(); ++c, at += 2) {
            buffer[at] = CellChar(index + c);
            buffer[at + 1] = CellAttr(index + c);
        }
    }
}

void RestoreBlock(int row, int col, int rows, int cols, const CellBuffer& buffer) {
    size_t at = 0;
    for (int r = 0; r < rows; ++r) {
        int index = Linear(row + r, col);
        for (int c = 0; c < cols && at + 1 < buffer.size(); ++c, at += 2)
            PutCell(index + c, buffer[at], buffer[at + 1]);
    }
}

void SetCursor(int row, int col) { platform::SetHardwareCursor(row, col); }

// Bit 5 of the start line switches the text cursor off. The scan line numbers in the lower bits
// are kept, so CursorOn gets the old shape back by clearing that one bit.
void CursorOff() {
    platform::SetCursorShape((platform::CursorStart() | 0x20) & ~0x40, platform::CursorEnd());
}

void CursorOn() {
    platform::SetCursorShape(platform::CursorStart() & ~0x20, platform::CursorEnd());
}

// ---- Cursor-driven operations ----

int QueryVideoMode() {
    activePage = 0;
    columns = ScreenColumns;
    return platform::VideoMode();
}

// Start and end scan lines depend on the height of a character cell: 6 to 7 suits the colour text
// modes 0 to 3, and 12 to 13 the taller characters of monochrome mode 7.
void NormalCursor() {
    int mode = QueryVideoMode();
    if (mode >= 0 && mode <= 3)
        platform::SetCursorShape(6, 7);
    else if (mode == 7)
        platform::SetCursorShape(12, 13);
    else
        platform::SetCursorShape(1, 13);
}

// Replaces the start line with the bare off bit, so unlike CursorOff it loses the shape.
// NormalCursor sets a fresh one.
void HideCursor() { platform::SetCursorShape(32, platform::CursorEnd()); }

// Window-relative, and leaves the cursor on the last cell painted, as SaveRegion and RestoreRegion
// do. FillAttr is the counterpart with screen coordinates that leaves the cursor alone. With no
// rows or columns last stays -1 and the cursor doesn't move.
void PaintAttr(int row, int col, int rows, int cols, uint8_t attr) {
    int last = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            last = Linear(WindowAbsRow(row + r), WindowAbsCol(col + c));
            PutCell(last, CellChar(last), attr);
        }
    }
    if (last >= 0 && last < kCells) CursorToCell(last);
}

// The cursor ends on the first cell of the last row, not on the last cell. A count of 0, as for a
// frame 2 wide, writes nothing.
void PaintChars(int row, int col, int rows, int count, uint8_t ch, uint8_t attr) {
    for (int r = 0; r < rows; ++r) {
        int index = Linear(WindowAbsRow(row + r), WindowAbsCol(col));
        if (index >= 0 && index < kCells) CursorToCell(index);
        for (int c = 0; c < count; ++c) PutCell(index + c, ch, attr);
    }
}

// The position must lie inside the window. MoveCursor ignores any other, and the text would then
// start wherever the cursor already is. Text that passes the right edge wraps to the window's left
// column and can scroll it.
void WriteColored(int row, int col, uint8_t attr, std::string_view text) {
    uint8_t saved = TextAttr;
    TextAttr = attr;
    // MoveCursor takes the column first, the reverse of this function's own order.
    MoveCursor(col, row);
    ConsoleWrite(text);
    TextAttr = saved;
}

// Starts one column further left than WriteCentered would on 1 to 80: 10 characters begin at 35,
// not 36. It suits texts of up to 78 characters, since 79 already give column 0, which MoveCursor
// ignores.
void WriteLineCentered(int row, uint8_t attr, std::string_view text) {
    WriteColored(row, (columns - static_cast<int>(text.size())) / 2, attr, text);
}

// The stored row and column are window-relative, so RestoreRegion puts the cells back in the same
// place if the window has the same top-left corner by then. Each of the four numbers has to fit in
// a byte.
void SaveRegion(int row, int col, int rows, int cols, ScreenRegion& region) {
    region[0] = static_cast<uint8_t>(row);
    region[1] = static_cast<uint8_t>(col);
    region[2] = static_cast<uint8_t>(rows);
    region[3] = static_cast<uint8_t>(cols);
    size_t at = 4;
    int last = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols && at + 1 < region.size(); ++c, at += 2) {
            last = Linear(WindowAbsRow(row + r), WindowAbsCol(col + c));
            region[at] = CellChar(last);
            region[at + 1] = CellAttr(last);
        }
    }
    if (last >= 0 && last < kCells) CursorToCell(last);
}

void RestoreRegion(const ScreenRegion& region) {
    int row = region[0], col = region[1], rows = region[2], cols = region[3];
    size_t at = 4;
    int last = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols && at + 1 < region.size(); ++c, at += 2) {
            last = Linear(WindowAbsRow(row + r), WindowAbsCol(col + c));
            PutCell(last, region[at], region[at + 1]);
        }
    }
    if (last >= 0 && last < kCells) CursorToCell(last);
}

uint8_t GetKey() {
    uint8_t key = platform::ReadKeyByte();
    // A zero with nothing waiting behind it is returned as it is, so the call doesn't block for a
    // second byte. Scan code 59 becomes 187.
    if (key == keys::ExtendedPrefix && platform::KeyReady()) key = Folded(platform::ReadKeyByte());
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    return key;
}

// ---- Console operations ----

void ConsoleWrite(std::string_view text) {
    int row = AbsRow();
    int col = AbsCol();
    auto lineFeed = [&] {
        if (++row > window.bottom) {
            ScrollWindowUp();
            row = window.bottom;
        }
    };
    for (char c : text) {
        auto ch = static_cast<uint8_t>(c);
        switch (ch) {
        case 7:
            platform::Bell();
            break;
        case 8:
            // Steps back without erasing, and stops at the window's left edge.
            if (col > window.left) --col;
            break;
        case 10:
            lineFeed();
            break;
        case 13:
            col = window.left;
            break;
        default:
            if (row <= ScreenRows) PutCell(Linear(row, col), ch, TextAttr);
            // The wrap comes right after the last column is filled, not before the next character.
            // Filling the window's bottom-right cell therefore scrolls at once.
            if (++col > window.right) {
                col = window.left;
                lineFeed();
            }
        }
    }
    platform::SetHardwareCursor(row, col);
}

// Returns on Enter and on no other key. Typed characters are echoed through ConsoleWrite, so they
// appear in TextAttr at the cursor.
std::string ConsoleReadLine() {
    std::string line;
    // Backspace alone just moves the cursor, so the character is overwritten with a blank and the
    // cursor stepped back again. Callers make sure the line isn't empty.
    auto erase = [&] {
        line.pop_back();
        ConsoleWrite("\b \b");
    };
    // Takes the previous line's character at the position now being typed. After "REPORT", typing
    // "RA" and then ^D adds "P"; ^F goes on to "RAPORT". False means that line is used up or the
    // limit is reached, which ends the ^F loop.
    auto recall = [&] {
        if (line.size() >= previousLine.size() || line.size() >= kMaxLine) return false;
        line += previousLine[line.size()];
        ConsoleWrite(std::string_view(&line.back(), 1));
        return true;
    };
    for (;;) {
        uint8_t key = platform::ReadKeyByte();
        switch (key) {
        case keys::Enter:
            ConsoleWrite("\r\n");
            // An empty line replaces the old one too, leaving nothing to recall.
            previousLine = line;
            return line;
        case keys::Backspace:
        case keys::CtrlS:
            if (!line.empty()) erase();
            break;
        case keys::Escape:
        case keys::CtrlA:
            while (!line.empty()) erase();
            break;
        case keys::CtrlD:
            recall();
            break;
        case keys::CtrlF:
            while (recall()) {
            }
            break;
        case keys::ExtendedPrefix: // an extended key is not part of a line: drop its scan code too
            if (platform::KeyReady()) platform::ReadKeyByte();
            break;
        default:
            if (key >= keys::Space && line.size() < kMaxLine) {
                line += static_cast<char>(key);
                ConsoleWrite(std::string_view(&line.back(), 1));
            }
        }
    }
}

// Column first, both relative to the window. A target outside the window leaves the cursor where
// it was; it isn't moved to the nearest edge.
void MoveCursor(int col, int row) {
    int absCol = window.left + col - 1;
    int absRow = window.top + row - 1;
    if (col < 1 || row < 1 || absCol > window.right || absRow > window.bottom) return;
    platform::SetHardwareCursor(absRow, absCol);
}

// Not clamped: a cursor left outside the window by SetCursor can give values below 1 or past the
// window's width.
int CursorColumn() { return platform::HardwareCursorColumn() - window.left + 1; }
int CursorRow() { return platform::HardwareCursorRow() - window.top + 1; }

void ClearWindow() {
    int bottom = window.bottom > ScreenRows ? ScreenRows : window.bottom;
    for (int r = window.top; r <= bottom; ++r)
        for (int c = window.left; c <= window.right; ++c) PutCell(Linear(r, c), ' ', TextAttr);
    platform::SetHardwareCursor(window.top, window.left);
}

void SetWindow(int left, int top, int right, int bottom) {
    // A rectangle that is empty or leaves the screen is ignored, as the DOS console does.
    if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
        top > bottom)
        return;
    window = {left, top, right, bottom};
    platform::SetHardwareCursor(top, left);
}

void SetForeground(int colour) {
    // Keeps the background in bits 4 to 6 and takes bits 0 to 3 and the blink bit 7 from colour.
    // 0x1F with colour 4 becomes 0x14, and blinking stops unless colour includes 128.
    TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (colour & 0x8F));
}

void SetBackground(int colour) {
    // Foreground and blink stay, and colour is reduced to 0..7: 0x07 with colour 1 becomes 0x17,
    // and colour 9 gives the same.
    TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((colour & 7) << 4));
}

bool KeyReady() { return platform::KeyReady(); }
uint8_t ReadKeyByte() { return platform::ReadKeyByte(); }
void Tone(unsigned hz) { platform::Tone(hz); }
void Silence() { platform::Silence(); }
void Pause(unsigned ms) { platform::Pause(ms); }

// A copy, so a caller can hold it across ExtendWindowBelowScreen and hand it back to SetWindow.
Window CurrentWindow() { return window; }

} // namespace scr
