// AreaRecord: one file area of FILEAREA.QLM, 76 bytes, little-endian. Record k (0-based) is
// area k + 1.
//
// The raw bytes are kept with the decoded fields: Encode writes the fields over them, so a record
// written back keeps every byte nobody changed (the bytes behind a text's length included).
//
// Who reads the fields: the area list and its maintenance menu (fileeditor/areas/area_list.*,
// area_menu.cpp) through AreaRecord; the catalog (catalog/catalog.cpp) reads
// AccessLevel and AreaPath; qlmtool's dump and check read the table itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace rec {

inline constexpr int kAreaRecordSize = 76;

// clang-format off
inline constexpr Layout<6> kAreaLayout = {{
    // name           offset size  type
    {"Description",       0,  31,  type::LenString(30)},
    {"AreaPath",         31,  31,  type::LenString(30)},
    {"UploadLevel",      62,   1,  type::Unsigned()},
    {"AccessLevel",      63,   1,  type::Unsigned()},
    {"LastFileDate",     64,   6,  type::DateNumber()},
    {"LastFileTime",     70,   6,  type::TimeNumber()},
}};
// clang-format on
static_assert(Tiles(kAreaLayout, kAreaRecordSize));

consteval Field AreaField(std::string_view name) { return FieldNamed(kAreaLayout, name); }

// The capacity of Description and AreaPath (the area table holds both at this size).
inline constexpr int kAreaTextCap = AreaField("Description").type.capacity;
static_assert(AreaField("AreaPath").type.capacity == kAreaTextCap);

struct AreaRecord {
    std::array<uint8_t, kAreaRecordSize> bytes{}; // as read (all zero for a new record)
    std::string Description;                      // the name shown in lists
    std::string AreaPath;                         // "C:\FILES\UPLOADS", no trailing "\"
    uint8_t UploadLevel = 0;                      // minimum caller level to upload
    uint8_t AccessLevel = 0;                      // minimum caller level to see the area
    double LastFileDate = 0;                      // DateNumber of the last file brought in
    double LastFileTime = 0;                      // TimeNumber that goes with it
};

AreaRecord DecodeAreaRecord(const uint8_t* bytes);
// Writes the record's raw bytes with every field put over them.
void EncodeAreaRecord(const AreaRecord& record, uint8_t* out);

} // namespace rec
