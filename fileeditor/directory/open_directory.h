// The open directory file of the chosen area (DIR.QLM), its current record, and its rebuild
// through DIR.TMP/DIR.BAK.
//
// One directory is open at a time: one value (OpenDirectoryState: the handle, the current-record
// buffer and DirectoryChanged), reached through TheOpenDirectory, on top of
// datafiles/directory_file.h; the upkeep below the editor (upkeep/) works on its handle. The
// main loop opens it
// before the file list screen and closes it afterwards; the operations read and write it by
// entry number (1-based), each change at once. Every failed read, write, create or rename here
// ends the program through platform::RuntimeError, naming the step, the file and the code; only
// OpenDirectory reports its failure, and the operations that take the directory's lock report a
// lock they could not get.
#pragma once

#include <string>
#include <string_view>

#include "datafiles/directory_file.h"
#include "platform/dos.h"
#include "records/file_record.h"

namespace fe::dir {

struct OpenDirectoryState {
    datafiles::DirectoryFile file; // the open DIR.QLM and the area path it was opened with
    rec::FileRecord current;       // the buffer ReadEntry fills and WriteEntry writes
    bool changed = false;          // DirectoryChanged
};
OpenDirectoryState& TheOpenDirectory();

// Opens areaPath + "\DIR.QLM" for reading and writing; 0 or the DOS error code. A directory
// still open is closed first. Opened, it removes the work files that transfers into the area
// left when a kill stopped them (dos::RemoveLeftArrivals).
[[nodiscard]] int OpenDirectory(const std::string& areaPath);
// The main loop's open of the chosen area: OpenDirectory, or, when the read-write open is
// refused for lack of write access (a read-only DIR.QLM or drive) and a read-only open works,
// the directory open read-only: a read-only area (DirectoryReadOnly), whose DIR.QLM and files
// nothing writes. 0 or the read-write open's DOS error code.
[[nodiscard]] int OpenDirectoryOrReadOnly(const std::string& areaPath);
void CloseDirectory();
bool DirectoryOpen();
// True while the open directory is a read-only area's.
bool DirectoryReadOnly();
// The access the open area allows its files: kRead in a read-only area, else kReadWrite.
dos::Access AreaAccess();
// Opens a file of the open area (1-byte records) as the area allows (upkeep::OpenAreaFile).
// 0 or the DOS error code.
[[nodiscard]] int OpenAreaFile(dos::File& f, std::string_view path);
// The open directory's handle, for the screens that read it through datafiles/ (the archive
// menu's entry numbers).
datafiles::DirectoryFile& OpenDirectoryFile();
// The open directory as areaPath's: when another area's DIR.QLM (or none) is open, areaPath's is
// opened in its place; a failure to open it is fatal.
datafiles::DirectoryFile& OpenDirectoryOf(const std::string& areaPath);

// Whole records in the open directory (a trailing partial record is no entry).
int EntryCount();
// The current-record buffer that ReadEntry fills and WriteEntry writes.
rec::FileRecord& CurrentEntry();
void ReadEntry(int n);
void WriteEntry(int n);
// FileName := marker, Description := empty, then WriteEntry(n).
void MarkEntry(int n, std::string_view marker);
// MarkEntry answering the failed write instead (a move takes its destination's entry back then).
[[nodiscard]] dos::Failure WriteMark(int n, std::string_view marker);

// Every append to and every rebuild of a DIR.QLM takes its lock, waiting up to
// kDirectoryLockWait seconds (datafiles/directory_file.h). Each of the operations below answers
// false, having changed nothing, when the lock could not be had; other failures are fatal.
using datafiles::kDirectoryLockWait;

// Appends to the open directory as entry EntryCount() + 1, under the lock.
[[nodiscard]] bool AppendEntry(const rec::FileRecord& record);
// Another area's DIR.QLM, opened and locked for appends (false, the file not open, when the
// lock could not be had). AppendAndClose appends one record and closes the file, letting go of
// the lock. Move and copy hold it from before the file goes until its entry is written. When a
// rebuild put a new DIR.QLM in place while this waited for the lock, it opens the new one.
[[nodiscard]] bool OpenForAppend(datafiles::DirectoryFile& other, const std::string& areaPath);
void AppendAndClose(datafiles::DirectoryFile& other, const rec::FileRecord& record);
// Both in one: opens areaPath + "\DIR.QLM", appends the record and closes it again.
[[nodiscard]] bool AppendEntryTo(const std::string& areaPath, const rec::FileRecord& record);

// Drops the marked entries of areaPath's directory (OpenDirectoryOf) through DIR.TMP, then
// RotateDirectory: areaPath's DIR.QLM is the open directory afterwards. A failure removes DIR.TMP
// before the program ends with the runtime error.
[[nodiscard]] bool CompactDirectory(const std::string& areaPath);

// A rebuild cut short by the old way of renaming leaves DIR.BAK and DIR.TMP without DIR.QLM.
// When DIR.TMP holds whole records, renames it to DIR.QLM; true when it did. A rename that
// fails ends the program with the runtime error (the area would show as missing otherwise).
bool RestoreDirectoryFile(const std::string& areaPath);

// Set by add, delete, modify and move; the file list screen clears it when it starts and
// compacts on leaving when it is set.
bool DirectoryChanged();
void SetDirectoryChanged(bool changed);

// areaPath + "\" + name.
using datafiles::InArea;

} // namespace fe::dir
