// The paged disk sort: like SortItems, but the items lie in pages of which only as many stay in
// memory as the budget allows; the others live in the work file SOWRK.$$$ while the sort runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sorting {

// A strict order: no item is less than itself.
using PagedLess = bool (*)(const uint8_t* a, const uint8_t* b);
// A prepared key of an item that orders as less does as far as it goes: key(a) < key(b) only
// where less(a, b). Equal keys say nothing; less decides between them.
using PagedKey = uint64_t (*)(const uint8_t* item);

// Result 0, 3 work area too small, 8 illegal item size, 9 too many items, 10 page write failed,
// 11 page read failed, 12 work file not created. key, when given, spares most calls of less
// while every item is in memory.
uint16_t PagedSort(uint16_t itemSize, const std::function<void()>& input, PagedLess less,
                   const std::function<void()>& output, PagedKey key = nullptr);
void PagedRelease(const void* item);
bool PagedEnd();
void PagedReturn(void* item);

// The memory the sort may size its buffers from ("memory available to the program"). The default
// keeps 32767 user items of 33 bytes in memory; tests set a small one to force the work file.
void SetPagedSortBudget(size_t bytes);
size_t PagedSortBudget();

// Tests: make the nth work-file operation of a kind fail as the disk would (the create fails,
// the block write writes nothing, the block read reads nothing), counted from the next
// PagedSort call; kNone turns the fault off.
enum class PagedFault { kNone, kCreate, kWrite, kRead };
void FailPagedSortIo(PagedFault kind, unsigned n = 1);

} // namespace sorting
