// The in-memory sort: items fed one at a time by an input procedure, ordered by a "less"
// function, taken back one at a time by an output procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sorting {

using SortLess = bool (*)(const uint8_t* a, const uint8_t* b);

// An item's prepared key: two words that order (the first, then the second, as unsigned
// numbers) as the sort's "less" orders the items.
struct SortKey {
    uint64_t high = 0, low = 0;
};
using SortKeyOf = SortKey (*)(const uint8_t* item);

// Result 0 sorted, 1 not enough memory, 2 too many items. maxItems 0 means 65535; itemSize 0
// means string items (a LenString: first byte + 1 bytes).
uint8_t SortItems(uint16_t maxItems, uint16_t itemSize, const std::function<void()>& input,
                  SortLess less, const std::function<void()>& output);
// The same with each item's key prepared once, as it is released: the sort compares the keys
// it keeps beside the slots instead of calling less, and the order comes out the same, equal
// items included.
uint8_t SortItems(uint16_t maxItems, uint16_t itemSize, const std::function<void()>& input,
                  SortKeyOf keyOf, const std::function<void()>& output);
bool ReleaseItem(const void* item); // only inside the input procedure
bool ReturnItem(void* item);        // only inside the output procedure

} // namespace sorting
