/*
 * Pins down the byte formats the records are built from: little-endian integers, texts behind a
 * length byte, and the six-byte Real6. Expected bytes are mostly written out by hand, and the
 * later Real6 tests add round trips over many values and every nonzero exponent. Two ways of
 * writing must be kept apart. EncodeReal6 fills all six bytes, whereas PutReal6 and PutLenString
 * leave a field alone when it already reads as the value, so a record can keep bytes that a fresh
 * encoding would not produce.
 */
#include "records/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using Bytes = std::array<uint8_t, 6>;

TEST(Integers, LittleEndian) {
    // The same four bytes serve three reads: 34 12 is 1234h, FE FF is FFFEh or -2 when signed, and
    // all four together are FFFE1234h, unsigned although the top bit is set.
    uint8_t b[4] = {0x34, 0x12, 0xFE, 0xFF};
    EXPECT_EQ(rec::GetWord(b), 0x1234);
    EXPECT_EQ(rec::GetInt16(b + 2), -2);
    EXPECT_EQ(rec::GetLong(b), 0xFFFE1234u);
    uint8_t out[4] = {};
    rec::PutLong(out, 0xFFFE1234u);
    EXPECT_EQ(std::memcmp(out, b, 4), 0);
    // -32768 is 8000h, the lowest 16-bit value, so the low byte 00h comes first and 80h follows.
    rec::PutInt16(out, -32768);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x80);
    rec::PutWord(out + 2, 0xBEEF);
    EXPECT_EQ(rec::GetWord(out + 2), 0xBEEF);
}

TEST(LenStrings, LengthAboveCapacityReadsAsCapacity) {
    // Length 9 is more than the five characters the field can hold, so the read stops at 5 and
    // never leaves the array.
    uint8_t b[6] = {9, 'A', 'B', 'C', 'D', 'E'};
    EXPECT_EQ(rec::GetLenString(b, 5), "ABCDE");
    b[0] = 2;
    EXPECT_EQ(rec::GetLenString(b, 5), "AB");
    b[0] = 0;
    EXPECT_EQ(rec::GetLenString(b, 5), "");
}

TEST(LenStrings, PutWritesOnlyLengthAndCharacters) {
    uint8_t b[6] = {5, 'v', 'w', 'x', 'y', 'z'};
    rec::PutLenString(b, 5, "AB");
    const uint8_t want[6] = {2, 'A', 'B', 'x', 'y', 'z'};
    EXPECT_EQ(std::memcmp(b, want, 6), 0);
    // Eight characters do not fit a capacity of 5; the text is cut to its first five and the
    // length byte becomes 5.
    rec::PutLenString(b, 5, "TOO LONG");
    EXPECT_EQ(rec::GetLenString(b, 5), "TOO L");
    // A length byte above capacity that already reads as the text is left alone.
    uint8_t c[4] = {200, 'a', 'b', 'c'};
    rec::PutLenString(c, 3, "abc");
    EXPECT_EQ(c[0], 200);
}

