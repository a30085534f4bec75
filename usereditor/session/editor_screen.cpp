/*
 * Draws the user editor's boxes, pick lists and error messages over whatever is on the screen and
 * puts that back afterwards. MenuPick and ErrorBox each save the cells they may cover, draw
 * through DrawBox, and restore the cells before returning. Both take colours from one shared set,
 * which MakeColours fills and other code reads through Colours(). Keys for the pick list come
 * through AnimatedKey.
 */
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/editor_screen_testing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "screen/title.h"

namespace ue::session {

namespace {

// Starting values, so that Colours() has a full set to return even before MakeColours has run.
EditorColours colours{scr::LightMagentaOnBlack, scr::LightCyanOnBlack, scr::YellowOnBlack,
                      scr::MonoReverse, scr::MonoReverse};

} // namespace

const BoxStyle DoubleBox = {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};

// White on red gives MonoReverse when not paced, while light cyan on black keeps its colours,
// because only a background other than black is replaced.
uint8_t EditorAttrFor(int fg, int bg, bool paced) {
    if (!paced && bg != scr::Black) return scr::MonoReverse;
    return scr::MakeAttr(fg, bg);
}

uint8_t EditorAttr(int fg, int bg) { return EditorAttrFor(fg, bg, false); }

void MakeColours() {
    colours.status = EditorAttr(scr::LightMagenta, scr::Black);
    colours.frame = EditorAttr(scr::LightCyan, scr::Black);
    colours.menuText = EditorAttr(scr::Yellow, scr::Black);
    colours.highlight = EditorAttr(scr::White, scr::Red);
    colours.error = EditorAttr(scr::Red, scr::White);
}

const EditorColours& Colours() { return colours; }

// For row 10, column 1, 3 rows and 80 columns the last row is 12 and the last column 80. The
// corners are written singly, the edges between them are two cells shorter than the box, and the
// inside is cleared last.
void DrawBox(int row, int col, int rows, int cols, uint8_t fill, uint8_t frame,
             const BoxStyle& style) {
    if (rows < 2 || cols < 2) return;
    auto ch = [&](int i) { return std::string(1, char(style[i])); };
    int bottom = row + rows - 1;
    int right = col + cols - 1;
    scr::WriteAt(row, col, frame, ch(0));
    scr::FillBlock(row, col + 1, 1, cols - 2, frame, style[1]);
    scr::WriteAt(row, right, frame, ch(2));
    scr::FillBlock(row + 1, col, rows - 2, 1, frame, style[3]);
    scr::FillBlock(row + 1, right, rows - 2, 1, frame, style[4]);
    scr::WriteAt(bottom, col, frame, ch(5));
    scr::FillBlock(bottom, col + 1, 1, cols - 2, frame, style[6]);
    scr::WriteAt(bottom, right, frame, ch(7));
    scr::FillBlock(row + 1, col + 1, rows - 2, cols - 2, fill, ' ');
}

uint8_t AnimatedKey() { return scr::AnimatedGetKey(scr::UserEditorPlacement()); }

int MenuPick(int choice, const std::vector<std::string>& items, int count, int col, int row,
             int barCol, int barWidth, uint8_t itemAttr, bool framed, int* highlighted) {
    if (count > int(items.size())) count = int(items.size());
    // With nothing to pick the answer is the same as for F10; the screen is untouched and
    // highlighted is not written.
    if (count < 1) return 10;
    if (choice < 1 || choice > count) choice = 1;
    size_t longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, items[i].size());
    // Two frame columns plus one blank on either side of the longest item, which is why framed
    // items start at col + 2.
    int width = int(longest) + 4;
    int height = count + 2;

    scr::CellBuffer saved;
    // Must come before the first drawing, since the restore at the end relies on these cells.
    scr::SaveBlock(1, 1, 25, 80, saved);
    int firstRow = row;
    int itemCol = col;
    if (framed) {
        DrawBox(row, col, height, width, scr::WhiteOnBlack, scr::LightGreenOnBlack);
        firstRow = row + 1;
        itemCol = col + 2;
    }
    for (int i = 0; i < count; ++i) scr::WriteAt(firstRow + i, itemCol, itemAttr, items[i]);
    // Paints the bar row of the present choice, which it sees by reference. So the old row has to
    // be repainted before choice changes and the new one after.
    auto paint = [&](uint8_t attr) {
        scr::FillAttr(firstRow + choice - 1, barCol, 1, barWidth, attr);
    };
    paint(colours.highlight);
    int result = 0;
    while (result == 0) {
        uint8_t key = AnimatedKey();
        if (key == scr::KeyEnter) {
            result = choice;
        } else if (key == scr::KeyF10) {
            result = 10;
        } else if (key == scr::KeyUp || key == scr::KeyDown || key == ' ') {
            paint(itemAttr);
            // Wraps at both ends: in a list of 4, Up from 1 goes to 4 and Down from 4 goes to 1.
            if (key == scr::KeyUp)
                choice = choice == 1 ? count : choice - 1;
            else
                choice = choice == count ? 1 : choice + 1;
            paint(colours.highlight);
        }
    }
    scr::RestoreBlock(1, 1, 25, 80, saved);
    if (highlighted) *highlighted = choice;
    return result;
}

// Blocks for about two and a quarter seconds and reads no key, so the caller goes on by itself
// afterwards.
void ErrorBox(std::string_view text) {
    scr::CellBuffer saved;
    scr::SaveBlock(10, 1, 3, 80, saved);
    DrawBox(10, 1, 3, 80, colours.frame, colours.error);
    scr::WriteCentered(11, 1, 80, colours.error, text);
    scr::Tone(2500);
    scr::Pause(250);
    scr::Silence();
    scr::Pause(2000);
    scr::RestoreBlock(10, 1, 3, 80, saved);
}

} // namespace ue::session
