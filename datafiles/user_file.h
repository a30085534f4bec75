// USERLIST.QLM, the host's user file, shared with the host while it runs: opened for reading
// with no lock (DOS mode 40h, so the host is never held up) and for writing under the whole-file
// write lock (DOS mode 22h) only for the moment of a save, waiting out another process's lock for
// a bounded time. Everything goes through an explicit handle; what to show when the file cannot
// be had is the caller's to decide.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "records/user_record.h"

namespace datafiles {

using rec::UserRecord;

constexpr const char* kUserFileName = "USERLIST.QLM";
constexpr uint32_t kUserRecordSize = rec::kUserRecordSize;
// The sharing wait of a write open, in seconds.
constexpr double kShareWaitSeconds = 20.0;

enum UserFileAccess {
    UserFileRead,  // read only, others may read and write (DOS mode 40h): no lock
    UserFileWrite, // read/write, others may only read (DOS mode 22h): the whole-file write lock
};

struct UserFile {
    dos::File file;
};

struct UserFileOpen {
    enum Outcome {
        kOpened,
        kTimedOut, // another process held the write lock for the whole wait
        kFailed,   // failure says why (2 when the file is missing); the handle is not open
    };
    Outcome outcome = kFailed;
    dos::Failure failure; // of the last attempt, unless opened
    bool opened() const { return outcome == kOpened; }
};

// Opens USERLIST.QLM positioned at record 1 (closing the handle first if it is open). A read
// open is tried once: no lock keeps it out. A write open refused with 5 while the file is not
// read-only (which would refuse it for good) is another process's lock: it is tried again at
// once, with a short pause between tries, until it succeeds or waitSeconds have passed.
[[nodiscard]] UserFileOpen OpenUserFile(UserFile& f, UserFileAccess access,
                                        double waitSeconds = kShareWaitSeconds);
void CloseUserFile(UserFile& f);
bool IsOpen(const UserFile& f);

// Whole records in the file (a trailing partial record is not counted); 0 when not open.
int64_t UserCount(UserFile& f);
// Record number n (1-based). 100 for a number outside 1 to the count (nothing is read, or
// written past the end), 103 when the file is not open.
[[nodiscard]] dos::Error ReadUserRecord(UserFile& f, int64_t recordNumber, UserRecord& into);
[[nodiscard]] dos::Error WriteUserRecord(UserFile& f, int64_t recordNumber,
                                         const UserRecord& record);

// Every whole record of USERLIST.QLM, from the first to the last, through a read handle of its
// own (as UserFileRead) in blocks of records, handed to take with its RecordNumber. No failure,
// or the open's or a read's (take has then had the records before it).
using UserVisitor = std::function<void(int64_t recordNumber, const uint8_t* record)>;
[[nodiscard]] dos::Failure ReadEveryUser(const UserVisitor& take);
// The whole records of an open user file, from the first to the count it has when the walk
// starts, a block of records at a time, handed to take until it answers false.
using UserWalk = std::function<bool(int64_t recordNumber, const uint8_t* record)>;
[[nodiscard]] dos::Failure WalkUserFile(UserFile& f, const UserWalk& take);
// On a file opened for writing: every record read, changed and written back in its place, a
// block of records at a time. Stops at the first failure.
[[nodiscard]] dos::Failure RewriteEveryUser(UserFile& f,
                                            const std::function<void(UserRecord&)>& change);

// The save step on a file opened for writing: reads record n afresh, carries over the fields
// that differ between before and after (MergeChangedFields), and writes the result back.
struct UserSave {
    enum Outcome {
        kSaved,
        kGone,       // the record lies past the end of the file now: nothing written
        kNotWritten, // the write failed (failure says how)
    };
    Outcome outcome = kGone;
    UserRecord record;    // what was written (or meant to be), unless gone
    dos::Failure failure; // of the write
};
UserSave SaveUserRecord(UserFile& f, int64_t recordNumber, const UserRecord& before,
                        const UserRecord& after);

// Seconds, to the hundredth, from a time of day to now; across midnight adds a day.
double ElapsedSeconds(int hour, int minute, int second, int hundredths);
double ElapsedBetween(int h0, int m0, int s0, int c0, int h, int m, int s, int c);

} // namespace datafiles
