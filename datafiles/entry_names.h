// Which entry names the file operations may turn into paths, for the directory's operations and
// the archive code alike.
//
// A FileName comes from the host, which writes what callers upload: a name that is not a plain
// file name must never reach outside the area's directory, and no entry may make a transfer or
// delete touch the area's own directory files.
#pragma once

#include <cstdint>
#include <string_view>

namespace datafiles {

// The marker "DELETED" or "MOVED" exactly (same letters, same case, the whole name): the entry
// is marked, and compaction drops it.
bool IsMarkerName(std::string_view fileName);
// The same for an entry's raw record, its FileName read through the record's layout table.
bool IsMarkedEntry(const uint8_t* record);

// Not empty, no "\", "/", ":", "..", control character, and not "." alone.
bool IsPlainFileName(std::string_view name);
// DIR.QLM, DIR.BAK or DIR.TMP, in any case, also when DOS reaches one by cutting a longer name.
bool IsDirectoryFileName(std::string_view name);
// A plain name that is not one of the directory files: safe to open, move, copy or erase.
bool IsTransferableName(std::string_view name);
// A name of the host's own files in its home directory: the area list, the user file and the
// sorted list, the catalog, the bulletins and the duplicate report, the sort's work file, and
// every work or backup file of them (any extension of those names), in any case, also when DOS
// reaches one by cutting a longer name. Nothing but the programs' own code writes these.
bool IsHostFileName(std::string_view name);
// The host's own files that no file operation may offer, move, copy, erase or import when an
// area's directory is the home: those of IsHostFileName but the catalog and the three
// bulletins (they are meant for download), the directory files (DIR.*) and every .$$$ work
// file.
bool IsHostOwnFileName(std::string_view name);
// A name no DOS program can open, or one that opens a device: a character DOS forbids in a
// name (* ? < > | " + , ; = [ ]), a control character, blanks only, or CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9 with any extension.
bool IsUnsafeDosName(std::string_view name);

// Why no file operation may open, move, copy or erase the file an entry names, in the order
// they are tested. areaIsHome: the entry's area has the home as its directory.
enum class EntryFileBar {
    kNone,
    kNotPlain,      // not a plain file name (IsPlainFileName)
    kDirectoryFile, // DIR.QLM, DIR.BAK or DIR.TMP (IsDirectoryFileName)
    kUnsafeName,    // a name DOS cannot open (IsUnsafeDosName)
    kHostOwnFile,   // one of the host's own files, the area being the home (IsHostOwnFileName)
};
EntryFileBar EntryFileBarFor(std::string_view name, bool areaIsHome);

// A name that upper-casing turns into the marker DELETED or MOVED, which compaction drops with
// the entry; the markers themselves included.
bool ReadsAsMark(std::string_view name);

} // namespace datafiles
