// FileRecord against bytes placed by hand at the offsets of DIR.QLM's description: FileName 0,
// Description 13, Private 86, Uploader 87, DateAdded 118, TimeAdded 124, DownloadCount 130,
// Cost 132.
#include "records/file_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/records/hand_placed.h"

namespace {

using namespace rectest;

TEST(FileRecordCodec, FieldsAtTheirOffsetsAndUntouchedBytesSurvive) {
    std::array<uint8_t, rec::kFileRecordSize> raw{};
    // The filler runs through A0h to A6h, so the bytes behind each text are not zero and their
    // loss would be noticed.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(0xA0 + i % 7);
    raw[0] = 5;
    std::copy_n("A.ZIP", 5, raw.begin() + 1);
    raw[13] = 2;
    raw[14] = 'h';
    raw[15] = 'i';
    raw[86] = 1;
    raw[87] = 5;
    std::copy_n("SYSOP", 5, raw.begin() + 88);
    // Some Real6 bytes, download count -2, cost 200.
    const uint8_t date[6] = {0x9C, 0x00, 0x00, 0x22, 0xB5, 0x3D};
    // The decoded date is not compared; its bytes only have to survive the round trip. TimeAdded
    // keeps the filler A5 A6 A0 A1 A2 A3, an arbitrary nonzero Real6 that must survive as well.
    std::copy_n(date, 6, raw.begin() + 118);
    // FE FF with the low byte first is FFFEh, which is -2 as a signed 16-bit count. Cost is a
    // single unsigned byte, so 200 stays 200.
    raw[130] = 0xFE;
    raw[131] = 0xFF;
    raw[132] = 200;

    rec::FileRecord r = rec::DecodeFileRecord(raw.data());
    EXPECT_EQ(r.FileName, "A.ZIP");
    EXPECT_EQ(r.Description, "hi");
    EXPECT_EQ(r.Private, 1);
    EXPECT_EQ(r.Uploader, "SYSOP");
    EXPECT_EQ(r.DownloadCount, -2);
    EXPECT_EQ(r.Cost, 200);

    std::array<uint8_t, rec::kFileRecordSize> back{};
    rec::EncodeFileRecord(r, back.data());
    EXPECT_EQ(back, raw); // bytes behind the texts' lengths included

    // The shorter name replaces the length byte and one character. Byte 2 keeps the '.' of the old
    // "A.ZIP", because only the new length and characters are written over the bytes the record
    // kept.
    r.FileName = "B";
    r.Cost = 7;
    rec::EncodeFileRecord(r, back.data());
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], 'B');
    EXPECT_EQ(back[2], raw[2]); // behind the new length: as it was
    EXPECT_EQ(back[132], 7);
}

TEST(FileRecordCodec, OverlongLengthByteReadsAsCapacity) {
    std::array<uint8_t, rec::kFileRecordSize> raw{};
    // The length claims 200 characters but the field has room for 12, at bytes 1 to 12. Byte 13
    // already belongs to Description, so reading further would mix two fields.
    raw[0] = 200;
    for (int i = 1; i <= 12; ++i) raw[i] = 'X';
    EXPECT_EQ(rec::DecodeFileRecord(raw.data()).FileName, std::string(12, 'X'));
}

TEST(FileRecordCodec, EncodesEveryFieldAtItsOffset) {
    rec::FileRecord r;
    r.FileName = "GAMES.ARC";
    r.Description = "Three games for the long evenings";
    // Private is carried as a plain byte: 200 is neither reduced to 0 or 1 nor turned negative.
    r.Private = 200;
    r.Uploader = "SYSOP";
    r.DateAdded = 198712211; // Monday 21 December 1987
    r.TimeAdded = 100;       // 00:01:00
    r.DownloadCount = -300;
    r.Cost = 255;
    std::array<uint8_t, 133> out{};
    rec::EncodeFileRecord(r, out.data());

    std::array<uint8_t, 133> want{};
    PlaceText(want, 0, "GAMES.ARC");
    PlaceText(want, 13, "Three games for the long evenings");
    Place(want, 86, {200});
    PlaceText(want, 87, "SYSOP");
    std::array<uint8_t, 6> date{};
    // EncodeReal6 supplies the date bytes here, so only their offset is checked; the time below is
    // written out by hand.
    rec::EncodeReal6(198712211, date.data());
    std::copy(date.begin(), date.end(), want.begin() + 118);
    Place(want, 124, {0x87, 0, 0, 0, 0, 0x48}); // 100.0
    // -300 is 65536 - 300 = 65236 = FED4h, stored as D4 FE. The third byte falls on offset 132,
    // which is Cost.
    Place(want, 130, {0xD4, 0xFE, 0xFF});       // -300, then 255
    EXPECT_EQ(out, want);

    // Decoding starts from the hand-placed bytes and not from the encoder's output, so matching
    // mistakes in both directions cannot cancel out.
    rec::FileRecord back = rec::DecodeFileRecord(want.data());
    EXPECT_EQ(back.DateAdded, 198712211);
    EXPECT_EQ(back.TimeAdded, 100);
    ExpectIntegers(rec::kFileLayout, want.data(),
                   {{"Private", 0, 200}, {"DownloadCount", 0, -300}, {"Cost", 0, 255}});
    EXPECT_EQ(rec::kFileRecordSize, 133);
}

} // namespace
