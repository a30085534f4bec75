// AreaRecord: one file area of FILEAREA.QLM, 76 bytes, little-endian.
//
// The raw bytes are kept with the decoded fields: Encode writes the fields over them, so a record
// written back keeps every byte nobody changed (the bytes behind a text's length included).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fe::areas {

constexpr int kAreaRecordSize = 76;
constexpr int kAreaTextCap = 30; // capacity of Description and AreaPath

struct AreaRecord {
    std::array<uint8_t, kAreaRecordSize> bytes{}; // as read (all zero for a new record)
    std::string Description; // offset 0, LenString[30]: the name shown in lists
    std::string AreaPath;    // offset 31, LenString[30]: "C:\FILES\UPLOADS", no trailing "\"
    uint8_t UploadLevel = 0; // offset 62: minimum caller level to upload
    uint8_t AccessLevel = 0; // offset 63: minimum caller level to see the area
    double LastFileDate = 0; // offset 64, Real6 DateNumber of the last file brought in
    double LastFileTime = 0; // offset 70, Real6 TimeNumber that goes with it
};

AreaRecord DecodeAreaRecord(const uint8_t* bytes);
// Writes 76 bytes: the record's raw bytes with every field put over them.
void EncodeAreaRecord(const AreaRecord& record, uint8_t* out);

} // namespace fe::areas
