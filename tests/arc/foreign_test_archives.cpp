/*
 * Builds test inputs in memory: a text of numbered lines and stored LZH members, whose header
 * fields are appended in order and then prefixed with their size and checksum.
 */
#include "tests/arc/foreign_test_archives.h"

#include <cstdio>

#include "tests/arc/arc_test_util.h"

namespace arctest {

namespace {

// Lowest byte first: Le(0x1CCF, 2) gives CF 1C.
std::string Le(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    return out;
}

} // namespace

std::string SevenZipProgram() {
    if (HaveTool("7z")) return "7z";
    if (HaveTool("7zz")) return "7zz";
    return "";
}

std::string LongDescription() {
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        char line[64];
        // Two digits keep every line at 32 bytes, 640 in all.
        std::snprintf(line, sizeof line, "Line %02d of a long description.\r\n", i);
        text += line;
    }
    return text;
}

uint16_t LzhCrc16(const std::string& data) {
    uint16_t crc = 0;
    for (char c : data) {
        // Without the cast, a signed char from 0x80 up would also flip the CRC's high byte.
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

std::string LzhStoredMember(const std::string& name, const std::string& data) {
    std::string h = "-lh0-";
    h += Le(uint32_t(data.size()), 4);
    h += Le(uint32_t(data.size()), 4);
    h += Le((12 << 11) | (30 << 5), 2);               // 12:30:00
    h += Le(((1994 - 1980) << 9) | (6 << 5) | 15, 2); // 1994-06-15
    h += char(0x20);                                  // the archive attribute
    h += char(0);                                     // level 0
    h += char(name.size());
    h += name;
    h += Le(LzhCrc16(data), 2);
    uint8_t sum = 0;
    for (char c : h) sum = uint8_t(sum + uint8_t(c));
    // Neither leading byte counts itself. The size is 22 plus the name's length, so names over 233
    // bytes would overflow it.
    return std::string(1, char(h.size())) + char(sum) + h + data;
}

} // namespace arctest
