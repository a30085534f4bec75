/*
 * Replaces the sorted list through a work file while f.held keeps other writers off the old one. A
 * caller takes the lock with HoldSortedList, or WaitForSortedList after a refusal, then creates,
 * fills and commits the new list. CommitSortedList lets the lock go whether or not the commit
 * worked.
 */
#include "datafiles/sorted_list_file.h"

#include <cstdint>

#include "datafiles/user_file.h"
#include "platform/console.h"

namespace datafiles {

namespace {

// Between two attempts on a held list: a short pause, so the wait does not spin a processor.
constexpr unsigned kRetryMillis = 10;

SortedListHold Answer(dos::Error rc) {
    // A missing list counts as held although f.held was not opened, which is why ReleaseSortedList
    // tests IsOpen first.
    if (rc == dos::kOk || rc == dos::kFileNotFound) return {SortedListHold::kHeld, {}};
    const auto outcome =
        rc == dos::kAccessDenied ? SortedListHold::kInUse : SortedListHold::kFailed;
    return {outcome, dos::FailureOf(rc, "opening", kSortedListName)};
}

dos::Error TryHold(SortedListFile& f) {
    return dos::Open(f.held, kSortedListName, kListItemSize, dos::Access::kDenyWrite);
}

dos::Failure Written(dos::Error rc) { return dos::FailureOf(rc, "writing", kSortedListName); }

} // namespace

SortedListHold HoldSortedList(SortedListFile& f) { return Answer(TryHold(f)); }

SortedListHold WaitForSortedList(SortedListFile& f, double seconds) {
    const platform::ClockReading start = platform::Now();
    // If seconds is 0 the loop may not run at all, and this value then answers kInUse.
    dos::Error rc = dos::kAccessDenied;
    while (ElapsedSeconds(start.hour, start.minute, start.second, start.hundredths) < seconds) {
        platform::Pause(kRetryMillis);
        rc = TryHold(f);
        // Only a refusal is retried; success, a missing list or another error ends the wait.
        if (rc != dos::kAccessDenied) break;
    }
    return Answer(rc);
}

dos::Failure CreateSortedList(SortedListFile& f) {
    return Written(
        dos::CreateWorkFile(f.work, kSortedListName, kSortedListWorkName, kListItemSize));
}

dos::Failure WriteListItems(SortedListFile& f, const uint8_t* items, uint32_t count) {
    return Written(dos::WriteWork(f.work, items, count));
}

dos::Failure CommitSortedList(SortedListFile& f) {
    // The commit comes before the release, so the lock covers the replacement itself.
    const dos::Failure failure = Written(dos::CommitWorkFile(f.work));
    ReleaseSortedList(f);
    return failure;
}

void ReleaseSortedList(SortedListFile& f) {
    if (dos::IsOpen(f.held)) (void)dos::Close(f.held);
}

} // namespace datafiles