// Byte 0 is the exponent plus 129, bytes 1 to 5 hold 39 fraction bits with the lowest first, and
// the top bit of byte 5 is the sign. The leading 1 is not stored. For example 5.0 = 1.25 x 2^2
// gives 83h, and 0.25 x 128 = 20h. -0.75 = -1.5 x 2^-1 gives 80h, and 40h with the sign bit is
// C0h.
TEST(Real6, ByteExamples) {
    struct Case {
        double value;
        Bytes bytes;
    } cases[] = {
        {1.0, {0x81, 0, 0, 0, 0, 0x00}},
        {2.0, {0x82, 0, 0, 0, 0, 0x00}},
        {5.0, {0x83, 0, 0, 0, 0, 0x20}},
        {100.0, {0x87, 0, 0, 0, 0, 0x48}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5, {0x80, 0, 0, 0, 0, 0x00}},
        {-0.75, {0x80, 0, 0, 0, 0, 0xC0}},
        {198706151.0, {0x9C, 0x00, 0x70, 0x3E, 0x80, 0x3D}},
        {1099511627776.0, {0xA9, 0, 0, 0, 0, 0}},                // 2^40
        {1099511627775.0, {0xA8, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}, // 2^40 - 1
        {std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},          // the smallest
        {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rec::GetReal6(c.bytes.data()), c.value);
        Bytes out{};
        rec::EncodeReal6(c.value, out.data());
        EXPECT_EQ(out, c.bytes);
    }
}

// The largest Real6 is FF FF FF FF FF 7F: 2^126 x (2 - 2^-39), about 1.7014e38.
TEST(Real6, FitsTellsTheValuesAReal6Holds) {
    const uint8_t largestBytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    // 2^40 - 1 is forty one bits, the unstored leading 1 and 39 fraction bits; scaling by 2^87
    // puts the leading bit at 2^126.
    const double largest = std::ldexp(double((uint64_t(1) << 40) - 1), 126 - 39);
    ASSERT_EQ(rec::GetReal6(largestBytes), largest);
    // Neighbouring values just below 2^127 lie 2^87 apart, so half a step is 2^86. A value a
    // quarter step above the largest still rounds down and fits, while 2^127 itself would need
    // exponent byte 256.
    const double halfStep = std::ldexp(1.0, 126 - 40); // half the last step below 2^127
    struct Case {
        double value;
        bool fits;
    } cases[] = {
        {0.0, true},
        {1.0, true},
        {-100.0, true},
        {1e-40, true}, // becomes 0
        {largest, true},
        {-largest, true},
        {largest + halfStep / 2, true}, // rounds down to the largest
        {std::ldexp(1.0, 127), false},
        {1.7015e38, false},
        {1e40, false},
        {-1e40, false},
        {HUGE_VAL, false},
        {std::nan(""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(rec::FitsReal6(c.value), c.fits) << c.value;
}

// 0.1 is 1.6 x 2^-4, so the exponent byte is 125 = 7Dh. Its fraction repeats as CCh and the bits
// cut off are more than half a step, which turns the lowest byte into CDh. 1/3 rounds up to ABh in
// the same way.
TEST(Real6, FractionsRoundToTheNearestReal6) {
    struct Case {
        double value;
        Bytes bytes;
    } cases[] = {
        {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
        {-2.5, {0x82, 0, 0, 0, 0, 0xA0}},
        {1.0 / 3.0, {0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Bytes out{};
        rec::EncodeReal6(c.value, out.data());
        EXPECT_EQ(out, c.bytes);
        // Rounding to nearest is off by at most half a step, which is never more than 2^-40 of the
        // value.
        EXPECT_NEAR(rec::GetReal6(out.data()), c.value, std::fabs(c.value) * std::ldexp(1.0, -40));
    }
}

TEST(Real6, ZeroExponentIsZeroWhateverTheRest) {
    // Only the exponent byte decides about zero: the fraction bytes and the sign bit in 9Ah are
    // ignored.
    Bytes garbage = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(rec::GetReal6(garbage.data()), 0.0);
    rec::PutReal6(garbage.data(), 0.0); // already reads as 0: untouched
    EXPECT_EQ(garbage[5], 0x9A);
    Bytes out;
    // The filler shows that EncodeReal6 writes all six bytes, and that negative zero loses its
    // sign.
    out.fill(0xEE);
    rec::EncodeReal6(-0.0, out.data());
    EXPECT_EQ(out, Bytes{});
}

TEST(Real6, OutOfRangeValues) {
    Bytes out{};
    // 2^-129 is one power below the smallest value and would need exponent byte 0, which already
    // means zero. NaN becomes zero as well, while values that are too large become the largest
    // Real6 with their sign kept.
    rec::EncodeReal6(std::ldexp(1.0, -129), out.data());
    EXPECT_EQ(out, Bytes{});
    rec::EncodeReal6(std::nan(""), out.data());
    EXPECT_EQ(out, Bytes{});
    rec::EncodeReal6(1e300, out.data());
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    rec::EncodeReal6(-INFINITY, out.data());
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Real6, RoundsToNearestTiesToEven) {
    // ulp is the step between neighbours at 1.0. 1 + 1.5 ulp lies midway between fractions 1 and 2
    // and goes to the even 2.
    double one = 1.0, ulp = std::ldexp(1.0, -39);
    struct Case {
        double in, out;
    } cases[] = {
        {one + ulp / 2, one},               // tie, down to even
        {one + 3 * ulp / 2, one + 2 * ulp}, // tie, up to even
        {one + ulp * 0.75, one + ulp},
        {2.0 - ulp / 4, 2.0}, // carries into the exponent
    };
    for (const auto& c : cases) {
        Bytes b{};
        rec::EncodeReal6(c.in, b.data());
        EXPECT_EQ(rec::GetReal6(b.data()), c.out) << c.in;
    }
}

TEST(Real6, EveryWholeNumberAndDateTimeRoundTrips) {
    for (double v : {0.0, 3.0, -7.0, 150742.0, 235959.0, 198712314.0, 209912316.0, 65535.0,
                     -32768.0, 4294967295.0, 1234.5, -0.001, 3.14159, 1e-30, 1e30}) {
        Bytes b{};
        rec::EncodeReal6(v, b.data());
        double back = rec::GetReal6(b.data());
        // Whole numbers below 2^40 fit in the 40 significant bits and must come back exactly. 1e30
        // is whole too but above that limit, so it gets the tolerance like the fractions.
        if (v == std::floor(v) && std::fabs(v) < 1099511627776.0)
            EXPECT_EQ(back, v);
        else
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-11);
        Bytes again{};
        rec::EncodeReal6(back, again.data());
        EXPECT_EQ(again, b) << v; // decoding is exact, so re-encoding gives the same bytes
    }
}

// Every Real6 decodes to a double that encodes back to the same six bytes.
TEST(Real6, EveryExponentRoundTripsExactly) {
    // Byte 0 is a placeholder for the exponent set in the loop. The patterns cover an empty
    // fraction, its lowest bit alone, all ones and mixed bits, with both signs.
    const Bytes mantissas[] = {{0, 0, 0, 0, 0, 0},
                               {0, 1, 0, 0, 0, 0},
                               {0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
                               {0, 0x12, 0x34, 0x56, 0x78, 0x1A},
                               {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                               {0, 0x01, 0, 0, 0, 0x80}};
    // The loop starts at 1 because exponent 0 decodes to zero whatever follows, and zero encodes
    // as six zero bytes.
    for (int e = 1; e <= 255; ++e) {
        for (Bytes b : mantissas) {
            b[0] = uint8_t(e);
            Bytes back{};
            rec::EncodeReal6(rec::GetReal6(b.data()), back.data());
            ASSERT_EQ(back, b) << "exponent " << e;
        }
    }
}

TEST(Real6, PutLeavesEqualBytesAlone) {
    Bytes b = {0x81, 0, 0, 0, 0, 0};
    rec::PutReal6(b.data(), 1.0);
    EXPECT_EQ(b, (Bytes{0x81, 0, 0, 0, 0, 0}));
    rec::PutReal6(b.data(), 5.0);
    EXPECT_EQ(b, (Bytes{0x83, 0, 0, 0, 0, 0x20}));
}

} // namespace
