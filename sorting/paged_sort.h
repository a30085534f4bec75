// The paged disk sort: like SortItems, but the items lie in pages of which only as many stay in
// memory as the budget allows; the others live in the work file SOWRK.$$$ while the sort runs.
#pragma once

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

} // namespace sorting
