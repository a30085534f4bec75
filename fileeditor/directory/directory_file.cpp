/*
 * Keeps one directory file open and reads, changes, appends to and rebuilds it in whole records.
 * Single entries pass through one shared decoded buffer, while compaction and other whole-file
 * passes move raw bytes. Appends and rebuilds hold the file lock, and take the record count only
 * once they have it. A rebuild runs from BeginRebuild through RebuildWrite to RotateDirectory,
 * which swaps the files and reopens the directory, or ends in AbandonRebuild.
 */
#include "fileeditor/directory/directory_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_area.h"
#include "platform/process.h"
#include "screen/screen.h"

namespace fe::dir {

namespace {

// Between two attempts on a held lock: a short pause, so the wait does not spin a processor.
constexpr unsigned kLockRetryMillis = 10;
constexpr uint32_t kBlock = 2048; // entries a rebuild moves at a time

// Opened with the record size as its unit, so positions and counts are in records. Positions start
// at 0 and entry numbers at 1, hence the n - 1 in the calls below.
dos::File directory;
// Set only after a successful open and not cleared by CloseDirectory, so after a close it still
// names the last directory opened.
std::string directoryPath;
// ReadEntry overwrites this buffer, so a change made in it is lost unless WriteEntry runs before
// the next read.
rec::FileRecord current;
bool changed = false;
void (*stepHook)(RebuildStep) = nullptr;

void Check(int code, std::string_view place) {
    if (code != dos::kOk) platform::RuntimeError(code, place);
}

// A failed step of a rebuild: DIR.TMP goes first, so nothing takes it for an interrupted one.
void CheckRebuild(DirectoryRebuild& r, int code, std::string_view place) {
    if (code == dos::kOk) return;
    dos::DiscardWorkFile(r.work);
    platform::RuntimeError(code, place);
}

double SecondsOfDay(const platform::ClockReading& t) {
    return t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0;
}

void WriteRecordAt(dos::File& f, int64_t record, const rec::FileRecord& r, std::string_view place) {
    std::array<uint8_t, rec::kFileRecordSize> raw{};
    rec::EncodeFileRecord(r, raw.data());
    Check(dos::Seek(f, record), place);
    Check(dos::Write(f, raw.data()), place);
}

int64_t Records(dos::File& f, std::string_view place) {
    int64_t n = 0;
    Check(dos::RecordCount(f, n), place);
    return n;
}

// The marker test on raw bytes: compaction needs no other field.
bool IsMarkedName(const uint8_t* r) {
    // The first byte is the length and the name follows it. A length above the cap is cut to the
    // cap, so the view cannot run into the fields after the name.
    std::string_view name(reinterpret_cast<const char*>(r + 1),
                          r[0] > rec::kFileNameCap ? rec::kFileNameCap : r[0]);
    return name == rec::kDeletedMarker || name == rec::kMovedMarker;
}

} // namespace

std::string InArea(std::string_view areaPath, std::string_view name) {
    std::string path(areaPath);
    path += '\\';
    path += name;
    return path;
}

int OpenDirectory(const std::string& areaPath) {
    CloseDirectory();
    // When this fails no directory is open, since the previous one is already closed, and
    // directoryPath keeps its earlier value.
    int code = dos::Open(directory, InArea(areaPath, "DIR.QLM"), rec::kFileRecordSize);
    if (code != dos::kOk) return code;
    directoryPath = areaPath;
    return dos::Seek(directory, 0);
}

void CloseDirectory() {
    // The test makes a second close harmless, which OpenDirectory relies on: it closes first
    // whether or not anything is open.
    if (dos::IsOpen(directory)) Check(dos::Close(directory), "CloseDirectory");
}

bool DirectoryOpen() { return dos::IsOpen(directory); }

const std::string& DirectoryPath() { return directoryPath; }

int EntryCount() {
    if (!dos::IsOpen(directory)) return 0;
    int64_t n = Records(directory, "EntryCount");
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

rec::FileRecord& CurrentEntry() { return current; }

void ReadEntry(int n) {
    std::array<uint8_t, rec::kFileRecordSize> raw{};
    Check(dos::Seek(directory, n - 1), "ReadEntry");
    Check(dos::Read(directory, raw.data()), "ReadEntry");
    current = rec::DecodeFileRecord(raw.data());
}

void ReadRawEntries(int first, int count, uint8_t* out) {
    Check(dos::Seek(directory, first - 1), "ReadEntry");
    // The caller's buffer must hold count * kFileRecordSize bytes; the shared current record is
    // not touched.
    Check(dos::Read(directory, out, static_cast<uint32_t>(count)), "ReadEntry");
}

void WriteEntry(int n) { WriteRecordAt(directory, n - 1, current, "WriteEntry"); }

// Tries at least once, then polls until the lock is had or the wait is used up. Only kAccessDenied
// counts as held by someone else; another error code ends the program at once instead of being
// retried.
bool LockDirectoryFile(dos::File& f) {
    const double start = SecondsOfDay(platform::Now());
    for (;;) {
        int rc = dos::Lock(f);
        if (rc == dos::kOk) return true;
        if (rc != dos::kAccessDenied) Check(rc, "LockDirectoryFile");
        double waited = SecondsOfDay(platform::Now()) - start;
        // The clock restarts at 0 at midnight. With a start at 86395 and a reading of 5 the
        // difference is -86390, and adding a day gives the true 10 seconds.
        if (waited < 0) waited += 86400; // across midnight
        if (waited >= kDirectoryLockWait) return false;
        scr::Pause(kLockRetryMillis);
    }
}

bool AppendEntry(const rec::FileRecord& record) {
    if (!LockDirectoryFile(directory)) return false;
    // The count is taken after the lock, so no other program that honours the lock can append
    // between finding the end and writing there.
    WriteRecordAt(directory, Records(directory, "AppendEntry"), record, "AppendEntry");
    dos::Unlock(directory);
    return true;
}

AppendResult AppendEntries(const std::vector<rec::FileRecord>& records) {
    AppendResult result;
    if (records.empty()) return result;
    if (!LockDirectoryFile(directory)) {
        result.inUse = true;
        return result;
    }
    // The records are encoded into one buffer so that a single write carries them all; a failure
    // then needs one cut back to the old end.
    std::vector<uint8_t> raw(records.size() * rec::kFileRecordSize);
    for (size_t i = 0; i < records.size(); ++i)
        rec::EncodeFileRecord(records[i], raw.data() + i * rec::kFileRecordSize);
    const int64_t at = Records(directory, "AppendEntries");
    Check(dos::Seek(directory, at), "AppendEntries");
    // The code is kept rather than passed to Check, because the file must be cut back and unlocked
    // before the caller hears of the failure.
    result.error = dos::Write(directory, raw.data(), static_cast<uint32_t>(records.size()));
    if (result.error != dos::kOk) {
        // Whole records only: the host appends after the last one.
        Check(dos::Seek(directory, at), "AppendEntries");
        Check(dos::Truncate(directory), "AppendEntries");
    }
    dos::Unlock(directory);
    return result;
}

bool OpenForAppend(dos::File& f, const std::string& areaPath) {
    const std::string name = InArea(areaPath, "DIR.QLM");
    // Each round opens the name afresh, since a lock on a file that has lost its name protects
    // nothing. The bound ends the wait if rebuilds keep replacing the file; the answer is then
    // false, as for a lock not had.
    for (int rebuilds = 0; rebuilds < 100; ++rebuilds) {
        Check(dos::Open(f, name, rec::kFileRecordSize), "AppendEntry");
        if (!LockDirectoryFile(f)) break;
        // The lock was another program's rebuild: what it held is DIR.BAK now.
        if (dos::IsNamedFile(f, name)) return true;
        (void)dos::Close(f);
    }
    (void)dos::Close(f);
    return false;
}

void AppendAndClose(dos::File& f, const rec::FileRecord& record) {
    // Expects f as OpenForAppend left it, open and locked, so the count is still the end of the
    // file when the record is written.
    WriteRecordAt(f, Records(f, "AppendEntry"), record, "AppendEntry");
    Check(dos::Close(f), "AppendEntry");
}

bool AppendEntryTo(const std::string& areaPath, const rec::FileRecord& record) {
    dos::File other;
    if (!OpenForAppend(other, areaPath)) return false;
    AppendAndClose(other, record);
    return true;
}

// Changes the shared buffer, so ReadEntry(n) must come first; otherwise another entry's remaining
// fields would land in slot n. The record stays in its place, and the numbers of the other entries
// do not shift until a compaction.
void MarkEntry(int n, std::string_view marker) {
    current.FileName = std::string(marker);
    current.Description.clear();
    WriteEntry(n);
}

bool BeginRebuild(DirectoryRebuild& r, const std::string& areaPath) {
    r = DirectoryRebuild{};
    r.areaPath = areaPath;
    if (!LockDirectoryFile(directory)) return false;
    // Counted under the lock. This number divides the work: the caller copies the entries before
    // it, and RotateDirectory carries over those from it on.
    r.startEntries = Records(directory, "BeginRebuild");
    int rc = dos::CreateWorkFile(r.work, InArea(areaPath, "DIR.QLM"), InArea(areaPath, "DIR.TMP"),
                                 rec::kFileRecordSize);
    if (rc != dos::kOk) {
        // Unlocked first because CheckRebuild does not return for a failed code.
        dos::Unlock(directory);
        CheckRebuild(r, rc, "BeginRebuild");
    }
    return true;
}

void RebuildWrite(DirectoryRebuild& r, const uint8_t* records, uint32_t count) {
    // A count of 0 is normal, for example when a whole block held only marked entries.
    if (count > 0) CheckRebuild(r, dos::WriteWork(r.work, records, count), "RebuildWrite");
}

void RotateDirectory(DirectoryRebuild& r) {
    if (stepHook) stepHook(RebuildStep::kWritten);
    // A host that appends without the lock: what it added while the rebuild read goes along.
    int64_t now = 0;
    CheckRebuild(r, dos::RecordCount(directory, now), "RotateDirectory");
    std::vector<uint8_t> block(kBlock * rec::kFileRecordSize);
    // Copies only what lies past startEntries: with 5000 at the start and 5003 now, one chunk of
    // 3. These records go over as they are, so a marked one among them stays until the next
    // compaction.
    for (int64_t at = r.startEntries; at < now;) {
        auto chunk = static_cast<uint32_t>(now - at < kBlock ? now - at : kBlock);
        CheckRebuild(r, dos::Seek(directory, at), "RotateDirectory");
        CheckRebuild(r, dos::Read(directory, block.data(), chunk), "RotateDirectory");
        RebuildWrite(r, block.data(), chunk);
        at += chunk;
    }
    // The old directory is DIR.BAK before DIR.TMP replaces it: DIR.QLM is whole at every instant.
    const std::string target = InArea(r.areaPath, "DIR.QLM");
    // The order matters: the new contents are flushed and the file closed before any name changes,
    // and a failure at one step skips the rest, leaving DIR.QLM in place.
    int rc = dos::Sync(r.work.file);
    if (rc == dos::kOk) rc = dos::Close(r.work.file);
    if (rc == dos::kOk) rc = dos::KeepBackup(target, InArea(r.areaPath, "DIR.BAK"));
    CheckRebuild(r, rc, "RotateDirectory");
    if (stepHook) stepHook(RebuildStep::kBackupKept);
    CheckRebuild(r, dos::Replace(r.work.name, target), "RotateDirectory");
    if (stepHook) stepHook(RebuildStep::kReplaced);
    // The open handle still refers to the replaced file, so it has to be closed and the name
    // opened again before entries are read.
    CloseDirectory(); // lets go of the lock on the old file
    Check(OpenDirectory(r.areaPath), "RotateDirectory");
}

void AbandonRebuild(DirectoryRebuild& r) {
    // The directory itself stays open, so the caller can go on with the same entries and numbers.
    dos::DiscardWorkFile(r.work);
    dos::Unlock(directory);
}

bool CompactDirectory(const std::string& areaPath) {
    DirectoryRebuild r;
    if (!BeginRebuild(r, areaPath)) return false;
    std::vector<uint8_t> in(kBlock * rec::kFileRecordSize), out(kBlock * rec::kFileRecordSize);
    // One seek is enough: the reads below follow on from each other, and the writes go to a
    // different file.
    CheckRebuild(r, dos::Seek(directory, 0), "CompactDirectory");
    for (int64_t done = 0; done < r.startEntries;) {
        auto chunk =
            static_cast<uint32_t>(r.startEntries - done < kBlock ? r.startEntries - done : kBlock);
        CheckRebuild(r, dos::Read(directory, in.data(), chunk), "CompactDirectory");
        uint32_t kept = 0;
        for (uint32_t i = 0; i < chunk; ++i) {
            const uint8_t* rec = in.data() + i * rec::kFileRecordSize;
            // Kept records are packed to the front of the out buffer in their old order. A chunk
            // of 2048 with 3 marked writes 2045, while done still advances by 2048 because it
            // counts records read.
            if (IsMarkedName(rec)) continue;
            std::copy(rec, rec + rec::kFileRecordSize, out.data() + kept * rec::kFileRecordSize);
            ++kept;
        }
        RebuildWrite(r, out.data(), kept);
        done += chunk;
    }
    RotateDirectory(r);
    return true;
}

// A null hook switches the calls off again.
void OnRebuildStep(void (*hook)(RebuildStep step)) { stepHook = hook; }

bool RestoreDirectoryFile(const std::string& areaPath) {
    const std::string target = InArea(areaPath, "DIR.QLM");
    const std::string work = InArea(areaPath, "DIR.TMP");
    if (!dos::Restorable(target, work, InArea(areaPath, "DIR.BAK"), rec::kFileRecordSize))
        return false;
    // A failed rename is answered with false here and does not end the program.
    return dos::Rename(work, target) == dos::kOk;
}

bool DirectoryChanged() { return changed; }

void SetDirectoryChanged(bool value) { changed = value; }

} // namespace fe::dir
