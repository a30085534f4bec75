// F7 and "C" of the file list: the sort by name and the upper-casing of every name, on the open
// directory (upkeep/directory_sort.h does the work; these decide what the operator sees).
#pragma once

#include <string>

#include "upkeep/directory_sort.h"

namespace fe::dir {

// Sorts areaPath's directory (OpenDirectoryOf) through DIR.TMP and RotateDirectory, under the
// directory's lock; on a memory failure of the sort shows its box and leaves the directory as
// it was. False, nothing changed, when another process held the lock for the whole wait. A
// failed read, write or rename ends the program with the runtime error.
[[nodiscard]] bool SortDirectory(const std::string& areaPath);
// Upper-cases every FileName of the open directory in place (upkeep::UpperCaseNames); a failed
// read or write ends the program with the runtime error.
upkeep::UpperCaseResult UpperCaseNames();

} // namespace fe::dir
