// The ARC member header against bytes placed by hand at the offsets of the archive format, which
// count from the marker: marker 0, method 1, ArcName 2, ArcSize 15, ArcDate 19, ArcTime 21,
// ArcCrc 23, ArcLength 25; ArcHeader holds bytes 2 to 28.
#include "records/arc_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "tests/records/hand_placed.h"

namespace {

using namespace rectest;

std::array<uint8_t, 29> PlacedMember() {
    std::array<uint8_t, 29> m{};
    Place(m, 0, {0x1A, 8});
    Place(m, 2,
          {'H', 'E', 'L', 'L', 'O', '.', 'T', 'X', 'T', 0, 'x', 'y', 'z'}); // bytes after the 0
    Place(m, 15, {0x04, 0x03, 0x02, 0xF1});                                 // F1020304h
    Place(m, 19, {0x0F, 0x0F});                                             // 0F0Fh: 15 August 1987
    Place(m, 21, {0x3F, 0x7A});                                             // 7A3Fh: 15:17:62
    Place(m, 23, {0xEF, 0xBE});
    Place(m, 25, {0x0D, 0x0C, 0x0B, 0x0A});
    return m;
}

TEST(ArcHeaderCodec, FieldsAtTheirOffsets) {
    const std::array<uint8_t, 29> m = PlacedMember();
    rec::ArcHeader h;
    ASSERT_EQ(h.raw.size(), 27u);
    std::copy(m.begin() + 2, m.end(), h.raw.begin());
    EXPECT_EQ(rec::ArcName(h), "HELLO.TXT");
    EXPECT_EQ(rec::ArcNameField(h), std::string_view("HELLO.TXT\0xyz", 13));
    EXPECT_EQ(rec::ArcSize(h), 0xF1020304u);
    EXPECT_EQ(rec::ArcDate(h), 0x0F0F);
    EXPECT_EQ(rec::ArcTime(h), 0x7A3F);
    EXPECT_EQ(rec::ArcCrc(h), 0xBEEF);
    EXPECT_EQ(rec::ArcLength(h), 0x0A0B0C0Du);
    EXPECT_EQ(m[0], rec::kArcMarker);
    ExpectIntegers(rec::kArcLayout, m.data(),
                   {{"marker", 0, 26},
                    {"method", 0, 8},
                    {"ArcSize", 0, 0xF1020304},
                    {"ArcCrc", 0, 0xBEEF},
                    {"ArcLength", 0, 0x0A0B0C0D}});
}

TEST(ArcHeaderCodec, SettersWriteTheirOffsets) {
    rec::ArcHeader h;
    rec::SetArcName(h, "HELLO.TXT");
    rec::SetArcSize(h, 0xF1020304u);
    rec::SetArcDate(h, 0x0F0F);
    rec::SetArcTime(h, 0x7A3F);
    rec::SetArcCrc(h, 0xBEEF);
    rec::SetArcLength(h, 0x0A0B0C0Du);
    std::array<uint8_t, 29> want = PlacedMember();
    Place(want, 12, {0, 0, 0}); // the name is zero filled
    EXPECT_TRUE(std::equal(h.raw.begin(), h.raw.end(), want.begin() + 2));

    rec::SetArcName(h, "ABCDEFGHIJKLMNOP"); // at most 12 characters and the zero byte
    EXPECT_EQ(rec::ArcName(h), "ABCDEFGHIJKL");
    EXPECT_EQ(h.raw[12], 0);
}

TEST(ArcHeaderCodec, HeaderSizes) {
    EXPECT_EQ(rec::kArcHeaderBytes, 27);
    EXPECT_EQ(rec::kArcOldHeaderBytes, 23); // method 1: no ArcLength
    EXPECT_EQ(rec::kArcMarker, 26);
}

} // namespace
