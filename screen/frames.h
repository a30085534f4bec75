// Frames, message boxes and menus of the file editor's pop-ups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scr {

// Five frame styles of six characters each (top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical), back to back. Pass FrameStyles + 6 * (style - 1).
extern const char FrameStyles[31];
const char* FrameStyle(int style); // 1..5

void DrawFrame(int row, int col, int height, int width, uint8_t borderAttr, uint8_t fillAttr,
               const char* style, bool clear, std::string_view caption);
void FramedBox(int row, int col, int height, int width, uint8_t fillAttr, uint8_t borderAttr,
               const char* style);

void AlertBox(std::string_view text);     // 5 s, three tones
void NoticeBox(std::string_view text);    // 2 s, short beep
void FileErrorBox(std::string_view text); // 3 s, silent

// Items numbered from 1 (items[0] is item 1). Return the chosen item, 0 for Escape.
int VerticalMenu(int first, const std::vector<std::string>& items, int itemCol, int firstRow,
                 int barCol, int barWidth, uint8_t itemAttr, uint8_t barAttr);
int MenuBar(int first, const std::vector<std::string>& items,
            const std::vector<std::string>& descriptions, int barWidth, int startCol, int row,
            uint8_t itemAttr, uint8_t barAttr, uint8_t descAttr);

} // namespace scr
