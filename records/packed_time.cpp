/*
 * Splits the 32-bit value into calendar fields and joins them again by shifts and masks; neither
 * direction checks that a date exists.
 */
#include "records/packed_time.h"

#include <cstdint>

namespace rec {

FileTime UnpackFileTime(uint32_t packed) {
    uint32_t date = packed >> 16, time = packed & 0xFFFF;
    return FileTime{int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31),
                    int(time >> 11),       int((time >> 5) & 63), int(time & 31) * 2};
}

// Masks wrap out-of-range fields: year 2108 packs as 1980. Second 59 comes back as 58.
uint32_t PackFileTime(const FileTime& t) {
    uint32_t date =
        uint32_t((t.year - 1980) & 127) << 9 | uint32_t(t.month & 15) << 5 | uint32_t(t.day & 31);
    uint32_t time =
        uint32_t(t.hour & 31) << 11 | uint32_t(t.minute & 63) << 5 | uint32_t((t.second / 2) & 31);
    return date << 16 | time;
}

} // namespace rec
