// USERLIST.QLM, shared with the host: one open handle and one current-record buffer for the run.
//
// The file stays open for reading (no lock, so the host is never held up) while screens browse;
// a save closes it, opens it for writing under the whole-file write lock, writes, and opens it
// for reading again. A lock held by another process is waited on for up to 20 seconds.
#pragma once

#include <cstdint>
#include <functional>

#include "datafiles/user_file.h"
#include "records/user_record.h"

namespace ue::session {

// The file itself (opens, waits, reads, writes) is datafiles/user_file; this keeps the run's
// handle and buffer and decides what the operator sees.
using datafiles::UserFileAccess;
using datafiles::UserFileRead;
using datafiles::UserFileWrite;

enum class OpenResult {
    kOpen,
    kTimedOut, // another process held the file for the whole wait
    kFailed,   // any other failure: the file is not open, screens find no records
};

// Opens USERLIST.QLM positioned at record 1 (closing the handle first if it is open). A missing
// file, or any refused read open, clears the screen, shows the bell, the error code and the
// not-available line and ends the program with exit code 0. A write open waits out a sharing
// conflict for 20 seconds; a read-only file, which will never take a write open, fails at once.
OpenResult OpenUserFile(UserFileAccess access);
// The bell, the error code and the not-available line; the run ends with exit code 0.
[[noreturn]] void UserFileNotAvailable(int code);
void CloseUserFile();
bool UserFileIsOpen();

// Whole records in the file (a trailing partial record is not counted); 0 when not open. The
// walks over the whole file (global change, delete and lookups by name) reach every one.
int UserCount();
// The screens number users with a signed 16-bit number: they reach the first 32,767 users, and
// say how many lie past them.
constexpr int kScreenUsers = 32767;
int ScreenUserCount(); // min(UserCount(), 32767)
int UsersPastScreen(); // UserCount() - 32767, or 0

// The whole records of the open user file, from the first to the count it has when the walk
// starts, read from the shared handle a block of records at a time and handed to take with
// their RecordNumber until take answers false. The walks that pass every user (the sorted
// list's input, the lookups by name) read the file this way.
using UserWalk = std::function<bool(int recordNumber, const uint8_t* record)>;
void WalkUserFile(const UserWalk& take);
// Inside BeginUserWrite and EndUserWrite: every record read, changed and written back in its
// place, a block of records at a time (the global change).
void RewriteEveryUser(const std::function<void(rec::UserRecord&)>& change);
// Reads record number n (1-based) into a record; false (record untouched) when it is outside the
// file or the file is not open.
bool ReadUserRecord(int recordNumber, rec::UserRecord& into);
// Writes a record at number n on the file opened for writing.
bool WriteUserRecord(int recordNumber, const rec::UserRecord& record);

// The single current-record buffer and the number of the record it holds.
rec::UserRecord& CurrentUser();
int CurrentRecordNumber();
// Reads record n into the current buffer.
bool ReadCurrentUser(int recordNumber);

// The save cycle for one record: opens for writing (waiting up to 20 seconds), re-reads the record
// from the file, carries over the fields that differ between before and after, writes it, and opens
// the file for reading again. The current buffer then holds what was written. When the write access
// cannot be had, or the record is no longer in the file (the host cut the file short), says so in
// an ErrorBox, writes nothing, reopens for reading and answers why. inUseText is the box's text for
// a lock that outlasted the wait.
enum class SaveResult {
    kSaved,
    kInUse,       // another process held the file for the whole wait
    kCannotWrite, // the file refuses writing (read-only)
    kGone,        // the record lies past the end of the file now
};
constexpr const char* kInUseNotSaved = "USERLIST.QLM is in use; changes not saved";
SaveResult SaveUserRecord(int recordNumber, const rec::UserRecord& before,
                          const rec::UserRecord& after, const char* inUseText = kInUseNotSaved);
// The same, true when saved.
bool SaveUser(int recordNumber, const rec::UserRecord& before, const rec::UserRecord& after);

// For changes to every record inside one write access: BeginUserWrite opens for writing (false,
// after the ErrorBox and with the file open for reading again, when it cannot); EndUserWrite closes
// and reopens for reading.
bool BeginUserWrite();
void EndUserWrite();

// Seconds, to the hundredth, from a time of day to now; across midnight adds a day.
using datafiles::ElapsedBetween;
using datafiles::ElapsedSeconds;

// The sharing wait of a save, in seconds.
using datafiles::kShareWaitSeconds;

} // namespace ue::session
