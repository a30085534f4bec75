#include "records/codec.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rec {

int16_t GetInt16(const uint8_t* p) { return int16_t(GetWord(p)); }
uint16_t GetWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t GetLong(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutInt16(uint8_t* p, int16_t v) { PutWord(p, uint16_t(v)); }
void PutWord(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLong(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

std::string GetLenString(const uint8_t* p, int cap) {
    if (cap <= 0) return {};
    size_t len = p[0] > cap ? size_t(cap) : p[0];
    return std::string(reinterpret_cast<const char*>(p + 1), len);
}

void PutLenString(uint8_t* p, int cap, std::string_view text) {
    if (cap <= 0) return;
    if (cap > 255) cap = 255;
    if (text.size() > size_t(cap)) text = text.substr(0, size_t(cap));
    // An over-long length byte that already reads as this text stays as it is.
    if (GetLenString(p, cap) == text) return;
    p[0] = uint8_t(text.size());
    std::memcpy(p + 1, text.data(), text.size());
}

// Real6: byte 0 the exponent biased by 129 (0 = the value 0), bytes 1-5 a 39-bit fraction below
// an implicit leading 1, least significant byte first, sign in the top bit of byte 5.
double GetReal6(const uint8_t* p) {
    if (p[0] == 0) return 0.0;
    uint64_t fraction = uint64_t(p[5] & 0x7F) << 32 | uint64_t(p[4]) << 24 | uint64_t(p[3]) << 16 |
                        uint64_t(p[2]) << 8 | uint64_t(p[1]);
    double v = std::ldexp(double((uint64_t(1) << 39) | fraction), int(p[0]) - 129 - 39);
    return (p[5] & 0x80) ? -v : v;
}

void EncodeReal6(double v, uint8_t out[6]) {
    std::memset(out, 0, 6);
    if (std::isnan(v) || v == 0.0) return;
    bool negative = std::signbit(v);
    double a = std::fabs(v);
    int exponent = 0;
    uint64_t mantissa = 0; // 40 bits, the leading one included
    if (std::isinf(a)) {
        exponent = 256;
    } else {
        double m = std::frexp(a, &exponent); // a = m * 2^exponent, 0.5 <= m < 1
        // m * 2^40 is exact in a double's range; rint rounds to nearest, ties to even.
        mantissa = uint64_t(std::rint(std::ldexp(m, 40)));
        if (mantissa == uint64_t(1) << 40) {
            mantissa >>= 1;
            ++exponent;
        }
    }
    int biased = exponent + 128;
    if (biased < 1) return; // below the smallest Real6
    if (biased > 255) {     // the largest Real6
        biased = 255;
        mantissa = (uint64_t(1) << 40) - 1;
    }
    uint64_t fraction = mantissa & ((uint64_t(1) << 39) - 1);
    out[0] = uint8_t(biased);
    for (int i = 0; i < 5; ++i) out[1 + i] = uint8_t(fraction >> (8 * i));
    if (negative) out[5] |= 0x80;
}

bool FitsReal6(double v) {
    if (!std::isfinite(v)) return false;
    if (v == 0.0) return true;
    int exponent = 0;
    double m = std::frexp(std::fabs(v), &exponent);
    if (uint64_t(std::rint(std::ldexp(m, 40))) == uint64_t(1) << 40) ++exponent; // rounds up
    return exponent + 128 <= 255;
}

void PutReal6(uint8_t* p, double v) {
    if (!std::isnan(v) && GetReal6(p) == v) return;
    EncodeReal6(v, p);
}

} // namespace rec
