/*
 * Converts a directory record between its fixed byte layout and typed fields. Decoding also keeps
 * the raw bytes, and encoding starts from them, so bytes that no field covers survive a read and
 * write.
 */
#include "fileeditor/directory/file_record.h"

#include "records/codec.h"

namespace fe::dir {

FileRecord DecodeFileRecord(const uint8_t* bytes) {
    FileRecord r;
    for (int i = 0; i < kFileRecordSize; ++i) r.bytes[i] = bytes[i];
    // A length byte plus 12 characters take offsets 0 to 12, so Description starts at 13.
    r.FileName = rec::GetLenString(bytes + 0, kFileNameCap);
    r.Description = rec::GetLenString(bytes + 13, kDescriptionCap);
    r.Private = bytes[86];
    r.Uploader = rec::GetLenString(bytes + 87, kUploaderCap);
    r.DateAdded = rec::GetReal6(bytes + 118);
    r.TimeAdded = rec::GetReal6(bytes + 124);
    r.DownloadCount = rec::GetInt16(bytes + 130);
    r.Cost = bytes[132];
    return r;
}

void EncodeFileRecord(const FileRecord& r, uint8_t* out) {
    // Must come before the fields, or the old bytes would undo every edit.
    for (int i = 0; i < kFileRecordSize; ++i) out[i] = r.bytes[i];
    rec::PutLenString(out + 0, kFileNameCap, r.FileName);
    rec::PutLenString(out + 13, kDescriptionCap, r.Description);
    out[86] = r.Private;
    rec::PutLenString(out + 87, kUploaderCap, r.Uploader);
    rec::PutReal6(out + 118, r.DateAdded);
    rec::PutReal6(out + 124, r.TimeAdded);
    rec::PutInt16(out + 130, r.DownloadCount);
    out[132] = r.Cost;
}

// Compares exactly, so a marker in lower case does not count.
bool IsMarked(const FileRecord& record) {
    return record.FileName == kDeletedMarker || record.FileName == kMovedMarker;
}

} // namespace fe::dir
