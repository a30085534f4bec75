// The sorted user list SList.qlm: one 33-byte item per user (upper-cased name as a LenString
// of 30, then the IdNumber), sorted by name through the paged disk sort.
#pragma once

#include <cstdint>

namespace ue::reports {

constexpr uint16_t kListItemSize = 33;

// The item of one raw user record.
void MakeListItem(const uint8_t* user, uint8_t* item);
// Name order, byte by byte; a text that is a prefix of the other is the smaller.
bool ListItemLess(const uint8_t* a, const uint8_t* b);

// Sorts the user file into SList.qlm and returns the sort's result code. The user file is read
// through its own open while the sort takes the items. When another process holds SList.qlm,
// waits up to 120 seconds with the wait line at the cursor, then gives up without writing.
// A write or close error on SList.qlm ends the program with the runtime error (after the sort
// has removed its work file).
uint16_t WriteSortedList();

} // namespace ue::reports
