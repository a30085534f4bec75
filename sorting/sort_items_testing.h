// The tests' fault of the in-memory sort (sorting/sort_items.h): an allocation that fails.
#pragma once

namespace sorting {

// Makes the allocation numbered n (1-based, counted from the next SortItems call) fail; 0 turns
// the fault off.
void FailSortAllocation(unsigned n);

} // namespace sorting
