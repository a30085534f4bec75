// Moving entries (F2) and copying one entry (F3) to another area, with the file itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fe::dir {

constexpr int kMaxMoveList = 15;
constexpr size_t kCopyBlock = 4096;

// The entry numbers of a typed move line that holds a ",": one number per token, 0 for a token
// that does not convert (the empty one included), tokens cut to 3 characters, at most 15.
std::vector<int> ParseMoveList(std::string_view line);

void MoveEntries();
void CopyEntry();

// Transfers one file: 0, 5 when both paths name the same file or the target is one of the
// area's directory files, otherwise the DOS code of the failing step. A move renames within a
// drive and otherwise copies and removes the source. A copy that could not be written whole
// (full disk) removes the partial target and keeps the source (101).
int CopyFile(std::string_view source, std::string_view target, bool move);

} // namespace fe::dir
