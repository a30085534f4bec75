/*
 * Checks the tables that describe a record field by field, and the functions that read and write a
 * record through them. A small valid table is copied and damaged to show what Tiles refuses; the
 * same kind of table then drives lookups by name, integers, reals and texts on hand-written bytes.
 * The last test turns to the real tables of the area, file, user and ARC records and checks which
 * kind their date, time and real fields have. Offsets count from the start of the record, and
 * elements of an array field count from 0.
 */
#include "records/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/arc_header.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "records/user_record.h"

namespace {

using rec::Field;
using rec::Layout;
namespace type = rec::type;

// A small record of 1 + 4 + 2 + 6 bytes.
constexpr Layout<4> kGood = {{
    {"Flag", 0, 1, type::Unsigned()},
    {"Text", 1, 4, type::LenString(3)},
    {"Count", 5, 2, type::Signed()},
    {"When", 7, 6, type::DateNumber()},
}};

// Tiles accepts a table only if its fields cover the record exactly, each size suits its type and
// no name occurs twice. Each case works on a fresh copy of kGood, so the damage does not add up.
TEST(Layout, TablesMustTileTheRecord) {
    EXPECT_TRUE(rec::Tiles(kGood, 13));
    EXPECT_FALSE(rec::Tiles(kGood, 14)); // a record longer than its fields

    Layout<4> gap = kGood;
    // With Count moved to 6, byte 5 belongs to no field.
    gap[2].offset = 6;
    EXPECT_FALSE(rec::Tiles(gap, 13));

    Layout<4> overlap = kGood;
    overlap[1].size = 5; // runs into Count
    EXPECT_FALSE(rec::Tiles(overlap, 13));

    Layout<4> capacity = kGood;
    // A LenString takes its capacity plus one length byte, so capacity 4 no longer fits the 4
    // bytes of Text.
    capacity[1].type = type::LenString(4); // needs 5 bytes
    EXPECT_FALSE(rec::Tiles(capacity, 13));

    Layout<4> width = kGood;
    width[0] = {"Flag", 0, 3, type::Unsigned()}; // no 3-byte integers
    width[1].offset = 3;
    EXPECT_FALSE(rec::Tiles(width, 15));

    Layout<4> real = kGood;
    // The record size passed is 7 + 5 = 12, so the fields still cover it; what is refused is a
    // date number that is not six bytes wide.
    real[3].size = 5;
    EXPECT_FALSE(rec::Tiles(real, 12));

    Layout<4> twice = kGood;
    // Fields are looked up by name, so a second "Flag" would make the lookup ambiguous.
    twice[2].name = "Flag";
    EXPECT_FALSE(rec::Tiles(twice, 13));

    // The size of an array field is that of all its elements: ten 2-byte integers are 20 bytes and
    // ten Real6 are 60.
    constexpr Layout<2> array = {{
        {"Ints", 0, 20, type::Signed(10)},
        {"Reals", 20, 60, type::Real6(10)},
    }};
    EXPECT_TRUE(rec::Tiles(array, 80));
    Layout<2> ragged = array;
    // The next offset and the total move along by one, so there is no gap; 21 bytes simply cannot
    // be split into ten equal integers.
    ragged[0].size = 21; // not ten whole elements
    ragged[1].offset = 21;
    EXPECT_FALSE(rec::Tiles(ragged, 81));
}

TEST(Layout, FieldsAreFoundByNameAtCompileTime) {
    constexpr Field count = rec::FieldNamed(kGood, "Count");
    // Being constant expressions, these lookups are settled while compiling, so a wrong offset,
    // size or capacity stops the build instead of failing a run.
    static_assert(count.offset == 5 && count.size == 2);
    constexpr Field text = rec::FieldNamed(kGood, "Text");
    static_assert(text.type.capacity == 3);
}

TEST(Layout, IntegersAndRealsReadAndWriteThroughTheirLines) {
    constexpr Layout<5> layout = {{
        {"S8", 0, 1, type::Signed()},
        {"U16", 1, 2, type::Unsigned()},
        {"S16s", 3, 6, type::Signed(3)},
        {"U32", 9, 4, type::Unsigned()},
        {"R", 13, 12, type::Real6(2)},
    }};
    static_assert(rec::Tiles(layout, 25));
    uint8_t b[25] = {0xFF,                                // S8 -1
                     0xFE, 0xFF,                          // U16 65534
                     0x01, 0x00, 0x00, 0x80, 0xFF, 0x7F,  // S16s 1, -32768, 32767
                     0x04, 0x03, 0x02, 0xF1,              // U32 0xF1020304
                     0x81, 0,    0,    0,    0,    0,     // R[0] 1.0
                     0x87, 0,    0,    0,    0,    0x48}; // R[1] 100.0
    // Sign and width come from the table line: FFh reads as -1 because S8 is signed, while FFFEh
    // in U16 stays 65534. U32 has its top bit set and must still come back positive.
    EXPECT_EQ(rec::GetInteger(b, layout[0]), -1);
    EXPECT_EQ(rec::GetInteger(b, layout[1]), 65534);
    EXPECT_EQ(rec::GetInteger(b, layout[2], 0), 1);
    EXPECT_EQ(rec::GetInteger(b, layout[2], 1), -32768);
    EXPECT_EQ(rec::GetInteger(b, layout[2], 2), 32767);
    EXPECT_EQ(rec::GetInteger(b, layout[3]), 0xF1020304);
    EXPECT_EQ(rec::GetReal(b, layout[4], 0), 1.0);
    EXPECT_EQ(rec::GetReal(b, layout[4], 1), 100.0);

    // The buffer starts as zeros and the writes cover all 25 bytes, so the comparison with b
    // checks each writer against the hand-written bytes.
    uint8_t out[25] = {};
    rec::PutInteger(out, layout[0], -1);
    rec::PutInteger(out, layout[1], 65534);
    rec::PutInteger(out, layout[2], 1, 0);
    rec::PutInteger(out, layout[2], -32768, 1);
    rec::PutInteger(out, layout[2], 32767, 2);
    rec::PutInteger(out, layout[3], 0xF1020304);
    rec::PutReal(out, layout[4], 1.0, 0);
    rec::PutReal(out, layout[4], 100.0, 1);
    EXPECT_TRUE(std::equal(b, b + 25, out));
}

TEST(Layout, TextsInPlaceStopAtTheirCapacity) {
    constexpr Field f{"T", 1, 4, type::LenString(3)};
    // The field begins at offset 1, so the 'x' in front shows whether the field's offset is
    // respected. Length 9 is cut to the capacity of 3.
    uint8_t b[5] = {'x', 9, 'a', 'b', 'c'}; // a length byte above the capacity
    EXPECT_EQ(rec::TextIn(b, f), "abc");
    EXPECT_EQ(rec::GetText(b, f), "abc");
    // Only the length and the one new character are written; 'b' and 'c' stay behind the shorter
    // text.
    rec::PutText(b, f, "Z");
    const uint8_t want[5] = {'x', 1, 'Z', 'b', 'c'};
    EXPECT_TRUE(std::equal(b, b + 5, want));
}

// The dump and the screens tell a DateNumber from a TimeNumber and from a plain Real6 by the
// field's kind.
TEST(Layout, DatesAndTimesAreNamedSo) {
    // Gathers the names of all fields of one kind in table order. Comparing whole lists makes a
    // missing field fail as well as an extra one.
    auto kinds = [](const auto& layout, rec::Kind kind) {
        std::vector<std::string_view> names;
        for (const Field& f : layout)
            if (f.kind() == kind) names.push_back(f.name);
        return names;
    };
    using K = rec::Kind;
    EXPECT_EQ(kinds(rec::kAreaLayout, K::kDateNumber),
              std::vector<std::string_view>{"LastFileDate"});
    EXPECT_EQ(kinds(rec::kAreaLayout, K::kTimeNumber),
              std::vector<std::string_view>{"LastFileTime"});
    EXPECT_EQ(kinds(rec::kFileLayout, K::kDateNumber), std::vector<std::string_view>{"DateAdded"});
    EXPECT_EQ(kinds(rec::kFileLayout, K::kTimeNumber), std::vector<std::string_view>{"TimeAdded"});
    EXPECT_EQ(kinds(rec::kUserLayout, K::kDateNumber),
              std::vector<std::string_view>{"LastLogDate"});
    EXPECT_EQ(kinds(rec::kUserLayout, K::kTimeNumber),
              std::vector<std::string_view>{"LastLogTime"});
    // MiscReals must stand alone here: LastLogDate and LastLogTime have kinds of their own and may
    // not be listed as plain reals.
    EXPECT_EQ(kinds(rec::kUserLayout, K::kReal6), std::vector<std::string_view>{"MiscReals"});
    EXPECT_EQ(kinds(rec::kUserLayout, K::kReserved), std::vector<std::string_view>{"Reserved"});
    // The ARC date and time are 16-bit packed values, not Real6 numbers, and so have separate
    // kinds.
    EXPECT_EQ(kinds(rec::kArcLayout, K::kPackedDate), std::vector<std::string_view>{"ArcDate"});
    EXPECT_EQ(kinds(rec::kArcLayout, K::kPackedTime), std::vector<std::string_view>{"ArcTime"});
}

} // namespace
