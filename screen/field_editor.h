// The field editor and line input shared by both programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/text.h"

namespace scr {

// Shared across the whole run.
extern bool InsertMode;
extern std::string RecallBuffer; // 80 characters; starts as "No previous data received"

constexpr int RecallLength = 80;

// Row and column are console (window-relative) coordinates; the window is the whole screen
// whenever a field is edited. A field is cut at the window's right edge, so it never wraps.
std::string EditText(int row, int col, int width, std::string_view text);
void EditField(int row, int col, std::string& text, int width);
void ErrorBeep();
void ToggleInsert();
// The shared text helpers live below the screen (records/text.h).
using rec::TrimBlanks;
using rec::UpperCase;
std::string Blanks(int n);
std::string ReadLine();
int ReadNumber();

// The conversion every numeric prompt of both programs uses (records/text.h).
using rec::ConvertNumber;

} // namespace scr
