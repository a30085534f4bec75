// UserRecord: one caller of USERLIST.QLM, 337 bytes, little-endian. Record k (0-based) is the
// user of RecordNumber ("ID#") k + 1.
//
// Finding a byte: the table below gives every field's offset and size; byte b belongs to the
// line with offset <= b < offset + size, and inside an array to element (b - offset) / (size /
// count) + 1. Byte 283, for example, is MiscReals element 2 (277 + 6): the first byte (the
// exponent) of a Real6. Every field is decoded and encoded in records/user_record.cpp
// (DecodeUserRecord, EncodeUserRecord; MergeChangedFields compares field by field, arrays element
// by element), from this table alone.
//
// Who else reads a field: the last column names the modules that use it.
//   E  the individual editor: every field (usereditor/users/user_editor.cpp; the arrays in
//      user_windows.cpp)
//   L  the user lists (usereditor/users/user_list.cpp)
//   G  delete and global change (usereditor/users/maintenance.cpp)
//   T  the top-ten bulletins (reports/top_ten.cpp)
//   D  the duplicate report (reports/duplicates.cpp)
//   S  the sorted list SList.qlm (reports/sorted_list.cpp)
//   Q  qlmtool dump (every field but Password) and check (the LenStrings' length bytes), from
//      the table itself (qlmtool/dump.cpp, qlmtool/check.cpp)
// T, D and S read the raw bytes at the offsets reports/user_fields.h takes from this
// table; the others go through UserRecord.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace rec {

inline constexpr int kUserRecordSize = 337;

// clang-format off
inline constexpr Layout<27> kUserLayout = {{
    // name          offset size  type                    read by
    {"Name",             0,  31,  type::LenString(30)},   // E L G T D S Q
    {"Signature",       31,  36,  type::LenString(35)},   // E Q
    {"City",            67,  21,  type::LenString(20)},   // E Q
    {"State",           88,   3,  type::LenString(2)},    // E Q
    {"Age",             91,   3,  type::LenString(2)},    // E L Q
    {"Password",        94,  13,  type::LenString(12)},   // E L D Q(check only)
    {"Phone",          107,  14,  type::LenString(13)},   // E L D Q
    {"IdNumber",       121,   2,  type::Signed()},        // E L S Q
    {"MaxTime",        123,   2,  type::Signed()},        // E L G Q
    {"TimeLeft",       125,   2,  type::Signed()},        // E Q
    {"LastLogDate",    127,   6,  type::DateNumber()},    // E L G Q
    {"LastLogTime",    133,   6,  type::TimeNumber()},    // E Q
    {"Uploads",        139,   2,  type::Signed()},        // E L T Q
    {"Downloads",      141,   2,  type::Signed()},        // E L T Q
    {"Messages",       143,   2,  type::Signed()},        // E L T Q
    {"Logons",         145,   2,  type::Signed()},        // E L Q
    {"FileLevel",      147,   2,  type::Signed()},        // E G Q
    {"FilePoints",     149,   2,  type::Signed()},        // E L Q
    {"Ballots",        151,  30,  type::Unsigned(30)},    // E G Q    30 flags
    {"SetUps",         181,  10,  type::Unsigned(10)},    // E L Q    10 flags (2: new user)
    {"Level",          191,   2,  type::Signed()},        // E L G Q
    {"Creations",      193,   2,  type::Signed()},        // E Q
    {"Deleted",        195,   1,  type::Unsigned()},      // E L G D Q  flag, set only when 1
    {"ClearChar",      196,   1,  type::Unsigned()},      // E Q
    {"Reserved",       197,  60,  type::Reserved()},      // Q
    {"MiscInts",       257,  20,  type::Signed(10)},      // E G Q
    {"MiscReals",      277,  60,  type::Real6(10)},       // E Q
}};
// clang-format on
static_assert(Tiles(kUserLayout, kUserRecordSize));

consteval Field UserField(std::string_view name) { return FieldNamed(kUserLayout, name); }

// The arrays are 0-based in memory: element k of the record is [k - 1] here.
struct UserRecord {
    std::array<uint8_t, kUserRecordSize> bytes{}; // as read
    std::string Name;                             // as the host stores it (any case)
    std::string Signature;
    std::string City;
    std::string State;
    std::string Age;      // two characters of text
    std::string Password; // as the host stores it
    std::string Phone;    // normally (nnn)nnn-nnnn
    int16_t IdNumber = 0; // the host's ID; not used to find records
    int16_t MaxTime = 0;
    int16_t TimeLeft = 0;
    double LastLogDate = 0; // DateNumber; 0 or less: unknown
    double LastLogTime = 0; // TimeNumber
    int16_t Uploads = 0;
    int16_t Downloads = 0;
    int16_t Messages = 0; // messages posted
    int16_t Logons = 0;
    int16_t FileLevel = 0;
    int16_t FilePoints = 0;
    std::array<uint8_t, UserField("Ballots").count()>
        Ballots{};                                             // [0..14] booths, [15..29] questions
    std::array<uint8_t, UserField("SetUps").count()> SetUps{}; // [0] ANSI, [1] new user, [2] expert
    int16_t Level = 0;                                         // system level
    int16_t Creations = 0;
    uint8_t Deleted = 0;   // deleted only when exactly 1
    uint8_t ClearChar = 0; // character that clears the caller's screen
    std::array<uint8_t, UserField("Reserved").size> Reserved{};     // never interpreted
    std::array<int16_t, UserField("MiscInts").count()> MiscInts{};  // [0] trivia answers
    std::array<double, UserField("MiscReals").count()> MiscReals{}; // [0] bonus points
};

// The two marks as every screen reads them.
inline bool IsDeleted(const UserRecord& r) { return r.Deleted == 1; }
inline bool IsNewUser(const UserRecord& r) { return r.SetUps[1] == 1; }

UserRecord DecodeUserRecord(const uint8_t* bytes);
// Writes the record's raw bytes with every field put over them.
void EncodeUserRecord(const UserRecord& record, uint8_t* out);

// Carries an edit over to a fresher copy of the same record: every field (each array element on
// its own) whose bytes differ between before and after is copied from after into current, whole;
// every other byte of current stays as it is. Used to save without undoing what another process
// wrote to the record meanwhile.
void MergeChangedFields(const uint8_t* before, const uint8_t* after, uint8_t* current);

} // namespace rec
