/*
 * Converts a file entry between its stored bytes and FileRecord, whose raw copy travels with the
 * decoded fields. An edit made to a field reaches the stored form through encoding, which puts the
 * fields over that copy.
 */
#include "records/file_record.h"

#include <algorithm>
#include <cstdint>

namespace rec {

namespace {
constexpr Field kFileName = FileField("FileName");
constexpr Field kDescription = FileField("Description");
constexpr Field kPrivate = FileField("Private");
constexpr Field kUploader = FileField("Uploader");
constexpr Field kDateAdded = FileField("DateAdded");
constexpr Field kTimeAdded = FileField("TimeAdded");
constexpr Field kDownloadCount = FileField("DownloadCount");
constexpr Field kCost = FileField("Cost");
} // namespace

FileRecord DecodeFileRecord(const uint8_t* bytes) {
    FileRecord r;
    // Takes kFileRecordSize bytes without a length check, so the caller must have read a whole
    // record.
    std::copy(bytes, bytes + kFileRecordSize, r.bytes.begin());
    r.FileName = GetText(bytes, kFileName);
    r.Description = GetText(bytes, kDescription);
    r.Private = uint8_t(GetInteger(bytes, kPrivate));
    r.Uploader = GetText(bytes, kUploader);
    r.DateAdded = GetReal(bytes, kDateAdded);
    r.TimeAdded = GetReal(bytes, kTimeAdded);
    // The count is signed: stored bytes FF FF come out as -1, not 65535.
    r.DownloadCount = int16_t(GetInteger(bytes, kDownloadCount));
    r.Cost = uint8_t(GetInteger(bytes, kCost));
    return r;
}

void EncodeFileRecord(const FileRecord& r, uint8_t* out) {
    // Lays down the base for the fields, so it must precede them; out needs room for
    // kFileRecordSize bytes.
    std::copy(r.bytes.begin(), r.bytes.end(), out);
    PutText(out, kFileName, r.FileName);
    PutText(out, kDescription, r.Description);
    PutInteger(out, kPrivate, r.Private);
    PutText(out, kUploader, r.Uploader);
    PutReal(out, kDateAdded, r.DateAdded);
    PutReal(out, kTimeAdded, r.TimeAdded);
    PutInteger(out, kDownloadCount, r.DownloadCount);
    PutInteger(out, kCost, r.Cost);
}

} // namespace rec
