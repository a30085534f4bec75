// CRC-16/ARC: reflected polynomial A001h, initial 0, no final inversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fe::arc {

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

inline uint16_t CrcOf(const uint8_t* p, size_t n, uint16_t crc = 0) {
    for (size_t i = 0; i < n; ++i) crc = CrcUpdate(crc, p[i]);
    return crc;
}

} // namespace fe::arc
