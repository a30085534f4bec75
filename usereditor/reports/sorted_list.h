// The sorted user list SList.qlm: one 33-byte item per user (upper-cased name as a LenString
// of 30, then the IdNumber), sorted by name through the paged disk sort.
#pragma once

#include <cstdint>

namespace ue::reports {

constexpr uint16_t kListItemSize = 33;

// The item of one raw user record.
void MakeListItem(const uint8_t* user, uint8_t* item);
// Name order of two whole items, byte by byte; a text that is a prefix of the other is the
// smaller.
bool ListItemLess(const uint8_t* a, const uint8_t* b);

// Sorts the user file into SList.qlm. The user file is read through its own open while the sort
// takes the items. The list is written to the work file SLIST.$$$, which replaces SList.qlm
// once it is whole, while this process holds the write lock on the SList.qlm it replaces: when
// another process holds that, waits up to 120 seconds with the wait line at the cursor, pausing
// briefly between tries, then gives up without writing. A failed write keeps the older list
// whole and leaves no work file.
struct SortedListResult {
    uint16_t sort = 0;  // the paged sort's result code
    int writeError = 0; // DOS code of a failed write of the list (then nothing was replaced)
    bool inUse = false; // another process held SList.qlm for the whole wait: nothing written
};
SortedListResult WriteSortedList();

} // namespace ue::reports
