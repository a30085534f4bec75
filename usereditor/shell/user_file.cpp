#include "usereditor/shell/user_file.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "usereditor/shell/editor_screen.h"

namespace ue::shell {

namespace {

constexpr const char* kUserFileName = "USERLIST.QLM";
// Between two attempts on a held file: keeps the wait from spinning a processor for 20 seconds.
constexpr unsigned kRetryMillis = 10;

dos::File userFile;
rec::UserRecord current;
// Number of the record in current, counted from 1. ReadCurrentUser and SaveUserRecord set the two
// together; code that changes one through the accessors must keep the other in step.
int currentNumber = 1;

// The bell, the error code and the not-available line; the run ends with exit code 0.
[[noreturn]] void UserFileNotAvailable(int code) {
    const std::string number = std::to_string(code);
    scr::SetWindow(1, 1, 80, 25);
    scr::TextAttr = scr::LightGreyOnBlack;
    scr::ClearWindow();
    scr::ConsoleWrite("\a" + number + "\r\n");
    scr::ConsoleWrite("Quillmere | 'USERLIST.QLM'  not available.\r\n");
    scr::CursorOn();
    platform::EndProgram(0, number + "\nQuillmere | 'USERLIST.QLM'  not available.");
}

} // namespace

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

OpenResult OpenUserFile(UserFileAccess access) {
    if (dos::IsOpen(userFile)) CloseUserFile();
    dos::Access mode = access == UserFileWrite ? dos::Access::kDenyWrite : dos::Access::kRead;
    int rc = dos::Open(userFile, kUserFileName, rec::kUserRecordSize, mode);
    if (rc == dos::kOk) return OpenResult::kOpen;
    if (rc == dos::kFileNotFound) UserFileNotAvailable(rc);
    // A read open takes no lock and no lock keeps it out, so a refusal (a directory of that name,
    // no read permission) is no sharing conflict to wait on. Running on without records would
    // write empty bulletins and an empty sorted list over the host's.
    if (access == UserFileRead) UserFileNotAvailable(rc);
    if (rc != dos::kAccessDenied) return OpenResult::kFailed;
    // A read-only file refuses writing for good: only another process's lock is worth the wait.
    if (access == UserFileWrite && dos::IsReadOnly(kUserFileName)) return OpenResult::kFailed;
    platform::ClockReading t0 = platform::Now();
    for (;;) {
        if (ElapsedSeconds(t0.hour, t0.minute, t0.second, t0.hundredths) >= kShareWaitSeconds)
            break;
        scr::Pause(kRetryMillis);
        rc = dos::Open(userFile, kUserFileName, rec::kUserRecordSize, mode);
        if (rc == dos::kOk) return OpenResult::kOpen;
        if (rc == dos::kFileNotFound) UserFileNotAvailable(rc);
        if (rc != dos::kAccessDenied) return OpenResult::kFailed;
    }
    return OpenResult::kTimedOut;
}

void CloseUserFile() {
    if (dos::IsOpen(userFile)) (void)dos::Close(userFile);
}

bool UserFileIsOpen() { return dos::IsOpen(userFile); }

int UserCount() {
    if (!dos::IsOpen(userFile)) return 0;
    int64_t n = 0;
    if (dos::RecordCount(userFile, n) != dos::kOk) return 0;
    return n > INT_MAX ? INT_MAX : int(n);
}

int ScreenUserCount() { return std::min(UserCount(), kScreenUsers); }

// With 40,000 users, ScreenUserCount gives 32,767 and this gives 7,233; with 100 users it gives 0,
// not a negative number.
int UsersPastScreen() { return std::max(UserCount() - kScreenUsers, 0); }

namespace {

constexpr uint32_t kBlockRecords = 256; // records a read

// Reads f from its first record on, at most limit records, a block at a time, handing each whole
// record to take until it answers false. 0, or the DOS error code of a read (take has then had
// the records before it).
int ReadBlocks(dos::File& f, int64_t limit,
               const std::function<bool(int64_t, const uint8_t*)>& take) {
    int rc = dos::Seek(f, 0);
    std::vector<uint8_t> block(size_t{kBlockRecords} * rec::kUserRecordSize);
    for (int64_t number = 1, left = limit; rc == dos::kOk && left > 0;) {
        const auto want = uint32_t(std::min<int64_t>(kBlockRecords, left));
        uint32_t done = 0;
        rc = dos::ReadBlock(f, block.data(), want, done);
        for (uint32_t k = 0; k < done; ++k, ++number)
            if (!take(number, block.data() + size_t{k} * rec::kUserRecordSize)) return dos::kOk;
        if (done < want) break;
        left -= done;
    }
    return rc;
}

} // namespace

int ReadEveryUser(const UserVisitor& take) {
    dos::File f;
    int rc = dos::Open(f, kUserFileName, rec::kUserRecordSize, dos::Access::kRead);
    if (rc != dos::kOk) return rc;
    rc = ReadBlocks(f, INT64_MAX, [&](int64_t number, const uint8_t* record) {
        take(number, record);
        return true;
    });
    (void)dos::Close(f);
    return rc;
}

void WalkUserFile(const UserWalk& take) {
    if (!dos::IsOpen(userFile)) return;
    (void)ReadBlocks(userFile, UserCount(), [&](int64_t number, const uint8_t* record) {
        return take(int(number), record);
    });
}

void RewriteEveryUser(const std::function<void(rec::UserRecord&)>& change) {
    if (!dos::IsOpen(userFile)) return;
    const int count = UserCount();
    std::vector<uint8_t> block(size_t{kBlockRecords} * rec::kUserRecordSize);
    for (int first = 1; first <= count;) {
        const auto want = uint32_t(std::min<int64_t>(kBlockRecords, count - first + 1));
        uint32_t done = 0;
        if (dos::Seek(userFile, first - 1) != dos::kOk ||
            dos::ReadBlock(userFile, block.data(), want, done) != dos::kOk || done == 0)
            return;
        for (uint32_t k = 0; k < done; ++k) {
            uint8_t* bytes = block.data() + size_t{k} * rec::kUserRecordSize;
            rec::UserRecord u = rec::DecodeUserRecord(bytes);
            change(u);
            rec::EncodeUserRecord(u, bytes);
        }
        uint32_t written = 0;
        if (dos::Seek(userFile, first - 1) != dos::kOk ||
            dos::WriteBlock(userFile, block.data(), done, written) != dos::kOk || written < done)
            return;
        if (done < want) return;
        first += int(done);
    }
}

bool ReadUserRecord(int recordNumber, rec::UserRecord& into) {
    if (recordNumber < 1 || recordNumber > UserCount()) return false;
    uint8_t bytes[rec::kUserRecordSize];
    if (dos::Seek(userFile, recordNumber - 1) != dos::kOk) return false;
    if (dos::Read(userFile, bytes) != dos::kOk) return false;
    into = rec::DecodeUserRecord(bytes);
    return true;
}

bool WriteUserRecord(int recordNumber, const rec::UserRecord& record) {
    if (recordNumber < 1 || recordNumber > UserCount()) return false;
    uint8_t bytes[rec::kUserRecordSize];
    rec::EncodeUserRecord(record, bytes);
    if (dos::Seek(userFile, recordNumber - 1) != dos::kOk) return false;
    return dos::Write(userFile, bytes) == dos::kOk;
}

rec::UserRecord& CurrentUser() { return current; }
int& CurrentRecordNumber() { return currentNumber; }

bool ReadCurrentUser(int recordNumber) {
    // A failed read returns before currentNumber changes, so the number still belongs to the last
    // record read.
    if (!ReadUserRecord(recordNumber, current)) return false;
    currentNumber = recordNumber;
    return true;
}

namespace {

// Opens for writing; on failure says so, opens for reading again and answers why.
SaveResult OpenForSave(const char* inUseText) {
    CloseUserFile();
    OpenResult r = OpenUserFile(UserFileWrite);
    // kSaved means no more here than that the file is open for writing; nothing has been written
    // yet.
    if (r == OpenResult::kOpen) return SaveResult::kSaved;
    (void)OpenUserFile(UserFileRead);
    if (r == OpenResult::kTimedOut) {
        ErrorBox(inUseText);
        return SaveResult::kInUse;
    }
    ErrorBox("USERLIST.QLM cannot be written; changes not saved");
    return SaveResult::kCannotWrite;
}

} // namespace

bool BeginUserWrite() { return OpenForSave(kInUseNotSaved) == SaveResult::kSaved; }

// Pairs with a BeginUserWrite that answered true. After a false answer the file has already been
// reopened for reading.
void EndUserWrite() {
    CloseUserFile();
    (void)OpenUserFile(UserFileRead);
}

SaveResult SaveUserRecord(int recordNumber, const rec::UserRecord& before,
                          const rec::UserRecord& after, const char* inUseText) {
    if (SaveResult r = OpenForSave(inUseText); r != SaveResult::kSaved) return r;
    rec::UserRecord fresh;
    if (!ReadUserRecord(recordNumber, fresh)) {
        // Nothing is written past the end of the file the host has cut short.
        EndUserWrite();
        ErrorBox("ID# " + std::to_string(recordNumber) +
                 " is no longer in USERLIST.QLM; changes not saved");
        return SaveResult::kGone;
    }
    uint8_t b[rec::kUserRecordSize], a[rec::kUserRecordSize], merged[rec::kUserRecordSize];
    rec::EncodeUserRecord(before, b);
    rec::EncodeUserRecord(after, a);
    rec::EncodeUserRecord(fresh, merged);
    rec::MergeChangedFields(b, a, merged);
    rec::UserRecord out = rec::DecodeUserRecord(merged);
    const bool saved = WriteUserRecord(recordNumber, out);
    current = out;
    currentNumber = recordNumber;
    EndUserWrite();
    return saved ? SaveResult::kSaved : SaveResult::kCannotWrite;
}

bool SaveUser(int recordNumber, const rec::UserRecord& before, const rec::UserRecord& after) {
    return SaveUserRecord(recordNumber, before, after) == SaveResult::kSaved;
}

} // namespace ue::shell
