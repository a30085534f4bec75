// The user editor's own screen operations: its colours, boxes, pick list and error box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ue::session {

// Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
using BoxStyle = std::array<uint8_t, 8>;
extern const BoxStyle DoubleBox;

// MakeAttr, except that on a display whose writes are not paced a coloured background gives 78h.
// No display here is paced.
uint8_t EditorAttr(int fg, int bg);

// The colours every screen of the user editor uses, made once at start-up.
struct EditorColours {
    uint8_t status;    // 13, 0
    uint8_t frame;     // 11, 0: outer frame, error box inside, title text, prompts
    uint8_t menuText;  // 14, 0
    uint8_t highlight; // 15, 4: the bar
    uint8_t error;     // 4, 15: error box frame and text, title name boxes
};
void MakeColours();
const EditorColours& Colours();

// A framed box over rows row..row+rows-1 and columns col..col+cols-1 with its inside cleared.
// Nothing is drawn below 2 rows or 2 columns.
void DrawBox(int row, int col, int rows, int cols, uint8_t fill, uint8_t frame,
             const BoxStyle& style = DoubleBox);

// Waits for a key with the logo running on the cable (row 22), restarted at frame 1; returns the
// key as GetKey gives it.
uint8_t AnimatedKey();

// The pick list: returns the item picked (1..count), or 10 for F10 whatever count is. Up and Down
// wrap; the space bar moves down. The screen is put back before returning. When highlighted is
// given it receives the item under the bar at the end (for F10, which picks no item).
int MenuPick(int choice, const std::vector<std::string>& items, int count, int col, int row,
             int barCol, int barWidth, uint8_t itemAttr, bool framed, int* highlighted = nullptr);

// The text centred in a box across rows 10-12, a beep, two seconds, then the rows put back.
void ErrorBox(std::string_view text);

} // namespace ue::session
