// The sorted user list SList.qlm: one 33-byte item per user (upper-cased name as a LenString
// of 30, then the IdNumber), sorted by name through the paged disk sort.
#pragma once

#include <cstdint>
#include <functional>

#include "datafiles/sorted_list_file.h"
#include "platform/dos_failure.h"

namespace reports {

constexpr uint16_t kListItemSize = datafiles::kListItemSize;

// The item of one raw user record.
void MakeListItem(const uint8_t* user, uint8_t* item);
// Name order of two whole items, byte by byte; a text that is a prefix of the other is the
// smaller.
bool ListItemLess(const uint8_t* a, const uint8_t* b);

// Sorts the user file into SList.qlm. The user file is read through its own open while the sort
// takes the items. The list is written to the work file SLIST.$$$, which replaces SList.qlm
// once it is whole, while this process holds the write lock on the SList.qlm it replaces: when
// another process holds that, onWait (when given) is called once, and the lock is waited for up
// to 120 seconds, pausing briefly between tries; then it gives up without writing. A failed
// write keeps the older list whole and leaves no work file; so does a user file that cannot be
// read (no list is made of no users).
struct SortedListResult {
    uint16_t sort = 0;       // the paged sort's result code
    dos::Failure readError;  // USERLIST.QLM could not be read: nothing written
    dos::Failure writeError; // the list could not be written (then nothing was replaced)
    bool inUse = false;      // another process held SList.qlm for the whole wait: nothing written
};
SortedListResult MakeSortedList(const std::function<void()>& onWait = {});

} // namespace reports
