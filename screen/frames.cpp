// Frames, the three self-closing message boxes, and the two highlight menus.
#include "screen/frames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/colours.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace scr {

// Six characters a style: the corners top-left, top-right, bottom-left, bottom-right, then the
// horizontal and the vertical line. DrawFrame indexes them by position, so a new style must keep
// this order. The 31st byte is the literal's terminating zero.
const char FrameStyles[31] = "\xC9\xBB\xC8\xBC\xCD\xBA"  // double
                             "\xD5\xB8\xD4\xBE\xCD\xB3"  // double horizontal, single vertical
                             "\xDA\xBF\xC0\xD9\xC4\xB3"  // single
                             "\xB0\xB0\xB0\xB0\xB0\xB0"  // light shade
                             "\xB2\xB2\xB2\xB2\xB2\xB2"; // dark shade

// A style outside 1..5 falls back to 1, so the pointer stays inside the table. Style 3 gives
// offset 12, the first single-line corner. The six characters have no terminator of their own, so
// index the result and don't treat it as a C string.
const char* FrameStyle(int style) {
    if (style < 1 || style > 5) style = 1;
    return FrameStyles + 6 * (style - 1);
}

namespace {

void PutChar(int row, int col, uint8_t attr, char ch) {
    WriteColored(row, col, attr, std::string_view(&ch, 1));
}

} // namespace

// Row and column count from the screen's corner whatever window the caller has set, because the
// window is widened for the drawing and put back at the end. The caption overwrites part of the
// top border, so it has to follow the outline. A side under 2 draws nothing; a side of exactly 2
// has no interior.
void DrawFrame(int row, int col, int height, int width, uint8_t borderAttr, uint8_t fillAttr,
               const char* style, bool clear, std::string_view caption) {
    if (height < 2 || width < 2) return;
    if (style == nullptr) style = FrameStyles;
    Window previous = CurrentWindow();
    // PutChar ends in ConsoleWrite, which steps past each character it writes. After row 25,
    // column 80 of an 80 x 25 window that step would scroll the screen; with row 26 in the window
    // it just moves down.
    ExtendWindowBelowScreen();
    auto horizontal = static_cast<uint8_t>(style[4]);
    int right = col + width - 1;
    int bottom = row + height - 1;

    PutChar(row, col, borderAttr, style[0]);
    PaintChars(row, col + 1, 1, width - 2, horizontal, borderAttr);
    PutChar(row, right, borderAttr, style[1]);
    for (int r = row + 1; r <= bottom - 1; ++r) {
        PutChar(r, col, borderAttr, style[5]);
        PutChar(r, right, borderAttr, style[5]);
    }
    PutChar(bottom, col, borderAttr, style[2]);
    PaintChars(bottom, col + 1, 1, width - 2, horizontal, borderAttr);
    PutChar(bottom, right, borderAttr, style[3]);

    if (clear) PaintChars(row + 1, col + 1, height - 2, width - 2, ' ', fillAttr);
    if (!caption.empty()) {
        int length = static_cast<int>(caption.size());
        // Width 20 and 6 characters give w = 7, so the caption starts 7 columns right of the
        // corner. A caption wider than the frame sticks out on both sides: width 10 and 14
        // characters start 2 columns left of it.
        int w = (width - length) / 2;
        int at = w >= 1 ? col + w : col - (length - width) / 2;
        // A caption wider than the screen is cut at the left edge rather than lost.
        if (at < 1) {
            // With at = -1 two characters go and the rest starts in column 1. The count is capped
            // because remove_prefix must not exceed the length.
            caption.remove_prefix(static_cast<size_t>(1 - at) < caption.size() ? 1 - at
                                                                               : caption.size());
            at = 1;
        }
        WriteColored(row, at, fillAttr, caption);
    }
    SetWindow(previous.left, previous.top, previous.right, previous.bottom);
    MoveCursor(1, 1);
}

// The two attributes come in the opposite order to DrawFrame's: fill first, then border.
void FramedBox(int row, int col, int height, int width, uint8_t fillAttr, uint8_t borderAttr,
               const char* style) {
    DrawFrame(row, col, height, width, borderAttr, fillAttr, style, true, {});
}

// Blocks for about 5.3 seconds, the sum of its pauses. Saving and framing use screen coordinates
// but WriteColored counts from the current window, so text and box line up when that window starts
// at the screen's top-left corner. The cursor is not put back.
void AlertBox(std::string_view text) {
    if (text.size() > 80) text = text.substr(0, 80);
    int n = static_cast<int>(text.size());
    // The box is n + 4 wide, a border and a blank on each side. For n = 10 it covers columns 34 to
    // 47 with the text in 36 to 45.
    int c = (78 - n) / 2;
    CellBuffer saved{};
    SaveBlock(10, c, 3, n + 4, saved);
    FramedBox(10, c, 3, n + 4, YellowOnBlack, BlueOnGreen, FrameStyle(1));
    WriteColored(11, c + 2, YellowOnBlack, text);
    Tone(2500);
    Pause(100);
    Tone(3500);
    Pause(100);
    Tone(2000);
    Pause(100);
    Silence();
    Pause(5000);
    // The buffer records no place or size, so these numbers must match the SaveBlock call.
    RestoreBlock(10, c, 3, n + 4, saved);
}

