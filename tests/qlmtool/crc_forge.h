// Files of one size and one CRC-32 but different bytes, for the tests that the byte compare
// decides: four bytes appended to any text can give it any CRC, since the CRC of a text of
// fixed length is an affine function of its bits. The CRC here is the plain bitwise one of
// the definition (reflected polynomial EDB88320, all ones in and out), checked against the
// catalogued value of "123456789", CBF43926.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace crcforge {

inline uint32_t BitwiseCrc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// prefix followed by the four bytes that give the whole the CRC target.
inline std::string WithCrc(const std::string& prefix, uint32_t target) {
    auto crcWith = [&](uint32_t x) {
        std::string s = prefix;
        for (int i = 0; i < 4; ++i) s += char((x >> (8 * i)) & 0xFF);
        return BitwiseCrc32(s);
    };
    const uint32_t base = crcWith(0);
    // Gaussian elimination over GF(2): pivots[b] turns the CRC's bit b, and lower ones, by
    // flipping the appended bits in the pair's second half.
    std::array<std::pair<uint32_t, uint32_t>, 32> pivots{};
    for (int i = 0; i < 32; ++i) {
        uint32_t image = crcWith(1u << i) ^ base, flips = 1u << i;
        for (int b = 31; b >= 0 && image; --b) {
            if (!(image >> b & 1)) continue;
            if (!pivots[b].first) {
                pivots[b] = {image, flips};
                image = 0;
            } else {
                image ^= pivots[b].first;
                flips ^= pivots[b].second;
            }
        }
    }
    uint32_t want = target ^ base, x = 0;
    for (int b = 31; b >= 0; --b) {
        if (!(want >> b & 1)) continue;
        want ^= pivots[b].first;
        x ^= pivots[b].second;
    }
    std::string out = prefix;
    for (int i = 0; i < 4; ++i) out += char((x >> (8 * i)) & 0xFF);
    return out;
}

} // namespace crcforge
