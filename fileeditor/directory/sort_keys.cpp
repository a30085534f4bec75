/*
 * Passes the open directory to the upkeep routines and turns their results into a runtime error, a
 * message box or a return value.
 */
#include "fileeditor/directory/sort_keys.h"

#include <string>

#include "fileeditor/directory/open_directory.h"
#include "platform/process.h"
#include "screen/frames.h"

namespace fe::dir {

bool SortDirectory(const std::string& areaPath) {
    const upkeep::Sorted sorted = upkeep::SortByName(OpenDirectoryOf(areaPath));
    if (sorted.failure) platform::RuntimeError(sorted.failure);
    switch (sorted.result) {
    case upkeep::SortResult::kInUse:
        return false;
    case upkeep::SortResult::kNoMemory:
        // Both boxes still end in true, because false is kept for a busy lock; a caller cannot
        // tell from true that the sort took place.
        scr::FileErrorBox("Not Enough Memory");
        break;
    case upkeep::SortResult::kTooMany:
        scr::FileErrorBox("Too Many Elements");
        break;
    case upkeep::SortResult::kSorted:
        break;
    }
    return true;
}

upkeep::UpperCaseResult UpperCaseNames() {
    const upkeep::UpperCaseResult r = upkeep::UpperCaseNames(OpenDirectoryFile());
    if (r.failure) platform::RuntimeError(r.failure);
    return r;
}

} // namespace fe::dir