// The text is a direct write and ignores the window. Up to 78 characters leave both side borders
// whole.
void NoticeBox(std::string_view text) {
    CellBuffer saved{};
    SaveBlock(10, 1, 3, 80, saved);
    FramedBox(10, 1, 3, 80, YellowOnBlack, BlueOnGreen, FrameStyle(1));
    WriteCentered(11, 1, 80, BlueOnGreen, text);
    Tone(2500);
    Pause(250);
    Silence();
    Pause(2000);
    RestoreBlock(10, 1, 3, 80, saved);
}

// The frame covers columns 4 to 75. Centring between 5 and 75 fits 70 characters exactly into the
// inner columns 5 to 74.
void FileErrorBox(std::string_view text) {
    CellBuffer saved{};
    SaveBlock(15, 4, 3, 72, saved);
    FramedBox(15, 4, 3, 72, LightMagentaOnGreen, YellowOnBlack, FrameStyle(1));
    WriteCentered(16, 5, 75, WhiteOnBrown, text);
    Pause(3000);
    RestoreBlock(15, 4, 3, 72, saved);
}

// The list is written once; after that the bar moves by recolouring cells. An empty list returns 0
// without reading a key, the same answer as Escape. The bar stays on the screen when the menu
// returns.
int VerticalMenu(int first, const std::vector<std::string>& items, int itemCol, int firstRow,
                 int barCol, int barWidth, uint8_t itemAttr, uint8_t barAttr) {
    int count = static_cast<int>(items.size());
    if (count == 0) return 0;
    for (int i = 1; i <= count; ++i)
        WriteColored(firstRow + i - 1, itemCol, itemAttr, items[i - 1]);
    // A selection outside the list (0 comes back after an Escape) puts the bar on an end item.
    int current = first < 1 ? 1 : first > count ? count : first;
    // Takes current as it is at the time of the call, so the old row is repainted before current
    // changes and the new one after.
    auto paint = [&](uint8_t attr) {
        PaintAttr(firstRow + current - 1, barCol, 1, barWidth, attr);
    };
    paint(barAttr);
    for (;;) {
        uint8_t key = ReadKeyByte();
        if (key == keys::Enter) return current;
        if (key == keys::Escape) return 0;
        if (key == keys::ExtendedPrefix) key = ReadKeyByte();
        if (key == keys::ScanUp) {
            paint(itemAttr);
            current = current == 1 ? count : current - 1;
            paint(barAttr);
        } else if (key == keys::ScanDown || key == keys::Space) {
            paint(itemAttr);
            current = current == count ? 1 : current + 1;
            paint(barAttr);
        }
    }
}

// Items that don't fit the bar together are split into pages, and the page shown is the one
// holding the current item. Enter and Escape return without calling leave, so the highlight and
// the description stay on the screen.
int MenuBar(int first, const std::vector<std::string>& items,
            const std::vector<std::string>& descriptions, int barWidth, int startCol, int row,
            uint8_t itemAttr, uint8_t barAttr, uint8_t descAttr) {
    int count = static_cast<int>(items.size());
    if (count == 0) return 0;
    struct Place {
        int col, page;
    };
    std::vector<Place> places(count);
    int offset = 0, page = 1;
    for (int i = 0; i < count; ++i) {
        int length = static_cast<int>(items[i].size());
        // Items are packed with 3 blanks between them. With barWidth 20 and lengths 6, 8 and 5 the
        // offsets are 0 and 9, then 20 + 5 overruns and the third item opens page 2 at offset 0.
        // The offset > 0 test keeps an overlong first item from leaving an empty page.
        if (offset > 0 && offset + length > barWidth) {
            ++page;
            offset = 0;
        }
        places[i] = {startCol + offset, page};
        offset += length + 3;
    }
    // The list of descriptions may be shorter than the items; the rest get an empty text.
    auto description = [&](int item) -> std::string_view {
        return item - 1 < static_cast<int>(descriptions.size())
                   ? std::string_view(descriptions[item - 1])
                   : std::string_view();
    };
    int current = first < 1 ? 1 : first > count ? count : first;
    auto itemLength = [&](int item) { return static_cast<int>(items[item - 1].size()); };
    auto draw = [&] {
        int shown = places[current - 1].page;
        PaintChars(row, startCol, 1, barWidth, ' ', itemAttr);
        for (int i = 1; i <= count; ++i)
            if (places[i - 1].page == shown)
                WriteColored(row, places[i - 1].col, itemAttr, items[i - 1]);
        PaintAttr(row, places[current - 1].col, 1, itemLength(current), barAttr);
        WriteColored(row + 1, startCol, descAttr, description(current));
    };
    // Must run before current changes, since it blanks the old description by that text's own
    // length. Otherwise a shorter new one would leave the old tail standing.
    auto leave = [&] {
        PaintAttr(row, places[current - 1].col, 1, itemLength(current), itemAttr);
        PaintChars(row + 1, startCol, 1, static_cast<int>(description(current).size()), ' ',
                   descAttr);
    };
    draw();
    for (;;) {
        uint8_t key = ReadKeyByte();
        if (key == keys::Enter) return current;
        if (key == keys::Escape) return 0;
        if (key == keys::ExtendedPrefix) key = ReadKeyByte();
        if (key == keys::ScanLeft) {
            leave();
            current = current == 1 ? count : current - 1;
            draw();
        } else if (key == keys::ScanRight || key == keys::Space) {
            leave();
            current = current == count ? 1 : current + 1;
            draw();
        }
    }
}

} // namespace scr
