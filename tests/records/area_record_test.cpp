// AreaRecord against bytes placed by hand at the offsets of FILEAREA.QLM's description:
// Description 0, AreaPath 31, UploadLevel 62, AccessLevel 63, LastFileDate 64, LastFileTime 70.
#include "records/area_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "tests/records/hand_placed.h"

namespace {

using rec::AreaRecord;
using namespace rectest;

TEST(AreaRecordCodec, DecodesEveryFieldAtItsOffset) {
    // Bytes that are not set below keep the filler EEh, so a text read past its length byte would
    // show extra characters in the comparison.
    std::vector<uint8_t> bytes(76, 0xEE);
    bytes[0] = 5;
    std::copy_n("Games", 5, bytes.begin() + 1);
    bytes[31] = 8;
    std::copy_n("C:\\GAMES", 8, bytes.begin() + 32);
    bytes[62] = 20;
    bytes[63] = 255;
    // In a Real6 the first byte is the exponent plus 129 and the last byte holds the sign and the
    // top of the fraction. 81h gives 2^0 = 1.0. 87h gives 2^6 = 64, and 48h adds 72/128, so 64 x
    // 1.5625 = 100.0.
    const uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
    const uint8_t hundred[6] = {0x87, 0, 0, 0, 0, 0x48};
    std::copy_n(one, 6, bytes.begin() + 64);
    std::copy_n(hundred, 6, bytes.begin() + 70);
    AreaRecord r = rec::DecodeAreaRecord(bytes.data());
    EXPECT_EQ(r.Description, "Games");
    EXPECT_EQ(r.AreaPath, "C:\\GAMES");
    EXPECT_EQ(r.UploadLevel, 20);
    EXPECT_EQ(r.AccessLevel, 255);
    EXPECT_EQ(r.LastFileDate, 1.0);
    EXPECT_EQ(r.LastFileTime, 100.0);
}

TEST(AreaRecordCodec, WritesBackEveryByteNobodyChanged) {
    std::vector<uint8_t> bytes(76);
    // The bytes run from 30h to 7Bh and no two are alike, so a byte that comes back at another
    // offset shows up.
    for (int i = 0; i < 76; ++i) bytes[i] = static_cast<uint8_t>(0x30 + i);
    bytes[0] = 3;  // "123" then garbage behind the length
    bytes[31] = 2; // likewise
    AreaRecord r = rec::DecodeAreaRecord(bytes.data());
    std::vector<uint8_t> out(76);
    // The encoder is given only r and a zeroed buffer, so the bytes behind the two lengths must
    // have been kept in the record itself.
    rec::EncodeAreaRecord(r, out.data());
    EXPECT_EQ(out, bytes);

    // After a change to one field only byte 62 may differ; the kept bytes must survive a second
    // encoding too.
    r.UploadLevel = 7;
    rec::EncodeAreaRecord(r, out.data());
    bytes[62] = 7;
    EXPECT_EQ(out, bytes);
}

TEST(AreaRecordCodec, OverlongLengthReadsAsCapacity) {
    std::vector<uint8_t> bytes(76, 'x');
    bytes[0] = 200;
    // 31 is the first length above the capacity of 30, while 200 above is far beyond it.
    bytes[31] = 31;
    AreaRecord r = rec::DecodeAreaRecord(bytes.data());
    EXPECT_EQ(r.Description.size(), 30u);
    EXPECT_EQ(r.AreaPath.size(), 30u);
}

TEST(AreaRecordCodec, EncodesEveryFieldAtItsOffset) {
    AreaRecord r;
    r.Description = "Uploads";
    r.AreaPath = "C:\\FILES\\UPLOADS";
    r.UploadLevel = 10;
    r.AccessLevel = 200;
    r.LastFileDate = 198703150; // Sunday 15 March 1987
    r.LastFileTime = 140509;
    std::array<uint8_t, 76> out{};
    rec::EncodeAreaRecord(r, out.data());

    std::array<uint8_t, 76> want{};
    PlaceText(want, 0, "Uploads");
    PlaceText(want, 31, "C:\\FILES\\UPLOADS");
    Place(want, 62, {10, 200});
    // The two Real6 values come from EncodeReal6, so this test checks where they are placed and
    // leaves their byte format to the codec tests.
    std::array<uint8_t, 6> date{}, time{};
    rec::EncodeReal6(198703150, date.data());
    rec::EncodeReal6(140509, time.data());
    std::copy(date.begin(), date.end(), want.begin() + 64);
    std::copy(time.begin(), time.end(), want.begin() + 70);
    EXPECT_EQ(out, want);

    ExpectIntegers(rec::kAreaLayout, want.data(),
                   {{"UploadLevel", 0, 10}, {"AccessLevel", 0, 200}});
    EXPECT_EQ(rec::kAreaRecordSize, 76);
}

} // namespace
