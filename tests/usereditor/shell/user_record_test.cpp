/*
 * Pins the byte layout of a user record and checks decoding, encoding and merging. Fields are
 * tested against fixed offsets, and decoding followed by encoding must give back the same bytes,
 * even those that no field value shows. Merging works on three encoded copies: before, edited and
 * the host's.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/usereditor/shell/user_fixture.h"

namespace ue_test {
namespace {

using rec::DecodeUserRecord;
using rec::EncodeUserRecord;
using rec::kUserRecordSize;

TEST(UserRecordTest, FieldsSitAtTheirOffsets) {
    UserRecord u = MakeUser(1, "Ann Lee");
    u.IdNumber = 0x1234;
    u.Level = -2;
    u.Deleted = 2;
    u.ClearChar = 0xFE;
    u.Ballots[29] = 7;
    u.SetUps[9] = 9;
    u.MiscInts[9] = 0x0102;
    u.MiscReals[0] = 1.0;
    u.MiscReals[9] = -1.0;
    u.LastLogDate = 0;
    std::vector<uint8_t> b = Bytes(u);
    struct Case {
        int offset;
        std::vector<uint8_t> bytes;
    };
    // MiscReals starts at 277 with 6 bytes each, so element 9 is at 277 + 9 * 6 = 331. Integers
    // are low byte first, so 0x1234 is 34 12. 1.0 and -1.0 share the exponent byte 0x81 and differ
    // in the top bit of the last byte.
    const Case cases[] = {
        {0, {7, 'A', 'n', 'n', ' ', 'L', 'e', 'e'}},
        {88, {2, 'O', 'R'}},
        {91, {2, '3', '4'}},
        {121, {0x34, 0x12}},
        {127, {0}}, // a zero date: exponent byte 0
        {180, {7}},
        {190, {9}},
        {191, {0xFE, 0xFF}},
        {195, {2, 0xFE}},
        {275, {0x02, 0x01}},
        {277, {0x81, 0, 0, 0, 0, 0}},
        {331, {0x81, 0, 0, 0, 0, 0x80}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), b.begin() + c.offset))
            << "offset " << c.offset;
    UserRecord back = DecodeUserRecord(b.data());
    EXPECT_EQ(back.Name, "Ann Lee");
    EXPECT_EQ(back.Deleted, 2);
    EXPECT_FALSE(rec::IsDeleted(back));
    EXPECT_DOUBLE_EQ(back.MiscReals[9], -1.0);
}

TEST(UserRecordTest, UntouchedRecordWritesBackEveryByte) {
    // The fixed seed gives the same 50 records on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        uint8_t raw[kUserRecordSize];
        for (uint8_t& x : raw) x = uint8_t(rng());
        raw[0] = 0xFF; // length bytes beyond their capacity
        raw[94] = 200;
        uint8_t out[kUserRecordSize];
        EncodeUserRecord(DecodeUserRecord(raw), out);
        ASSERT_TRUE(std::equal(raw, raw + kUserRecordSize, out)) << "round " << round;
    }
}

TEST(UserRecordTest, EditKeepsReservedAndBytesBehindTexts) {
    UserRecord u = MakeUser(3, "A Rather Long Name Of A Caller");
    std::vector<uint8_t> before = Bytes(u);
    u.Name = "Bo";
    std::vector<uint8_t> after = Bytes(u);
    EXPECT_EQ(after[0], 2);
    // Bo takes the length byte and two characters, bytes 0 to 2; the rest of the longer name must
    // stay behind it.
    EXPECT_TRUE(std::equal(before.begin() + 3, before.end(), after.begin() + 3));
}

TEST(UserRecordTest, MergeCarriesOnlyTheChangedFields) {
    UserRecord base = MakeUser(2, "Cy Young");
    UserRecord edited = base;
    edited.Level = 99;
    edited.Ballots[3] = 0;
    edited.Name = "Cy";
    UserRecord host = base; // what another process wrote meanwhile
    host.TimeLeft = 5;
    host.Ballots[4] = 0;
    host.City = "Elsewhere";

    std::vector<uint8_t> b = Bytes(base), a = Bytes(edited), merged = Bytes(host);
    // Differences between before and edited go into the host's bytes. Arrays merge by element:
    // Ballots[3] comes from the edit while Ballots[4] keeps the host's 0.
    rec::MergeChangedFields(b.data(), a.data(), merged.data());
    UserRecord expect = host;
    expect.Level = 99;
    expect.Ballots[3] = 0;
    expect.Name = "Cy";
    EXPECT_EQ(merged, Bytes(expect));
}

TEST(EditorScreenTest, EditorAttrPacedAndUnpaced) {
    struct Case {
        int fg, bg;
        bool paced;
        uint8_t attr;
    };
    // Paced, the background loses its high bit: 15 becomes 7, giving 0x74. Unpaced, the cases with
    // a background other than 0 give 0x78.
    const Case cases[] = {
        {15, 4, true, 0x4F},  {15, 4, false, 0x78}, {14, 0, true, 0x0E},
        {14, 0, false, 0x0E}, {4, 15, true, 0x74},  {4, 15, false, 0x78},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ue::shell::EditorAttrFor(c.fg, c.bg, c.paced), c.attr) << c.fg << "," << c.bg;
    EXPECT_EQ(ue::shell::EditorAttr(15, 4), 0x78);
}

} // namespace
} // namespace ue_test
