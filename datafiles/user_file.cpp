/*
 * Keeps the host's user file behind a handle: opens it, with a bounded wait for the write lock,
 * and reads, writes, walks or rewrites its fixed-size records. Callers number records from 1 while
 * the dos layer seeks from 0, so each seek here subtracts one. Records cross between bytes and
 * UserRecord through the rec encode and decode functions. OpenUserFile has to succeed before the
 * functions that take a UserFile can do any work; ReadEveryUser opens a handle of its own.
 */
#include "datafiles/user_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/console.h"

namespace datafiles {

namespace {

// Between two attempts on a held file: keeps the wait from spinning a processor for 20 seconds.
constexpr unsigned kRetryMillis = 10;
constexpr uint32_t kBlockRecords = 256; // records a read

dos::Access ModeOf(UserFileAccess access) {
    return access == UserFileWrite ? dos::Access::kDenyWrite : dos::Access::kRead;
}

UserFileOpen Failed(dos::Error code, UserFileOpen::Outcome outcome = UserFileOpen::kFailed) {
    return {outcome, dos::FailureOf(code, "opening", kUserFileName)};
}

// Reads f from its first record on, at most limit records, a block at a time, handing each whole
// record to take until it answers false.
dos::Failure ReadBlocks(dos::File& f, int64_t limit, const UserWalk& take) {
    // The later block reads depend on this seek: they continue from wherever the handle stands,
    // and an earlier ReadUserRecord may have left it anywhere.
    dos::Error rc = dos::Seek(f, 0);
    std::vector<uint8_t> block(size_t{kBlockRecords} * kUserRecordSize);
    // A limit of 600 asks for 256, 256 and then 88 records. A failed seek skips the loop and is
    // reported below.
    for (int64_t number = 1, left = limit; rc == dos::kOk && left > 0;) {
        const auto want = uint32_t(std::min<int64_t>(kBlockRecords, left));
        uint32_t done = 0;
        rc = dos::ReadBlock(f, block.data(), want, done);
        // The records that arrived are handed over before rc is looked at, so take also gets those
        // read ahead of an error.
        for (uint32_t k = 0; k < done; ++k, ++number)
            if (!take(number, block.data() + size_t{k} * kUserRecordSize)) return {};
        // A short block means the file ended before the limit, which is a normal end unless rc
        // says otherwise.
        if (done < want) break;
        left -= done;
    }
    return dos::FailureOf(rc, "reading", kUserFileName);
}

} // namespace

// Only times of day go in, so a negative difference is taken as one midnight passed: from 23:59:50
// to 00:00:05 gives 5 - 86390 = -86385, and adding 86400 gives 15. Spans of a day or more come out
// short by whole days.
double ElapsedBetween(int h0, int m0, int s0, int c0, int h, int m, int s, int c) {
    double then = h0 * 3600 + m0 * 60 + s0 + c0 / 100.0;
    double now = h * 3600 + m * 60 + s + c / 100.0;
    double d = now - then;
    if (d < 0) d += 86400;
    return d;
}

double ElapsedSeconds(int hour, int minute, int second, int hundredths) {
    platform::ClockReading t = platform::Now();
    return ElapsedBetween(hour, minute, second, hundredths, t.hour, t.minute, t.second,
                          t.hundredths);
}

UserFileOpen OpenUserFile(UserFile& f, UserFileAccess access, double waitSeconds) {
    CloseUserFile(f);
    const dos::Access mode = ModeOf(access);
    dos::Error rc = dos::Open(f.file, kUserFileName, kUserRecordSize, mode);
    if (rc == dos::kOk) return {UserFileOpen::kOpened, {}};
    // A read open takes no lock and no lock keeps it out, so its refusal is no sharing conflict;
    // and a read-only file refuses writing for good: only another process's lock is worth the
    // wait.
    if (rc != dos::kAccessDenied || access == UserFileRead || dos::IsReadOnly(kUserFileName))
        return Failed(rc);
    platform::ClockReading t0 = platform::Now();
    for (;;) {
        // The time is checked before the pause, so a wait of 0 seconds ends here after the single
        // attempt above, with rc still holding its refusal.
        if (ElapsedSeconds(t0.hour, t0.minute, t0.second, t0.hundredths) >= waitSeconds) break;
        platform::Pause(kRetryMillis);
        rc = dos::Open(f.file, kUserFileName, kUserRecordSize, mode);
        if (rc == dos::kOk) return {UserFileOpen::kOpened, {}};
        // Any other error, such as the file having vanished meanwhile, will not be cured by
        // waiting and ends the loop early.
        if (rc != dos::kAccessDenied) return Failed(rc);
    }
    return Failed(rc, UserFileOpen::kTimedOut);
}

void CloseUserFile(UserFile& f) {
    if (dos::IsOpen(f.file)) (void)dos::Close(f.file);
}

bool IsOpen(const UserFile& f) { return dos::IsOpen(f.file); }

// A count that cannot be had is reported as 0, which makes the range checks of ReadUserRecord and
// WriteUserRecord refuse every number.
int64_t UserCount(UserFile& f) {
    if (!dos::IsOpen(f.file)) return 0;
    int64_t n = 0;
    if (dos::RecordCount(f.file, n) != dos::kOk) return 0;
    return n;
}

dos::Error ReadUserRecord(UserFile& f, int64_t recordNumber, UserRecord& into) {
    if (!dos::IsOpen(f.file)) return dos::kNotOpen;
    // The count is taken anew on each call because the host may change the file's length between
    // calls.
    if (recordNumber < 1 || recordNumber > UserCount(f)) return dos::kReadPastEnd;
    uint8_t bytes[kUserRecordSize];
    if (dos::Error rc = dos::Seek(f.file, recordNumber - 1)) return rc;
    if (dos::Error rc = dos::Read(f.file, bytes)) return rc;
    // Reached only after a full read, so into keeps its old value on every failure.
    into = rec::DecodeUserRecord(bytes);
    return dos::kOk;
}

dos::Error WriteUserRecord(UserFile& f, int64_t recordNumber, const UserRecord& record) {
    if (!dos::IsOpen(f.file)) return dos::kNotOpen;
    // Without this bound a write past the end would lengthen the file; only records that already
    // exist can be replaced.
    if (recordNumber < 1 || recordNumber > UserCount(f)) return dos::kReadPastEnd;
    uint8_t bytes[kUserRecordSize];
    rec::EncodeUserRecord(record, bytes);
    if (dos::Error rc = dos::Seek(f.file, recordNumber - 1)) return rc;
    return dos::Write(f.file, bytes);
}

dos::Failure ReadEveryUser(const UserVisitor& take) {
    dos::File f;
    dos::Error rc = dos::Open(f, kUserFileName, kUserRecordSize, dos::Access::kRead);
    if (rc != dos::kOk) return dos::FailureOf(rc, "opening", kUserFileName);
    // With no real limit the walk ends at the first short block, so records appended while it runs
    // are still visited. WalkUserFile instead fixes the count at its start.
    dos::Failure failure = ReadBlocks(f, INT64_MAX, [&](int64_t number, const uint8_t* record) {
        take(number, record);
        return true;
    });
    (void)dos::Close(f);
    return failure;
}

dos::Failure WalkUserFile(UserFile& f, const UserWalk& take) {
    if (!dos::IsOpen(f.file)) return dos::FailureOf(dos::kNotOpen, "reading", kUserFileName);
    return ReadBlocks(f.file, UserCount(f), take);
}

// Works in place, block by block: 300 records are handled as 1 to 256 and then 257 to 300. Blocks
// written before a failure stay changed, so a failed run can leave the file partly rewritten.
dos::Failure RewriteEveryUser(UserFile& f, const std::function<void(UserRecord&)>& change) {
    if (!dos::IsOpen(f.file)) return dos::FailureOf(dos::kNotOpen, "writing", kUserFileName);
    const int64_t count = UserCount(f);
    std::vector<uint8_t> block(size_t{kBlockRecords} * kUserRecordSize);
    for (int64_t first = 1; first <= count;) {
        const auto want = uint32_t(std::min<int64_t>(kBlockRecords, count - first + 1));
        uint32_t done = 0;
        dos::Error rc = dos::Seek(f.file, first - 1);
        if (rc == dos::kOk) rc = dos::ReadBlock(f.file, block.data(), want, done);
        if (rc != dos::kOk) return dos::FailureOf(rc, "reading", kUserFileName);
        // The file has become shorter than the count taken at the start; there is nothing left to
        // change, and that is no failure.
        if (done == 0) return {};
        for (uint32_t k = 0; k < done; ++k) {
            uint8_t* bytes = block.data() + size_t{k} * kUserRecordSize;
            UserRecord u = rec::DecodeUserRecord(bytes);
            change(u);
            rec::EncodeUserRecord(u, bytes);
        }
        uint32_t written = 0;
        // The read moved the handle past the block, so it has to go back or the changes would land
        // on the following records.
        rc = dos::Seek(f.file, first - 1);
        if (rc == dos::kOk) rc = dos::WriteBlock(f.file, block.data(), done, written);
        // A short write may come without an error code; it is turned into one so that lost records
        // are not reported as written.
        if (rc == dos::kOk && written < done) rc = dos::kWriteFailed;
        if (rc != dos::kOk) return dos::FailureOf(rc, "writing", kUserFileName);
        if (done < want) return {};
        first += done;
    }
    return {};
}

// A three-way merge on encoded records: fresh is the base, and only fields that differ between
// before and after replace its own. If the caller changed one field while the host changed
// another, both changes survive.
UserSave SaveUserRecord(UserFile& f, int64_t recordNumber, const UserRecord& before,
                        const UserRecord& after) {
    UserSave save;
    UserRecord fresh;
    // Nothing is written past the end of a file the host has cut short.
    if (ReadUserRecord(f, recordNumber, fresh) != dos::kOk) return save;
    uint8_t b[kUserRecordSize], a[kUserRecordSize], merged[kUserRecordSize];
    rec::EncodeUserRecord(before, b);
    rec::EncodeUserRecord(after, a);
    rec::EncodeUserRecord(fresh, merged);
    rec::MergeChangedFields(b, a, merged);
    // Decoded from the merged bytes, so the caller gets the host's newer fields along with its
    // own, even when the write then fails.
    save.record = rec::DecodeUserRecord(merged);
    save.failure =
        dos::FailureOf(WriteUserRecord(f, recordNumber, save.record), "writing", kUserFileName);
    save.outcome = save.failure ? UserSave::kNotWritten : UserSave::kSaved;
    return save;
}

} // namespace datafiles
