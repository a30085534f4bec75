// FileRecord: one entry of an area's DIR.QLM, 133 bytes, little-endian.
//
// The raw bytes are kept with the decoded fields: Encode writes the fields over them, so a record
// written back keeps every byte nobody changed (the bytes behind a text's length included).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fe::dir {

constexpr int kFileRecordSize = 133;
constexpr int kFileNameCap = 12;
constexpr int kDescriptionCap = 72;
constexpr int kUploaderCap = 30;

// The markers a deleted or moved entry carries as its FileName until compaction.
constexpr std::string_view kDeletedMarker = "DELETED";
constexpr std::string_view kMovedMarker = "MOVED";

struct FileRecord {
    std::array<uint8_t, kFileRecordSize> bytes{}; // as read (all zero for a new record)
    std::string FileName;      // offset 0, LenString[12]: DOS name in the area, or a marker
    std::string Description;   // offset 13, LenString[72]: the line shown under the entry
    uint8_t Private = 0;       // offset 86: 0 no, 1 yes
    std::string Uploader;      // offset 87, LenString[30]: "SYSOP" for entries added here
    double DateAdded = 0;      // offset 118, Real6 DateNumber
    double TimeAdded = 0;      // offset 124, Real6 TimeNumber
    int16_t DownloadCount = 0; // offset 130
    uint8_t Cost = 0;          // offset 132: file points per download
};

FileRecord DecodeFileRecord(const uint8_t* bytes);
// Writes 133 bytes: the record's raw bytes with every field put over them.
void EncodeFileRecord(const FileRecord& record, uint8_t* out);

// "DELETED" or "MOVED", exactly: compaction drops such an entry.
bool IsMarked(const FileRecord& record);

} // namespace fe::dir
