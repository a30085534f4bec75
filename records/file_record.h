// FileRecord: one entry of an area's DIR.QLM, 133 bytes, little-endian. Entry n (1-based) lies
// at byte (n - 1) x 133.
//
// The raw bytes are kept with the decoded fields: Encode writes the fields over them, so a record
// written back keeps every byte nobody changed (the bytes behind a text's length included).
//
// Who reads the fields: the directory file and every file list operation (fileeditor/directory/)
// through FileRecord; the catalog (fileeditor/areas/catalog.cpp) reads FileName, Description,
// DateAdded and DownloadCount in place; qlmtool's dump and check read the table itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace rec {

inline constexpr int kFileRecordSize = 133;

// clang-format off
inline constexpr Layout<8> kFileLayout = {{
    // name           offset size  type
    {"FileName",          0,  13,  type::LenString(12)},
    {"Description",      13,  73,  type::LenString(72)},
    {"Private",          86,   1,  type::Unsigned()},   // 0 no, 1 yes
    {"Uploader",         87,  31,  type::LenString(30)},
    {"DateAdded",       118,   6,  type::DateNumber()},
    {"TimeAdded",       124,   6,  type::TimeNumber()},
    {"DownloadCount",   130,   2,  type::Signed()},
    {"Cost",            132,   1,  type::Unsigned()},
}};
// clang-format on
static_assert(Tiles(kFileLayout, kFileRecordSize));

consteval Field FileField(std::string_view name) { return FieldNamed(kFileLayout, name); }

inline constexpr int kFileNameCap = FileField("FileName").type.capacity;
inline constexpr int kDescriptionCap = FileField("Description").type.capacity;
inline constexpr int kUploaderCap = FileField("Uploader").type.capacity;

// The markers a deleted or moved entry carries as its FileName until compaction.
inline constexpr std::string_view kDeletedMarker = "DELETED";
inline constexpr std::string_view kMovedMarker = "MOVED";

struct FileRecord {
    std::array<uint8_t, kFileRecordSize> bytes{}; // as read (all zero for a new record)
    std::string FileName;                         // DOS name in the area, or a marker
    std::string Description;                      // the line shown under the entry
    uint8_t Private = 0;                          // 0 no, 1 yes
    std::string Uploader;                         // "SYSOP" for entries added here
    double DateAdded = 0;                         // DateNumber
    double TimeAdded = 0;                         // TimeNumber
    int16_t DownloadCount = 0;
    uint8_t Cost = 0; // file points per download
};

FileRecord DecodeFileRecord(const uint8_t* bytes);
// Writes the record's raw bytes with every field put over them.
void EncodeFileRecord(const FileRecord& record, uint8_t* out);

} // namespace rec
