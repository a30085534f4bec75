// The field editor and line input shared by both programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
std::string TrimBlanks(std::string_view text);
std::string UpperCase(std::string_view text);
std::string Blanks(int n);
std::string ReadLine();
int ReadNumber();

// The conversion every numeric prompt of both programs uses: leading blanks, an optional sign,
// decimal digits or "$" and hexadecimal digits, nothing after them, within -32768..32767.
// Returns false (and leaves value alone) when the text does not convert.
bool ConvertNumber(std::string_view text, int& value);

// Tests: back to the state of a fresh run (insert off, the first recall text).
void ResetFieldEditor();

} // namespace scr
