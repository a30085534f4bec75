/*
 * Converts an area's record between its stored bytes and AreaRecord. Decoding fills the fields and
 * also keeps the whole record, which encoding uses as the base to write the fields on.
 */
#include "records/area_record.h"

#include <algorithm>
#include <cstdint>

namespace rec {

namespace {
constexpr Field kDescription = AreaField("Description");
constexpr Field kAreaPath = AreaField("AreaPath");
constexpr Field kUploadLevel = AreaField("UploadLevel");
constexpr Field kAccessLevel = AreaField("AccessLevel");
constexpr Field kLastFileDate = AreaField("LastFileDate");
constexpr Field kLastFileTime = AreaField("LastFileTime");
} // namespace

AreaRecord DecodeAreaRecord(const uint8_t* bytes) {
    AreaRecord r;
    // The caller must supply a full record of 76 bytes; no length is passed, so none can be
    // checked here.
    std::copy(bytes, bytes + kAreaRecordSize, r.bytes.begin());
    r.Description = GetText(bytes, kDescription);
    r.AreaPath = GetText(bytes, kAreaPath);
    r.UploadLevel = uint8_t(GetInteger(bytes, kUploadLevel));
    r.AccessLevel = uint8_t(GetInteger(bytes, kAccessLevel));
    r.LastFileDate = GetReal(bytes, kLastFileDate);
    r.LastFileTime = GetReal(bytes, kLastFileTime);
    return r;
}

void EncodeAreaRecord(const AreaRecord& r, uint8_t* out) {
    // This copy has to come first, since after the Put calls it would bring back the old field
    // values. It leaves r.bytes as read, so only out carries the changes.
    std::copy(r.bytes.begin(), r.bytes.end(), out);
    PutText(out, kDescription, r.Description);
    PutText(out, kAreaPath, r.AreaPath);
    PutInteger(out, kUploadLevel, r.UploadLevel);
    PutInteger(out, kAccessLevel, r.AccessLevel);
    PutReal(out, kLastFileDate, r.LastFileDate);
    PutReal(out, kLastFileTime, r.LastFileTime);
}

} // namespace rec
