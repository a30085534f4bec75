// Sorting a directory by file name (F7, qlmtool sort) and upper-casing every name ("C", qlmtool
// upper), on an open directory's handle, without a screen: each answers with its result and the
// failed step, which the caller reports.
#pragma once

#include <cstdint>
#include <string>

#include "datafiles/directory_file.h"
#include "platform/dos_failure.h"

namespace upkeep {

// The sort's order of two raw (whole) records: FileName with a-z taken as A-Z, byte by byte, a
// prefix first.
bool NameLess(const uint8_t* a, const uint8_t* b);

enum class SortResult {
    kSorted,
    kInUse,    // another process held DIR.QLM's lock for the whole wait
    kNoMemory, // the sort's result 1, "Not Enough Memory"
    kTooMany,  // the sort's result 2, "Too Many Elements"
};
struct Sorted {
    SortResult result = SortResult::kSorted;
    dos::Failure failure; // a read, write or rename that failed (DIR.TMP is removed then)
};
// Sorts the open directory d through DIR.TMP and RotateDirectory, under its lock. Unless the
// result is kSorted with no failure, DIR.QLM is left as it was and stays open in d.
[[nodiscard]] Sorted SortByName(datafiles::DirectoryFile& d);

// True when no entry of d sorts before the one above it (the order SortByName makes).
[[nodiscard]] dos::Failure InNameOrder(datafiles::DirectoryFile& d, bool& ordered);

// Upper-cases every FileName of d in place, but for a name that in capitals would read as the
// marker DELETED or MOVED: compaction would drop that entry.
struct UpperCaseResult {
    int changed = 0; // names upper-cased
    int kept = 0;    // names left as they were, as they would read as a mark
    dos::Failure failure; // the read or write that stopped it; the entries before it are done
};
UpperCaseResult UpperCaseNames(datafiles::DirectoryFile& d);
// "N names kept in lower case: in capitals they would read as a mark"
std::string KeptInLowerCaseNotice(int kept);

} // namespace upkeep
