// Sorting the open directory by file name (F7) and upper-casing every name ("C").
#pragma once

#include <cstdint>
#include <string>

namespace fe::dir {

// Sorts the directory of areaPath (the open one) through DIR.TMP and RotateDirectory, under the
// directory's lock; on a memory failure of the sort shows its box and leaves the directory as
// it was. False, nothing changed, when another process held the lock for the whole wait.
[[nodiscard]] bool SortDirectory(const std::string& areaPath);
// The same without a screen: the directory is left as it was unless the result is kSorted.
enum class SortResult {
    kSorted,
    kInUse,    // another process held DIR.QLM's lock for the whole wait
    kNoMemory, // the sort's result 1, "Not Enough Memory"
    kTooMany,  // the sort's result 2, "Too Many Elements"
};
[[nodiscard]] SortResult SortByName(const std::string& areaPath);
// Upper-cases every FileName of the open directory in place, but for a name that in capitals
// would read as the marker DELETED or MOVED: compaction would drop that entry.
struct UpperCaseResult {
    int changed = 0; // names upper-cased
    int kept = 0;    // names left as they were, as they would read as a mark
};
UpperCaseResult UpperCaseNames();
// "N names kept in lower case: in capitals they would read as a mark"
std::string KeptInLowerCaseNotice(int kept);

// The sort's order of two raw (whole) records: FileName with a-z taken as A-Z, byte by byte, a
// prefix first.
bool NameLess(const uint8_t* a, const uint8_t* b);

} // namespace fe::dir
