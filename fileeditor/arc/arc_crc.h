// CRC-16/ARC: reflected polynomial A001h, initial 0, no final inversion.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fe::arc {

// Entry i is the CRC of the single byte i from a zero start: eight shifts, low bit first, with
// A001h XORed in when a 1 drops out. For 128, seven shifts leave 1 and the eighth gives A001h.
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
// The table is linear under XOR, which these entries show: C0C1h ^ C181h = 0140h.
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[2] == 0xC181 && kCrcTable[3] == 0x0140);

inline uint16_t CrcUpdate(uint16_t crc, uint8_t b) {
    return uint16_t(kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8));
}

// Eight bytes a step: table k holds the CRC step of a byte followed by k zero bytes, so the
// eight lookups of a step are independent of each other.
using CrcSlices = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcSlices MakeCrcSlices() {
    CrcSlices t{};
    t[0] = MakeCrcTable();
    for (int k = 1; k < 8; ++k)
        for (int i = 0; i < 256; ++i)
            t[k][i] = uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}
inline constexpr CrcSlices kCrcSlices = MakeCrcSlices();

inline uint16_t CrcOf(const uint8_t* p, size_t n, uint16_t crc = 0) {
    const CrcSlices& t = kCrcSlices;
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
        w ^= crc;
        crc = uint16_t(t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^
                       t[4][(w >> 24) & 0xFF] ^ t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^
                       t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56]);
    }
    for (; n > 0; --n) crc = CrcUpdate(crc, *p++);
    return crc;
}

} // namespace fe::arc
