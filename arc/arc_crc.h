// CRC-16/ARC: reflected polynomial A001h, initial 0, no final inversion.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace arc {

// Entry i is what eight shift steps make of byte i, folding in A001h each time a 1 drops out. The
// steps are linear over xor, so entry 3 is entry 1 ^ entry 2: C0C1h ^ C181h = 0140h.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[i] = uint16_t(c);
    }
    return t;
}
inline constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[2] == 0xC181 && kCrcTable[3] == 0x0140);

inline uint16_t CrcUpdate(uint16_t crc, uint8_t b) {
    return uint16_t(kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8));
}

// Sixteen bytes a step: table k holds the CRC step of a byte followed by k zero bytes, so the
// sixteen lookups of a step are independent of each other.
using CrcSlices = std::array<std::array<uint16_t, 256>, 16>;
constexpr CrcSlices MakeCrcSlices() {
    CrcSlices t{};
    t[0] = MakeCrcTable();
    // Row k is built from row k - 1 by feeding one more zero byte, so the rows must be filled in
    // rising order.
    for (int k = 1; k < 16; ++k)
        for (int i = 0; i < 256; ++i)
            t[k][i] = uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}
inline constexpr CrcSlices kCrcSlices = MakeCrcSlices();

// Puts p[0] in the lowest eight bits on either byte order. memcpy lets p be unaligned, but eight
// bytes must be readable.
inline uint64_t LittleWord(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
    return w;
}

inline uint16_t CrcOf(const uint8_t* p, size_t n, uint16_t crc = 0) {
    const CrcSlices& t = kCrcSlices;
    for (; n >= 16; n -= 16, p += 16) {
        // The running CRC is 16 bits wide, so it touches just the first two bytes of the step.
        const uint64_t a = LittleWord(p) ^ crc, b = LittleWord(p + 8);
        // The first byte has fifteen bytes after it and takes table 15; the last has none and
        // takes table 0.
        crc = uint16_t(t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^
                       t[12][(a >> 24) & 0xFF] ^ t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF] ^
                       t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56] ^ t[7][b & 0xFF] ^
                       t[6][(b >> 8) & 0xFF] ^ t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF] ^
                       t[3][(b >> 32) & 0xFF] ^ t[2][(b >> 40) & 0xFF] ^ t[1][(b >> 48) & 0xFF] ^
                       t[0][b >> 56]);
    }
    // The last 0 to 15 bytes go singly; with n = 0 the CRC comes back unchanged.
    for (; n > 0; --n) crc = CrcUpdate(crc, *p++);
    return crc;
}

} // namespace arc
