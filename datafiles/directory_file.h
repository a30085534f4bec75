// An area's directory file DIR.QLM, with its work file DIR.TMP and its backup DIR.BAK: a file of
// 133-byte FileRecords in the area's directory, entry n being record n - 1.
//
// Everything goes through an explicit handle and answers with the failed step named
// (dos::Failure: the operation, the file's full DOS path, the code) or a named result; nothing
// here asks, shows or ends the program. The file editor keeps its open directory and current
// record on top (fileeditor/directory/open_directory.h); the upkeep below the editors
// (upkeep/) works on handles of its own.
//
// The host appends to a DIR.QLM when a caller uploads. Every append to and every rebuild of a
// DIR.QLM takes the whole-file write lock on it (dos::Lock: an open file description lock and a
// flock) for its length, waiting up to kDirectoryLockWait seconds, with short pauses, while
// another process holds it (the wait of a save of the user file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "records/file_record.h"

namespace datafiles {

constexpr double kDirectoryLockWait = 20.0;

// areaPath + "\" + name.
std::string InArea(std::string_view areaPath, std::string_view name);

struct DirectoryFile {
    dos::File file;
    std::string areaPath; // the area path it was opened with
};

bool IsOpen(const DirectoryFile& d);

// Opens areaPath + "\DIR.QLM" for reading and writing at entry 1. A missing one answers code 2
// or 3; the caller says which directory was not found. A directory still open in d is closed
// first.
[[nodiscard]] dos::Failure OpenDirectory(DirectoryFile& d, const std::string& areaPath);
// The same for the commands that only read it: read-only, with no lock (the host may append
// meanwhile), so a DIR.QLM that is read-only, or on a read-only drive, opens as well. Writes to
// it fail with 105. A symbolic link, or anything other than a plain file, gives 5, as the
// read-write open does.
[[nodiscard]] dos::Failure OpenDirectoryReadOnly(DirectoryFile& d, const std::string& areaPath);
// OpenDirectory, and when that is refused for lack of write access (5: a read-only DIR.QLM, or
// a read-only drive) while a read-only open works, OpenDirectoryReadOnly. The read-write
// open's failure when neither works.
[[nodiscard]] dos::Failure OpenDirectoryOrReadOnly(DirectoryFile& d, const std::string& areaPath);
// True when d is open for reading only: nothing may be written to it.
bool OpenedReadOnly(const DirectoryFile& d);
// Nothing to do when d is not open.
[[nodiscard]] dos::Failure CloseDirectory(DirectoryFile& d);

// Whole records of the open directory (a trailing partial record is no entry).
[[nodiscard]] dos::Failure CountEntries(DirectoryFile& d, int64_t& entries);
[[nodiscard]] dos::Failure ReadEntry(DirectoryFile& d, int64_t n, rec::FileRecord& out);
// The raw bytes of count entries from entry first on, in one read (whole-directory passes).
[[nodiscard]] dos::Failure ReadRawEntries(DirectoryFile& d, int64_t first, uint32_t count,
                                          uint8_t* out);
[[nodiscard]] dos::Failure WriteEntry(DirectoryFile& d, int64_t n, const rec::FileRecord& record);

// What an operation under the directory's lock did.
struct Locked {
    bool inUse = false;   // another process held the lock for the whole wait: nothing changed
    dos::Failure failure; // a step that failed
    bool ok() const { return !inUse && !failure; }
};

// Takes the lock on the open file f (the DIR.QLM called name), waiting as above.
[[nodiscard]] Locked LockDirectoryFile(dos::File& f, std::string_view name);

// Appends to the open directory as the entry after the last, under the lock (a write that fails
// is cut back to the entries before it).
[[nodiscard]] Locked AppendEntry(DirectoryFile& d, const rec::FileRecord& record);
// Appends every record in one write under one lock: all of them or none. A write that fails is
// cut back to the entries before it (the host appends after the last whole one).
struct Appended {
    bool inUse = false;
    dos::Failure notWritten; // the write failed; DIR.QLM holds what it held before
    dos::Failure failure;    // another step failed: the lock, the count, or the cutting back
};
[[nodiscard]] Appended AppendEntries(DirectoryFile& d, const std::vector<rec::FileRecord>& records);

// Another area's DIR.QLM, opened and locked for appends (inUse, d not open, when the lock could
// not be had). When a rebuild put a new DIR.QLM in place while this waited for the lock, it opens
// the new one. AppendAndClose appends one record and closes the file, letting go of the lock; a
// write that fails is cut back, so DIR.QLM holds what it held before (as for AppendEntry).
[[nodiscard]] Locked OpenForAppend(DirectoryFile& d, const std::string& areaPath);
[[nodiscard]] dos::Failure AppendAndClose(DirectoryFile& d, const rec::FileRecord& record);
// The two halves of AppendAndClose with a step between, the lock held: AppendHeld appends the
// record (a write that fails is cut back); until CloseDirectory, TakeBackLast removes it again
// while it is still the last entry (5 when it is not).
[[nodiscard]] dos::Failure AppendHeld(DirectoryFile& d, const rec::FileRecord& record);
[[nodiscard]] dos::Failure TakeBackLast(DirectoryFile& d, const rec::FileRecord& record);

// A rebuild of the open directory through DIR.TMP:
//   BeginRebuild takes the lock on the open DIR.QLM, notes its entry count and creates DIR.TMP;
//   RebuildWrite appends whole records to DIR.TMP;
//   RotateDirectory carries into DIR.TMP the entries appended to DIR.QLM since BeginRebuild (a
//   host that does not lock), flushes it, keeps DIR.QLM as DIR.BAK (a second name or a copy),
//   puts DIR.TMP in DIR.QLM's place in one step, looks at the old file once more and appends
//   to the new DIR.QLM, under its lock, the whole records written to the old one since the
//   carrying, then lets go of the lock and reopens DIR.QLM in d;
//   AbandonRebuild removes DIR.TMP and lets go of the lock, DIR.QLM unchanged.
// DIR.QLM names a whole directory at every instant. A failed step removes DIR.TMP and lets go of
// the lock before it answers.
struct DirectoryRebuild {
    dos::NameScope names; // the area's directory is read at most once for the rebuild's names
    std::string areaPath;
    int64_t startEntries = 0; // the entries DIR.QLM held when the lock was taken
    dos::WorkFile work;
};
[[nodiscard]] Locked BeginRebuild(DirectoryFile& d, DirectoryRebuild& r);
[[nodiscard]] dos::Failure RebuildWrite(DirectoryFile& d, DirectoryRebuild& r,
                                        const uint8_t* records, uint32_t count);
[[nodiscard]] dos::Failure RotateDirectory(DirectoryFile& d, DirectoryRebuild& r);
void AbandonRebuild(DirectoryFile& d, DirectoryRebuild& r);

// Which entries a compaction keeps, asked of each entry's raw record.
using KeepEntry = std::function<bool(const uint8_t* record)>;
// The entries that are not marked (IsMarkedEntry): what F10 keeps.
bool Unmarked(const uint8_t* record);
// Writes the entries that keep keeps, in their order, to DIR.TMP, then RotateDirectory.
[[nodiscard]] Locked CompactDirectory(DirectoryFile& d, const KeepEntry& keep = Unmarked);

// A rebuild cut short by the old way of renaming (DIR.QLM -> DIR.BAK, DIR.TMP -> DIR.QLM, or a
// crash between them) leaves DIR.BAK and DIR.TMP without DIR.QLM. When DIR.TMP holds whole
// records, finishing it renames DIR.TMP to DIR.QLM.
struct DirectoryRestore {
    bool restored = false; // DIR.TMP is DIR.QLM now
    dos::Failure failure;  // the rename that would have finished it failed
};
DirectoryRestore RestoreDirectory(const std::string& areaPath);

} // namespace datafiles
