// The open directory file of the chosen area (DIR.QLM) and its rebuild through DIR.TMP/DIR.BAK.
//
// One directory is open at a time; it and the current-record buffer are module state of
// directory/directory_file.cpp. The main loop opens it before the file list screen and closes it
// afterwards; the operations read and write it by entry number (1-based), each change at once.
// Every failed read, write, create or rename here ends the program through
// platform::RuntimeError; only OpenDirectory reports its failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileeditor/directory/file_record.h"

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
FileRecord& CurrentEntry();
void ReadEntry(int n);
void WriteEntry(int n);
// Raw bytes of count entries from entry first on, in one read (whole-directory passes).
void ReadRawEntries(int first, int count, uint8_t* out);
// Appends to the open directory as entry EntryCount() + 1.
void AppendEntry(const FileRecord& record);
// Opens areaPath + "\DIR.QLM" of another area, appends the record and closes it again.
void AppendEntryTo(const std::string& areaPath, const FileRecord& record);
// FileName := marker, Description := empty, then WriteEntry(n).
void MarkEntry(int n, std::string_view marker);

// Drops the marked entries through DIR.TMP, then RotateDirectory. The open directory must be
// the one of areaPath.
void CompactDirectory(const std::string& areaPath);
// With DIR.QLM closed and a complete DIR.TMP: DIR.BAK erased, DIR.QLM -> DIR.BAK,
// DIR.TMP -> DIR.QLM, DIR.QLM reopened as the open directory.
void RotateDirectory(const std::string& areaPath);

// Set by add, delete, modify and move; the file list screen clears it when it starts and
// compacts on leaving when it is set.
bool DirectoryChanged();
void SetDirectoryChanged(bool changed);

// areaPath + "\" + name.
std::string InArea(std::string_view areaPath, std::string_view name);

} // namespace fe::dir
