// SList.qlm, the list of all users sorted by name that the host reads: 33-byte items, no header.
// A new list is written to the work file SLIST.$$$, which replaces SList.qlm once it is whole,
// while this process holds the write lock on the SList.qlm it replaces; another process's lock is
// the sharing conflict, waited on for a bounded time.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/dos_failure.h"

namespace datafiles {

constexpr const char* kSortedListName = "SList.qlm";
constexpr const char* kSortedListWorkName = "SLIST.$$$";
constexpr uint32_t kListItemSize = 33;
// The sharing wait on a list held by another process, in seconds.
constexpr double kListWaitSeconds = 120.0;

struct SortedListFile {
    dos::File held;     // the write lock on the list being replaced
    dos::WorkFile work; // the new list
};

struct SortedListHold {
    enum Outcome {
        kHeld,   // the lock is ours, or there is no list yet to hold
        kInUse,  // another process holds the list
        kFailed, // failure says why
    };
    Outcome outcome = kFailed;
    dos::Failure failure;
    bool held() const { return outcome == kHeld; }
};

// One try for the write lock on SList.qlm as it stands.
[[nodiscard]] SortedListHold HoldSortedList(SortedListFile& f);
// After kInUse: tries again at once, pausing briefly between tries, until the lock is ours or
// seconds have passed (kInUse then).
[[nodiscard]] SortedListHold WaitForSortedList(SortedListFile& f,
                                               double seconds = kListWaitSeconds);

// The work file; a failure is also kept, and answered again by every later step.
[[nodiscard]] dos::Failure CreateSortedList(SortedListFile& f);
[[nodiscard]] dos::Failure WriteListItems(SortedListFile& f, const uint8_t* items, uint32_t count);
// Flushes the work file, puts it in SList.qlm's place and lets go of the lock. No failure, or the
// first step's that failed (the older list is then as it was and the work file gone).
[[nodiscard]] dos::Failure CommitSortedList(SortedListFile& f);
// Lets go of the lock without writing.
void ReleaseSortedList(SortedListFile& f);

} // namespace datafiles
