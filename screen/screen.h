// The text screen: direct writes into the 80 x 25 cell array, cursor-driven writes, console
// writes at the cursor inside a window, and key reading. All coordinates are 1-based.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/colours.h"
#include "screen/keys.h"

namespace scr {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

// Saved cells: rows x cols (character, attribute) pairs, row-major. 4000 bytes hold a screen.
using CellBuffer = std::array<uint8_t, 4000>;
// Saved block with its place: bytes 0-3 row, col, rows, cols, then the pairs.
using ScreenRegion = std::array<uint8_t, 4004>;

// Current attribute of console writes and ClearWindow.
extern uint8_t TextAttr;

// Direct operations: absolute coordinates, no cursor movement, no scrolling. A text or block
// that runs past column 80 continues on the next row.
void ScreenInit(); // starts the console back end; call once before anything else
void WriteAt(int row, int col, uint8_t attr, std::string_view text);
void WriteCentered(int row, int left, int right, uint8_t attr, std::string_view text);
void FillBlock(int row, int col, int rows, int cols, uint8_t attr, uint8_t ch);
void FillAttr(int row, int col, int rows, int cols, uint8_t attr);
void SaveBlock(int row, int col, int rows, int cols, CellBuffer& buffer);
void RestoreBlock(int row, int col, int rows, int cols, const CellBuffer& buffer);
void SetCursor(int row, int col);
void CursorOff();
void CursorOn();

// Cursor-driven operations.
int QueryVideoMode(); // 3 or 7
void NormalCursor();
void HideCursor();
// MakeAttr is in screen/colours.h.
void PaintAttr(int row, int col, int rows, int cols, uint8_t attr);
void PaintChars(int row, int col, int rows, int count, uint8_t ch, uint8_t attr);
void WriteColored(int row, int col, uint8_t attr, std::string_view text);
void WriteLineCentered(int row, uint8_t attr, std::string_view text);
void SaveRegion(int row, int col, int rows, int cols, ScreenRegion& region);
void RestoreRegion(const ScreenRegion& region);
uint8_t GetKey(); // extended keys as scan + 128, letters upper-cased

// Console operations, window-relative.
void ConsoleWrite(std::string_view text);
std::string ConsoleReadLine(); // at most 126 characters
void MoveCursor(int col, int row);
int CursorColumn();
int CursorRow();
void ClearWindow();
// Homes the cursor in the new window; a rectangle that is empty or leaves the screen is ignored.
void SetWindow(int left, int top, int right, int bottom);
void SetForeground(int colour);
void SetBackground(int colour);
bool KeyReady();
uint8_t ReadKeyByte();
void Tone(unsigned hz);
void Silence();
void Pause(unsigned ms);

// The current console window, absolute.
struct Window {
    int left, top, right, bottom;
};
Window CurrentWindow();
// For frame drawing: the whole screen plus one row below it, so that writing the bottom-right
// cell of the screen does not scroll. Put the previous window back with SetWindow.
void ExtendWindowBelowScreen();

} // namespace scr
