// The DOS packed file date and time: a 32-bit value, the date word high (bits 15-9 year - 1980,
// 8-5 month, 4-0 day) and the time word low (bits 15-11 hour, 10-5 minute, 4-0 seconds / 2).
// File dates from the directory search and the ARC members' ArcDate and ArcTime use it.
#pragma once

#include <cstdint>

namespace rec {

struct FileTime {
    int year, month, day, hour, minute, second;
};
// second is twice the stored field (0 to 62).
FileTime UnpackFileTime(uint32_t packed);
uint32_t PackFileTime(const FileTime& t);

} // namespace rec
