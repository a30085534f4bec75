// Which listed files hold the same bytes, the one rule of dupfiles and import --skip-copies:
// files of one size are read for their CRC-32, and files of one size and one CRC are compared
// byte by byte. A file whose size no other file has is never read, and no two files are
// compared unless their CRCs match, so a CRC shared by two different files costs a compare and
// never joins them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "qlmtool/listed_files.h"
#include "qlmtool/progress.h"

namespace tool {

// CRC-32 as zip and PNG compute it (reflected polynomial EDB88320, all ones in and out): the CRC
// of the bytes that follow those crc was computed over (0 for none).
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t n);

struct SameContents {
    // Indexes into the listed files, each group of two or more files with one content, in
    // ascending order; the groups in the order of their first file.
    std::vector<std::vector<size_t>> groups;
    // A file that could not be read, with the DOS code: left out of every group.
    std::vector<std::pair<size_t, int>> unreadable;
    uint64_t hashed = 0;   // files read for their CRC
    uint64_t compared = 0; // byte compares of two files
};

// Compares the listed files named in among (files there, with a size above 0); progress, when
// given, shows the files read for their CRC.
SameContents FindSameContents(const ListedFiles& listed, const std::vector<size_t>& among,
                              Progress* progress = nullptr);

// One line on standard error for each file that could not be read, "PATH: why; left out of the
// comparison"; true when there was one.
bool SayUnreadable(const ListedFiles& listed, const SameContents& same, Progress* progress);

} // namespace tool
