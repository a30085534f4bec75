/*
 * Holds the packed date and time to known field values and to a lossless round trip.
 */
#include "records/packed_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(FileTimes, UnpackAndPack) {
    rec::FileTime t = rec::UnpackFileTime(0x0F0F7A3Fu);
    EXPECT_EQ(t.year, 1987);
    EXPECT_EQ(t.month, 8);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 17);
    // The low five bits are 31 and count two-second steps, so 62 comes out unclamped.
    EXPECT_EQ(t.second, 62);
    EXPECT_EQ(rec::PackFileTime(t), 0x0F0F7A3Fu);
    for (uint32_t packed : {0x00210000u, 0xFF9FBF7Du, 0x5A8C6B21u}) {
        EXPECT_EQ(rec::PackFileTime(rec::UnpackFileTime(packed)), packed) << packed;
    }
}

} // namespace
