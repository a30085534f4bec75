// Which entry names the file operations may turn into paths, for the directory's operations and
// the archive code alike.
//
// A FileName comes from the host, which writes what callers upload: a name that is not a plain
// file name must never reach outside the area's directory, and no entry may make a transfer or
// delete touch the area's own directory files.
#pragma once

#include <string_view>

namespace datafiles {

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

} // namespace datafiles
