// The tests' and benches' view into the paged sort (sorting/paged_sort.h): the memory budget it
// sizes its buffers from, and work-file faults.
#pragma once

#include <cstddef>

namespace sorting {

// The memory the sort may size its buffers from ("memory available to the program"). The default
// keeps 32767 user items of 33 bytes in memory; a small one forces the work file.
void SetPagedSortBudget(size_t bytes);
size_t PagedSortBudget();

// Makes the nth work-file operation of a kind fail as the disk would (the create fails, the
// block write writes nothing, the block read reads nothing), counted from the next PagedSort
// call; kNone turns the fault off.
enum class PagedFault { kNone, kCreate, kWrite, kRead };
void FailPagedSortIo(PagedFault kind, unsigned n = 1);

} // namespace sorting
