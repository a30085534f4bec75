/*
 * Keeps one user file handle open for the whole editor and routes reads, walks and saves through
 * it. The handle normally stands open for reading; a save closes it, opens it for writing, and
 * returns it to reading when done. Next to the handle lives the current record with its number,
 * refreshed by ReadCurrentUser and by saves. A read open that fails outright ends the program,
 * whereas failed saves are reported in a box and the editor goes on.
 */
#include "usereditor/session/user_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/process.h"
#include "screen/screen.h"
#include "usereditor/session/editor_screen.h"

namespace ue::session {

namespace {

// The run's open user file: the one shared handle, and the current-record buffer with the number
// of the record it holds.
struct OpenUsers {
    datafiles::UserFile handle;
    rec::UserRecord current;
    // Names the record in current, so the two are to be changed together; it is 1 before anything
    // has been read.
    int currentNumber = 1;
};
OpenUsers users;

} // namespace

// Resets window and attribute first, so the message is readable whatever screen was up. The same
// text goes to EndProgram as well.
void UserFileNotAvailable(int code) {
    const std::string number = std::to_string(code);
    scr::SetWindow(1, 1, 80, 25);
    scr::TextAttr = scr::LightGreyOnBlack;
    scr::ClearWindow();
    scr::ConsoleWrite("\a" + number + "\r\n");
    scr::ConsoleWrite("Quillmere | 'USERLIST.QLM'  not available.\r\n");
    scr::CursorOn();
    platform::EndProgram(0, number + "\nQuillmere | 'USERLIST.QLM'  not available.");
}

// A timeout is returned to the caller for either access. kFailed can come back only from a write
// open, and only when the file exists, since the other failures end the program here.
OpenResult OpenUserFile(UserFileAccess access) {
    const datafiles::UserFileOpen r = datafiles::OpenUserFile(users.handle, access);
    switch (r.outcome) {
    case datafiles::UserFileOpen::kOpened:
        return OpenResult::kOpen;
    case datafiles::UserFileOpen::kTimedOut:
        return OpenResult::kTimedOut;
    case datafiles::UserFileOpen::kFailed:
        break;
    }
    // Running on without records would write empty bulletins and an empty sorted list over the
    // host's: a read open that fails for any reason ends the run as a missing file does.
    if (r.failure.code == dos::kFileNotFound || access == UserFileRead)
        UserFileNotAvailable(r.failure.code);
    return OpenResult::kFailed;
}

void CloseUserFile() { datafiles::CloseUserFile(users.handle); }

bool UserFileIsOpen() { return datafiles::IsOpen(users.handle); }

// Caps the 64-bit count at INT_MAX, so a larger count cannot turn negative in the conversion.
int UserCount() {
    const int64_t n = datafiles::UserCount(users.handle);
    return n > INT_MAX ? INT_MAX : int(n);
}

int ScreenUserCount() { return std::min(UserCount(), kScreenUsers); }

// The rest beyond ScreenUserCount: the two add up to UserCount, and this one is 0 while all users
// fit.
int UsersPastScreen() { return std::max(UserCount() - kScreenUsers, 0); }

void WalkUserFile(const UserWalk& take) {
    (void)datafiles::WalkUserFile(users.handle, [&](int64_t number, const uint8_t* record) {
        return take(int(number), record);
    });
}

void RewriteEveryUser(const std::function<void(rec::UserRecord&)>& change) {
    // Single records are not checked (the operator sees the file as it came out).
    (void)datafiles::RewriteEveryUser(users.handle, change);
}

bool ReadUserRecord(int recordNumber, rec::UserRecord& into) {
    return datafiles::ReadUserRecord(users.handle, recordNumber, into) == dos::kOk;
}

bool WriteUserRecord(int recordNumber, const rec::UserRecord& record) {
    return datafiles::WriteUserRecord(users.handle, recordNumber, record) == dos::kOk;
}

rec::UserRecord& CurrentUser() { return users.current; }
int CurrentRecordNumber() { return users.currentNumber; }

bool ReadCurrentUser(int recordNumber) {
    if (!ReadUserRecord(recordNumber, users.current)) return false;
    // Changed only after the read succeeded, so a failed read does not move the current number.
    users.currentNumber = recordNumber;
    return true;
}

namespace {

// Opens for writing; on failure says so, opens for reading again and answers why.
SaveResult OpenForSave(const char* inUseText) {
    // The single handle has to be given up before it can be opened with the other access. kSaved
    // from this function means only that the file is now open for writing.
    CloseUserFile();
    OpenResult r = OpenUserFile(UserFileWrite);
    if (r == OpenResult::kOpen) return SaveResult::kSaved;
    (void)OpenUserFile(UserFileRead);
    // Reading has been restored by now, so the box stands on the screen with the file no longer
    // wanted for writing.
    if (r == OpenResult::kTimedOut) {
        ErrorBox(inUseText);
        return SaveResult::kInUse;
    }
    ErrorBox("USERLIST.QLM cannot be written; changes not saved");
    return SaveResult::kCannotWrite;
}

} // namespace

// After true the caller must finish with EndUserWrite. After false the operator has seen the
// reason and the handle has already gone back to reading.
bool BeginUserWrite() { return OpenForSave(kInUseNotSaved) == SaveResult::kSaved; }

void EndUserWrite() {
    CloseUserFile();
    (void)OpenUserFile(UserFileRead);
}

// Hands both the record as it was before editing and the edited one to the save, and adopts the
// record that comes back as the current user.
SaveResult SaveUserRecord(int recordNumber, const rec::UserRecord& before,
                          const rec::UserRecord& after, const char* inUseText) {
    if (SaveResult r = OpenForSave(inUseText); r != SaveResult::kSaved) return r;
    const datafiles::UserSave save =
        datafiles::SaveUserRecord(users.handle, recordNumber, before, after);
    // The write open is ended before the box appears, so its two seconds do not hold up others.
    // The current record and its number stay as they were.
    if (save.outcome == datafiles::UserSave::kGone) {
        EndUserWrite();
        ErrorBox("ID# " + std::to_string(recordNumber) +
                 " is no longer in USERLIST.QLM; changes not saved");
        return SaveResult::kGone;
    }
    // Done for each outcome but kGone, even when the result below is kCannotWrite.
    users.current = save.record;
    users.currentNumber = recordNumber;
    EndUserWrite();
    return save.outcome == datafiles::UserSave::kSaved ? SaveResult::kSaved
                                                       : SaveResult::kCannotWrite;
}

// For callers that need only success or failure; the distinction between in use, gone and not
// writable is dropped.
bool SaveUser(int recordNumber, const rec::UserRecord& before, const rec::UserRecord& after) {
    return SaveUserRecord(recordNumber, before, after) == SaveResult::kSaved;
}

} // namespace ue::session
