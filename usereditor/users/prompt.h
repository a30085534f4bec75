// Prompt-line helpers of the user maintenance screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ue::users {

// The colours of the user maintenance screens (all through EditorAttr).
uint8_t Yellow();       // 14, 0: letters, fills, list rows
uint8_t Cyan();         // 11, 0: frames and separators
uint8_t LightBlue();    // 9, 0: labels, prompts, messages
uint8_t LightMagenta(); // 13, 0: values

// Writes a text at (row, col) and puts the visible cursor just after it.
void PromptAt(int row, int col, uint8_t attr, std::string_view text);
// Moves both the console cursor and the hardware cursor.
void PlaceCursor(int row, int col);

// A line typed at the cursor, echoed in the given attribute.
std::string ReadAnswer(uint8_t echoAttr);
// A line typed at the cursor, echoed as asterisks: a password never shows in the clear.
std::string ReadSecretAnswer(uint8_t echoAttr);

// The prompt at (21, 10) in light blue and the answer typed after it, the cursor hidden again.
// A long answer wraps past the frame onto the rows below; rows 21-23 are put back as they were
// before the prompt, which mends the frame and the separator.
std::string AskOnPromptLine(std::string_view prompt, bool secret = false);

// The number conversion of the prompts: true with the value when the text is a number.
bool ToNumber(std::string_view text, int& value);
// A number answer as a field takes it: its value, 0 when it is not a number.
int16_t NumberOrZero(std::string_view text);
// A real answer: its value, 0 when it is not a number.
double RealOrZero(std::string_view text);

// The separator "╠", 78 "═", "╣" across a row.
void Separator(int row, uint8_t attr);

// A text cut to at most n characters.
std::string Cut(std::string_view text, size_t n);

} // namespace ue::users
