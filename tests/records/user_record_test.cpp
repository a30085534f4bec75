// UserRecord against bytes placed by hand at the offsets of USERLIST.QLM's description.
#include "records/user_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/records/hand_placed.h"
#include "tests/support/sample_user.h"

namespace {

using rec::DecodeUserRecord;
using rec::EncodeUserRecord;
using rec::kUserRecordSize;
using rec::UserRecord;
using namespace rectest;

using testsupport::Bytes;
using testsupport::MakeUser;

// MiscReals elements 1 to 10 and their Real6 bytes (the first five are the description's own
// examples).
struct RealBytes {
    double value;
    // An initializer_list only refers to its elements. They live as long as kMiscReals because the
    // table is brace-initialized at namespace scope; a RealBytes built from a local list and
    // returned would dangle.
    std::initializer_list<uint8_t> bytes;
};
// The first byte is the power of two plus 81h; the last byte has the sign in bit 7 and the
// fraction from bit 6 down. So 5.0 = 1.25 * 2^2 gives 83h and, for the .25, 20h; 100.0 = 1.5625 *
// 2^6 gives 87h and 48h. The leading 1 is not stored, which is why 1.0 has no fraction bits.
const RealBytes kMiscReals[10] = {
    {1.0, {0x81, 0, 0, 0, 0, 0x00}},
    {2.0, {0x82, 0, 0, 0, 0, 0x00}},
    {5.0, {0x83, 0, 0, 0, 0, 0x20}},
    {100.0, {0x87, 0, 0, 0, 0, 0x48}},
    {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
    {0.5, {0x80, 0, 0, 0, 0, 0x00}},
    {-0.75, {0x80, 0, 0, 0, 0, 0xC0}},
    {-2.5, {0x82, 0, 0, 0, 0, 0xA0}},
    {198706151.0, {0x9C, 0x00, 0x70, 0x3E, 0x80, 0x3D}},
    {1099511627776.0, {0xA9, 0, 0, 0, 0, 0}}, // 2^40
};

// Every field of one user at its offset, over the background byte (which stands for the bytes
// behind the texts).
std::array<uint8_t, 337> PlacedUser(uint8_t background) {
    std::array<uint8_t, 337> b;
    // The fill has to come first, since the placements below overwrite only their own bytes.
    b.fill(background);
    // Each text slot is a length byte plus its capacity, so the next offset follows from it: 0 + 1
    // + 30 = 31 for Name, 94 + 1 + 12 = 107 for Password. State, Age and Phone are filled to
    // capacity here and leave no background byte behind them.
    PlaceText(b, 0, "Ann Lee");
    PlaceText(b, 31, "-- Ann of the night shift");
    PlaceText(b, 67, "Harbor Falls");
    PlaceText(b, 88, "OR");
    PlaceText(b, 91, "34");
    PlaceText(b, 94, "SECRET");
    PlaceText(b, 107, "(503)555-0110");
    // Integers are stored low byte first: 34h 12h is 1234h, or 4660. The two bytes of a value
    // mostly differ, so a swapped pair gives a wrong number.
    Place(b, 121, {0x34, 0x12});                         // IdNumber 4660
    Place(b, 123, {0xFE, 0xFF});                         // MaxTime -2
    Place(b, 125, {0x2C, 0x01});                         // TimeLeft 300
    Place(b, 127, {0x9C, 0x00, 0x70, 0x3E, 0x80, 0x3D}); // LastLogDate 198706151
    Place(b, 133, {0x87, 0, 0, 0, 0, 0x48});             // LastLogTime 100 (00:01:00)
    Place(b, 139, {1, 0});                               // Uploads
    Place(b, 141, {2, 0});                               // Downloads
    Place(b, 143, {3, 0});                               // Messages
    Place(b, 145, {0x05, 0x04});                         // Logons 1029
    Place(b, 147, {0x07, 0x06});                         // FileLevel 1543
    Place(b, 149, {0x00, 0x80});                         // FilePoints -32768
    // Values from 80h up show whether a byte is read as unsigned: the last ballot is 9Dh, 157, and
    // would be -99 if signed.
    for (int i = 0; i < 30; ++i) b[size_t(151 + i)] = uint8_t(0x80 + i); // Ballots
    for (int i = 0; i < 10; ++i) b[size_t(181 + i)] = uint8_t(0xF0 + i); // SetUps
    Place(b, 191, {0x08, 0x09});                                         // Level 2312
    Place(b, 193, {0xFF, 0x7F});                                         // Creations 32767
    Place(b, 195, {1, 0xFE});                                            // Deleted, ClearChar
    for (int i = 0; i < 60; ++i) b[size_t(197 + i)] = uint8_t(0xC0 + i); // Reserved
    // The cast keeps the low byte of the negative number and FFh is its high byte: i = 9 gives F6h
    // FFh, which is -10.
    for (int i = 0; i < 10; ++i) Place(b, 257 + 2 * i, {uint8_t(-(i + 1)), 0xFF}); // -1..-10
    // The tenth element starts at 277 + 54 = 331 and ends at 336, the last byte of the record.
    for (int i = 0; i < 10; ++i) Place(b, 277 + 6 * i, kMiscReals[i].bytes);
    return b;
}

// Decodes the hand-placed bytes and compares field by field. The EEh background makes a text that
// runs past its length byte, or a number read from a neighbouring text slot, come out wrong.
TEST(UserRecordCodec, DecodesEveryFieldAtItsOffset) {
    const std::array<uint8_t, 337> b = PlacedUser(0xEE);
    UserRecord u = DecodeUserRecord(b.data());
    EXPECT_EQ(u.Name, "Ann Lee");
    EXPECT_EQ(u.Signature, "-- Ann of the night shift");
    EXPECT_EQ(u.City, "Harbor Falls");
    EXPECT_EQ(u.State, "OR");
    EXPECT_EQ(u.Age, "34");
    EXPECT_EQ(u.Password, "SECRET");
    EXPECT_EQ(u.Phone, "(503)555-0110");
    EXPECT_EQ(u.IdNumber, 4660);
    EXPECT_EQ(u.MaxTime, -2);
    EXPECT_EQ(u.TimeLeft, 300);
    EXPECT_EQ(u.LastLogDate, 198706151.0);
    EXPECT_EQ(u.LastLogTime, 100.0);
    EXPECT_EQ(u.Uploads, 1);
    EXPECT_EQ(u.Downloads, 2);
    EXPECT_EQ(u.Messages, 3);
    EXPECT_EQ(u.Logons, 1029);
    EXPECT_EQ(u.FileLevel, 1543);
    EXPECT_EQ(u.FilePoints, -32768);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(u.Ballots[size_t(i)], 0x80 + i) << "ballot " << i + 1;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(u.SetUps[size_t(i)], 0xF0 + i) << "set-up " << i + 1;
    EXPECT_EQ(u.Level, 2312);
    EXPECT_EQ(u.Creations, 32767);
    EXPECT_EQ(u.Deleted, 1);
    EXPECT_TRUE(rec::IsDeleted(u));
    EXPECT_FALSE(rec::IsNewUser(u)); // set-up 2 is F1h, not 1
    EXPECT_EQ(u.ClearChar, 0xFE);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(u.Reserved[size_t(i)], 0xC0 + i) << "reserved " << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(u.MiscInts[size_t(i)], -(i + 1)) << "misc int " << i + 1;
    // Byte 283 is the first byte of MiscReals element 2.
    EXPECT_EQ(b[283], 0x82);
    // Exact comparison is right here: all ten values fit both the Real6 fraction and a double
    // without rounding.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(u.MiscReals[size_t(i)], kMiscReals[i].value) << "misc real " << i + 1;

    // The same bytes are looked up by field name through kUserLayout, so the table is held to the
    // same offsets as the decoder. The middle number is a zero-based element: MiscInts 9 is the
    // tenth one, -10.
    ExpectIntegers(rec::kUserLayout, b.data(),
                   {{"IdNumber", 0, 4660},
                    {"MaxTime", 0, -2},
                    {"TimeLeft", 0, 300},
                    {"FilePoints", 0, -32768},
                    {"Ballots", 29, 0x80 + 29},
                    {"SetUps", 1, 0xF1},
                    {"Creations", 0, 32767},
                    {"Deleted", 0, 1},
                    {"ClearChar", 0, 0xFE},
                    {"MiscInts", 0, -1},
                    {"MiscInts", 9, -10}});
}

// The reverse of the decoding test: the fields are set one at a time and the whole buffer is
// compared with the hand-placed record.
TEST(UserRecordCodec, EncodesEveryFieldAtItsOffset) {
    UserRecord u; // its bytes all zero
    u.Name = "Ann Lee";
    u.Signature = "-- Ann of the night shift";
    u.City = "Harbor Falls";
    u.State = "OR";
    u.Age = "34";
    u.Password = "SECRET";
    u.Phone = "(503)555-0110";
    u.IdNumber = 4660;
    u.MaxTime = -2;
    u.TimeLeft = 300;
    u.LastLogDate = 198706151;
    u.LastLogTime = 100;
    u.Uploads = 1;
    u.Downloads = 2;
    u.Messages = 3;
    u.Logons = 1029;
    u.FileLevel = 1543;
    u.FilePoints = -32768;
    for (int i = 0; i < 30; ++i) u.Ballots[size_t(i)] = uint8_t(0x80 + i);
    for (int i = 0; i < 10; ++i) u.SetUps[size_t(i)] = uint8_t(0xF0 + i);
    u.Level = 2312;
    u.Creations = 32767;
    u.Deleted = 1;
    u.ClearChar = 0xFE;
    for (int i = 0; i < 60; ++i) u.Reserved[size_t(i)] = uint8_t(0xC0 + i);
    for (int i = 0; i < 10; ++i) u.MiscInts[size_t(i)] = int16_t(-(i + 1));
    for (int i = 0; i < 10; ++i) u.MiscReals[size_t(i)] = kMiscReals[i].value;
    std::array<uint8_t, 337> out{};
    EncodeUserRecord(u, out.data());
    // The background must be 00h this time, because a new UserRecord has zeros behind its texts
    // and the comparison covers those bytes too.
    EXPECT_EQ(out, PlacedUser(0x00));
    EXPECT_EQ(kUserRecordSize, 337);
}

// Starts from the sample user and changes the ends of the arrays, where a wrong element size or
// count would show first.
TEST(UserRecordTest, FieldsSitAtTheirOffsets) {
    UserRecord u = MakeUser(1, "Ann Lee");
    u.IdNumber = 0x1234;
    u.Level = -2;
    // A mark that is neither 0 nor 1, to show below that the byte survives while IsDeleted says
    // no.
    u.Deleted = 2;
    u.ClearChar = 0xFE;
    u.Ballots[29] = 7;
    u.SetUps[9] = 9;
    u.MiscInts[9] = 0x0102;
    u.MiscReals[0] = 1.0;
    u.MiscReals[9] = -1.0;
    u.LastLogDate = 0;
    std::vector<uint8_t> b = Bytes(u);
    // Only the listed bytes are compared, so a case can check the start of a field and leave the
    // rest open.
    struct Case {
        int offset;
        std::vector<uint8_t> bytes;
    };
    // Offsets of last elements are start plus index times size: Ballots 151 + 29 = 180, SetUps 181
    // + 9 = 190, MiscInts 257 + 2 * 9 = 275, MiscReals 277 + 6 * 9 = 331.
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
    // IsDeleted accepts mark 1 but not 2. The duplicate report has a different rule, where a first
    // user with any nonzero mark is skipped, so the two tests cannot be swapped for each other.
    EXPECT_FALSE(rec::IsDeleted(back));
    EXPECT_DOUBLE_EQ(back.MiscReals[9], -1.0);
    // The two one-byte fields are unsigned: 0xFF is 255 (as the dump shows it), not -1.
    b[195] = 0xFF;
    b[196] = 0xFF;
    ExpectIntegers(rec::kUserLayout, b.data(), {{"Deleted", 0, 255}, {"ClearChar", 0, 255}});
}

// Decoding and encoding without an edit must reproduce arbitrary bytes, including those that the
// fields cannot express. The record therefore has to carry them along rather than rebuild them
// from the field values.
TEST(UserRecordTest, UntouchedRecordWritesBackEveryByte) {
    // The fixed seed gives the same fifty records on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        uint8_t raw[kUserRecordSize];
        for (uint8_t& x : raw) x = uint8_t(rng());
        // FFh claims 255 characters in the 30-character Name, and 200 below does so in the
        // 12-character Password. The length bytes themselves must come back, not the capped
        // lengths.
        raw[0] = 0xFF; // length bytes beyond their capacity
        raw[94] = 200;
        uint8_t out[kUserRecordSize];
        EncodeUserRecord(DecodeUserRecord(raw), out);
        ASSERT_TRUE(std::equal(raw, raw + kUserRecordSize, out)) << "round " << round;
    }
}

// The long name fills all 30 characters. Setting "Bo" may change only the length byte and two
// characters, bytes 0 to 2; from byte 3 on the old name's remains stay in place.
TEST(UserRecordTest, EditKeepsReservedAndBytesBehindTexts) {
    UserRecord u = MakeUser(3, "A Rather Long Name Of A Caller");
    std::vector<uint8_t> before = Bytes(u);
    u.Name = "Bo";
    std::vector<uint8_t> after = Bytes(u);
    EXPECT_EQ(after[0], 2);
    EXPECT_TRUE(std::equal(before.begin() + 3, before.end(), after.begin() + 3));
}

// A three-way merge: a field that differs between the first record (as read) and the second (as
// edited) is carried into the third, which is changed in place. Everything else in the third
// stays, so another writer's changes survive.
TEST(UserRecordTest, MergeCarriesOnlyTheChangedFields) {
    UserRecord base = MakeUser(2, "Cy Young");
    UserRecord edited = base;
    edited.Level = 99;
    // The edit and the host change neighbouring ballots, 3 and 4. Treating Ballots as one field
    // would undo the host's change.
    edited.Ballots[3] = 0;
    edited.Name = "Cy";
    UserRecord host = base; // what another process wrote meanwhile
    host.TimeLeft = 5;
    host.Ballots[4] = 0;
    host.City = "Elsewhere";

    std::vector<uint8_t> b = Bytes(base), a = Bytes(edited), merged = Bytes(host);
    rec::MergeChangedFields(b.data(), a.data(), merged.data());
    // The expectation starts from the host's record, not from the edited one, so TimeLeft, City
    // and ballot 4 must keep the host's values.
    UserRecord expect = host;
    expect.Level = 99;
    expect.Ballots[3] = 0;
    expect.Name = "Cy";
    EXPECT_EQ(merged, Bytes(expect));
}

// The same element-wise rule for arrays of wider elements: two-byte integers and six-byte reals
// must move as whole elements, without touching the neighbour that the host changed.
TEST(UserRecordTest, MergeTakesArrayElementsOneByOne) {
    UserRecord base = MakeUser(4, "Di Vance");
    UserRecord edited = base;
    edited.MiscReals[1] = 99.0;
    edited.MiscInts[0] = -7;
    UserRecord host = base;
    host.MiscReals[2] = 42.0;
    host.MiscInts[1] = 500;

    std::vector<uint8_t> b = Bytes(base), a = Bytes(edited), merged = Bytes(host);
    rec::MergeChangedFields(b.data(), a.data(), merged.data());
    // Bytes 283-288 (MiscReals element 2) and 257-258 (MiscInts element 1) come from the edit,
    // 289-294 and 259-260 stay as the host wrote them.
    std::vector<uint8_t> want = Bytes(host);
    // The end is exclusive: index 1 covers 277 + 6 = 283 up to, but not including, 289.
    std::copy(a.begin() + 283, a.begin() + 289, want.begin() + 283);
    std::copy(a.begin() + 257, a.begin() + 259, want.begin() + 257);
    EXPECT_EQ(merged, want);
    UserRecord m = DecodeUserRecord(merged.data());
    EXPECT_EQ(m.MiscReals[1], 99.0);
    EXPECT_EQ(m.MiscReals[2], 42.0);
    EXPECT_EQ(m.MiscInts[0], -7);
    EXPECT_EQ(m.MiscInts[1], 500);
}

} // namespace
