// The open directory file of the chosen area (DIR.QLM) and its rebuild through DIR.TMP/DIR.BAK.
//
// One directory is open at a time; it and the current-record buffer are module state of
// directory/directory_file.cpp. The main loop opens it before the file list screen and closes it
// afterwards; the operations read and write it by entry number (1-based), each change at once.
// Every failed read, write, create or rename here ends the program through
// platform::RuntimeError; only OpenDirectory reports its failure, and the operations that take
// the directory's lock report a lock they could not get.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "records/file_record.h"

namespace fe::dir {

// Opens areaPath + "\DIR.QLM" for reading and writing; 0 or the DOS error code. A directory
// still open is closed first.
[[nodiscard]] int OpenDirectory(const std::string& areaPath);
void CloseDirectory();
bool DirectoryOpen();
// The area path the open directory was opened with.
const std::string& DirectoryPath();

// Whole records in the open directory (a trailing partial record is no entry).
int EntryCount();
// The current-record buffer that ReadEntry fills and WriteEntry writes.
rec::FileRecord& CurrentEntry();
void ReadEntry(int n);
void WriteEntry(int n);
// Raw bytes of count entries from entry first on, in one read (whole-directory passes).
void ReadRawEntries(int first, int count, uint8_t* out);
// FileName := marker, Description := empty, then WriteEntry(n).
void MarkEntry(int n, std::string_view marker);

// The host appends to a DIR.QLM when a caller uploads. Every append to and every rebuild of a
// DIR.QLM takes the whole-file write lock on it (dos::Lock: an open file description lock and a
// flock) for its length, waiting up to kDirectoryLockWait seconds, with short pauses, while
// another process holds it (the wait of a save of the user file). Each of the operations below
// answers false, having changed nothing, when the lock could not be had; other failures are
// fatal.
constexpr double kDirectoryLockWait = 20.0;
[[nodiscard]] bool LockDirectoryFile(dos::File& f);

// Appends to the open directory as entry EntryCount() + 1, under the lock.
[[nodiscard]] bool AppendEntry(const rec::FileRecord& record);
// Appends every record to the open directory in one write under one lock: all of them or, when
// the lock could not be had or the write failed (the file is then cut back), none.
struct AppendResult {
    bool inUse = false; // another process held the lock for the whole wait
    int error = 0;      // the DOS code of a failed write
};
[[nodiscard]] AppendResult AppendEntries(const std::vector<rec::FileRecord>& records);
// Another area's DIR.QLM, opened and locked for appends (false, the file not open, when the
// lock could not be had). AppendAndClose appends one record and closes the file, letting go of
// the lock. Move and copy hold it from before the file goes until its entry is written. When a
// rebuild put a new DIR.QLM in place while this waited for the lock, it opens the new one.
[[nodiscard]] bool OpenForAppend(dos::File& f, const std::string& areaPath);
void AppendAndClose(dos::File& f, const rec::FileRecord& record);
// Both in one: opens areaPath + "\DIR.QLM", appends the record and closes it again.
[[nodiscard]] bool AppendEntryTo(const std::string& areaPath, const rec::FileRecord& record);

// A rebuild of the open directory through DIR.TMP:
//   BeginRebuild takes the lock on the open DIR.QLM, notes its entry count and creates DIR.TMP;
//   RebuildWrite appends whole records to DIR.TMP;
//   RotateDirectory carries into DIR.TMP the entries appended to DIR.QLM since BeginRebuild (a
//   host that does not lock), flushes it, keeps DIR.QLM as DIR.BAK (a second name or a copy),
//   puts DIR.TMP in DIR.QLM's place in one step, lets go of the lock and reopens DIR.QLM;
//   AbandonRebuild removes DIR.TMP and lets go of the lock, DIR.QLM unchanged.
// DIR.QLM names a whole directory at every instant. A failure removes DIR.TMP before the
// program ends with the runtime error.
struct DirectoryRebuild {
    dos::NameScope names; // the area's directory is read at most once for the rebuild's names
    std::string areaPath;
    int64_t startEntries = 0; // the entries DIR.QLM held when the lock was taken
    dos::WorkFile work;
};
[[nodiscard]] bool BeginRebuild(DirectoryRebuild& r, const std::string& areaPath);
void RebuildWrite(DirectoryRebuild& r, const uint8_t* records, uint32_t count);
void RotateDirectory(DirectoryRebuild& r);
void AbandonRebuild(DirectoryRebuild& r);

// Drops the marked entries through DIR.TMP, then RotateDirectory. The open directory must be
// the one of areaPath.
[[nodiscard]] bool CompactDirectory(const std::string& areaPath);

// The steps of RotateDirectory, for tests that stop the program at one of them.
enum class RebuildStep { kWritten, kBackupKept, kReplaced };
void OnRebuildStep(void (*hook)(RebuildStep step));

// A rebuild cut short by the old way of renaming (DIR.QLM -> DIR.BAK, DIR.TMP -> DIR.QLM, or a
// crash between them) leaves DIR.BAK and DIR.TMP without DIR.QLM. When DIR.TMP holds whole
// records, renames it to DIR.QLM; true when it did.
bool RestoreDirectoryFile(const std::string& areaPath);

// Set by add, delete, modify and move; the file list screen clears it when it starts and
// compacts on leaving when it is set.
bool DirectoryChanged();
void SetDirectoryChanged(bool changed);

// areaPath + "\" + name.
std::string InArea(std::string_view areaPath, std::string_view name);

} // namespace fe::dir
