/*
 * Converts an area record between its fixed byte layout and its fields. Both directions must use
 * the same offsets, and each buffer must hold a whole record.
 */
#include "fileeditor/areas/area_record.h"

#include <algorithm>

#include "records/codec.h"

namespace fe::areas {

AreaRecord DecodeAreaRecord(const uint8_t* bytes) {
    AreaRecord r;
    std::copy(bytes, bytes + kAreaRecordSize, r.bytes.begin());
    r.Description = rec::GetLenString(bytes + 0, kAreaTextCap);
    r.AreaPath = rec::GetLenString(bytes + 31, kAreaTextCap);
    r.UploadLevel = bytes[62];
    r.AccessLevel = bytes[63];
    r.LastFileDate = rec::GetReal6(bytes + 64);
    r.LastFileTime = rec::GetReal6(bytes + 70);
    return r;
}

void EncodeAreaRecord(const AreaRecord& r, uint8_t* out) {
    // The bytes kept by DecodeAreaRecord go first and the fields over them; the other order would
    // undo every edit.
    std::copy(r.bytes.begin(), r.bytes.end(), out);
    rec::PutLenString(out + 0, kAreaTextCap, r.Description);
    rec::PutLenString(out + 31, kAreaTextCap, r.AreaPath);
    out[62] = r.UploadLevel;
    out[63] = r.AccessLevel;
    rec::PutReal6(out + 64, r.LastFileDate);
    rec::PutReal6(out + 70, r.LastFileTime);
}

} // namespace fe::areas
