// The framed pop-up that the entry operations share: whole screen saved, a double-line window at
// row 2, column 2, 78 columns wide, texts in yellow on black.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace fe::dir {

void SaveScreen(scr::CellBuffer& saved);
void RestoreScreen(const scr::CellBuffer& saved);
void DrawWindow(int rows);
void Sound(unsigned hz, unsigned ms);
// Text at (row, col) in yellow on black.
void Say(int row, int col, std::string_view text);
void ClearRow(int row, int col, int blanks);
// Writes the prompt at (row, col), shows the cursor at column prompt length + offset, reads a
// key, hides the cursor. True for "Y" or Enter.
bool AskYes(int row, int col, std::string_view prompt, int offset);
// Writes the prompt and reads a key where the cursor is. True for "Y" or Enter.
bool AskYesHere(int row, int col, std::string_view prompt);
// Reads a line at (row, col) with the cursor shown, keeping its first max characters.
std::string ReadLineAt(int row, int col, size_t max);
// ReadNumber at (row, col).
int ReadNumberAt(int row, int col);
// A line on row 5 of the window that says why an entry was left alone, for 2 seconds.
void SkipNotice(std::string_view text);

} // namespace fe::dir
