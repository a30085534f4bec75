// The text helpers of the data files' texts, shared by the screens, the data file modules and
// qlmtool: blanks trimmed, a-z upper-cased, and the number conversion every prompt uses.
#pragma once

#include <string>
#include <string_view>

namespace rec {

// Leading and trailing blanks removed.
std::string TrimBlanks(std::string_view text);
// 'a' to 'z' made 'A' to 'Z', every other byte as it is; at most 255 characters, as a text in
// memory.
std::string UpperCase(std::string_view text);

// Leading blanks, an optional sign, decimal digits or "$" and hexadecimal digits, nothing after
// them, within -32768..32767. Returns false (and leaves value alone) when the text does not
// convert.
bool ConvertNumber(std::string_view text, int& value);

} // namespace rec
