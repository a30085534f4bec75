/*
 * Moves a user record between its file bytes and UserRecord, and carries one edit over to another
 * copy of the record. Decoding keeps the raw bytes beside the fields, encoding lays the fields
 * over those bytes, and the merge then works on encoded bytes alone. Nothing here checks a
 * buffer's length, so each pointer must refer to a full record of kUserRecordSize bytes.
 */
#include "records/user_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace rec {

namespace {
// Looked up at compile time, so a name missing from kUserLayout stops the build and the
// conversions below do no searching at run time.
constexpr Field kName = UserField("Name");
constexpr Field kSignature = UserField("Signature");
constexpr Field kCity = UserField("City");
constexpr Field kState = UserField("State");
constexpr Field kAge = UserField("Age");
constexpr Field kPassword = UserField("Password");
constexpr Field kPhone = UserField("Phone");
constexpr Field kIdNumber = UserField("IdNumber");
constexpr Field kMaxTime = UserField("MaxTime");
constexpr Field kTimeLeft = UserField("TimeLeft");
constexpr Field kLastLogDate = UserField("LastLogDate");
constexpr Field kLastLogTime = UserField("LastLogTime");
constexpr Field kUploads = UserField("Uploads");
constexpr Field kDownloads = UserField("Downloads");
constexpr Field kMessages = UserField("Messages");
constexpr Field kLogons = UserField("Logons");
constexpr Field kFileLevel = UserField("FileLevel");
constexpr Field kFilePoints = UserField("FilePoints");
constexpr Field kBallots = UserField("Ballots");
constexpr Field kSetUps = UserField("SetUps");
constexpr Field kLevel = UserField("Level");
constexpr Field kCreations = UserField("Creations");
constexpr Field kDeleted = UserField("Deleted");
constexpr Field kClearChar = UserField("ClearChar");
constexpr Field kReserved = UserField("Reserved");
constexpr Field kMiscInts = UserField("MiscInts");
constexpr Field kMiscReals = UserField("MiscReals");

// Meant for the two-byte signed fields: GetInteger has already extended the sign, so narrowing to
// 16 bits loses nothing.
int16_t Int16(const uint8_t* b, const Field& f, int element = 0) {
    return int16_t(GetInteger(b, f, element));
}

// Copies the whole field, so the array needs at least f.size elements; UserRecord sizes its byte
// arrays from the same table.
template <size_t N> void CopyOut(const uint8_t* b, const Field& f, std::array<uint8_t, N>& to) {
    static_assert(N > 0);
    std::copy(b + f.offset, b + f.End(), to.begin());
}

} // namespace

UserRecord DecodeUserRecord(const uint8_t* b) {
    UserRecord r;
    std::copy(b, b + kUserRecordSize, r.bytes.begin());
    r.Name = GetText(b, kName);
    r.Signature = GetText(b, kSignature);
    r.City = GetText(b, kCity);
    r.State = GetText(b, kState);
    r.Age = GetText(b, kAge);
    r.Password = GetText(b, kPassword);
    r.Phone = GetText(b, kPhone);
    r.IdNumber = Int16(b, kIdNumber);
    r.MaxTime = Int16(b, kMaxTime);
    r.TimeLeft = Int16(b, kTimeLeft);
    r.LastLogDate = GetReal(b, kLastLogDate);
    r.LastLogTime = GetReal(b, kLastLogTime);
    r.Uploads = Int16(b, kUploads);
    r.Downloads = Int16(b, kDownloads);
    r.Messages = Int16(b, kMessages);
    r.Logons = Int16(b, kLogons);
    r.FileLevel = Int16(b, kFileLevel);
    r.FilePoints = Int16(b, kFilePoints);
    CopyOut(b, kBallots, r.Ballots);
    CopyOut(b, kSetUps, r.SetUps);
    r.Level = Int16(b, kLevel);
    r.Creations = Int16(b, kCreations);
    // Kept as the byte read, not reduced to a flag: a 2 survives a round trip although IsDeleted
    // is false for it.
    r.Deleted = uint8_t(GetInteger(b, kDeleted));
    r.ClearChar = uint8_t(GetInteger(b, kClearChar));
    CopyOut(b, kReserved, r.Reserved);
    for (int i = 0; i < kMiscInts.count(); ++i) r.MiscInts[size_t(i)] = Int16(b, kMiscInts, i);
    for (int i = 0; i < kMiscReals.count(); ++i) r.MiscReals[size_t(i)] = GetReal(b, kMiscReals, i);
    return r;
}

void EncodeUserRecord(const UserRecord& r, uint8_t* out) {
    // The raw bytes must go first, since the fields are written over them. Changing r.bytes inside
    // a decoded number therefore has no effect on the output; the member has to be changed.
    std::copy(r.bytes.begin(), r.bytes.end(), out);
    PutText(out, kName, r.Name);
    PutText(out, kSignature, r.Signature);
    PutText(out, kCity, r.City);
    PutText(out, kState, r.State);
    PutText(out, kAge, r.Age);
    PutText(out, kPassword, r.Password);
    PutText(out, kPhone, r.Phone);
    PutInteger(out, kIdNumber, r.IdNumber);
    PutInteger(out, kMaxTime, r.MaxTime);
    PutInteger(out, kTimeLeft, r.TimeLeft);
    PutReal(out, kLastLogDate, r.LastLogDate);
    PutReal(out, kLastLogTime, r.LastLogTime);
    PutInteger(out, kUploads, r.Uploads);
    PutInteger(out, kDownloads, r.Downloads);
    PutInteger(out, kMessages, r.Messages);
    PutInteger(out, kLogons, r.Logons);
    PutInteger(out, kFileLevel, r.FileLevel);
    PutInteger(out, kFilePoints, r.FilePoints);
    std::copy(r.Ballots.begin(), r.Ballots.end(), out + kBallots.offset);
    std::copy(r.SetUps.begin(), r.SetUps.end(), out + kSetUps.offset);
    PutInteger(out, kLevel, r.Level);
    PutInteger(out, kCreations, r.Creations);
    PutInteger(out, kDeleted, r.Deleted);
    PutInteger(out, kClearChar, r.ClearChar);
    std::copy(r.Reserved.begin(), r.Reserved.end(), out + kReserved.offset);
    for (int i = 0; i < kMiscInts.count(); ++i)
        PutInteger(out, kMiscInts, r.MiscInts[size_t(i)], i);
    for (int i = 0; i < kMiscReals.count(); ++i)
        PutReal(out, kMiscReals, r.MiscReals[size_t(i)], i);
}

// The comparison is on bytes, so before and after should be encodings that start from the same raw
// bytes. Example: if before has Uploads 5 and after has 6, current gets 6, while a Downloads value
// that only current has stays. If current also changed Uploads, the value from after wins.
void MergeChangedFields(const uint8_t* before, const uint8_t* after, uint8_t* current) {
    for (const Field& f : kUserLayout) {
        // Changing one of the 30 Ballots copies one byte and leaves the other 29 to current. A
        // text has a count of 1, so its length byte and characters are copied together and never
        // mix two versions.
        for (int i = 0; i < f.count(); ++i) { // an array element by element
            const int at = f.ElementAt(i);
            const size_t size = size_t(f.ElementSize());
            // Covers the bytes behind a text's length too, so a difference there alone also copies
            // the field.
            if (std::memcmp(before + at, after + at, size) != 0)
                std::memcpy(current + at, after + at, size);
        }
    }
}

} // namespace rec
