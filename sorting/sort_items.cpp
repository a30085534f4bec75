#include "sorting/sort_items.h"
#include "sorting/sort_items_testing.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>

namespace sorting {

namespace {

constexpr uint32_t kSlotsPerPage = 4096;
constexpr int kStackPairs = 20;
constexpr size_t kArenaChunk = 64 * 1024;
constexpr size_t kBigChunk = 2 * 1024 * 1024;
constexpr uint32_t kAhead = 8; // slots a partition scan fetches ahead

// A slot holds an inline item's bytes or the block of a stored one, and in a sort by keys the
// item's key, so that the comparisons read the slots in the order they lie and never the
// blocks; only slots are swapped.
struct Slot {
    SortKey key;
    union {
        uint8_t* block;
        uint8_t bytes[4];
    };
};

// Stored item copies are cut from chunks; each chunk begins with the link to the one before.
struct Arena {
    uint8_t* chunk = nullptr;
    size_t used = 0;
    size_t size = 0;
};

struct SortState {
    uint8_t result = 0;
    uint32_t itemSize = 0;
    bool stored = false;
    bool strings = false;
    uint32_t maxItems = 0;
    uint32_t count = 0;
    uint32_t readPos = 0;
    SortLess less = nullptr;
    SortKeyOf keyOf = nullptr;
    Slot** pages = nullptr;
    uint32_t pageCount = 0;
    uint8_t* pivot = nullptr;
    Arena arena;
    uint32_t random = 0;
};
SortState sort;

unsigned failAt = 0;      // the allocation to fail, 0 = none
unsigned allocations = 0; // allocations of the running sort

bool Allowed() { return failAt == 0 || ++allocations != failAt; }

void* Take(size_t bytes) { return Allowed() ? std::malloc(bytes) : nullptr; }
void* TakeZeroed(size_t bytes) { return Allowed() ? std::calloc(1, bytes) : nullptr; }

uint8_t* TakeBlock(size_t bytes) {
    if (!Allowed()) return nullptr;
    Arena& a = sort.arena;
    if (a.chunk == nullptr || a.used + bytes > a.size) {
        // Items of one size: no chunk is cut larger than the items still to come need, so the
        // last one takes no fresh pages that no item uses.
        const size_t header = sizeof(uint8_t*);
        const size_t need = sort.strings
                                ? kBigChunk
                                : size_t(sort.maxItems - sort.count) * sort.itemSize + header;
        size_t size = std::min(need, a.chunk == nullptr ? kArenaChunk : kBigChunk);
        if (size < bytes + header) size = bytes + header;
        // After the first chunk, 2 MB ones on huge pages where the system has them: the sort's
        // comparisons reach items all over the chunks, and few pages then cover them.
        uint8_t* chunk;
        if (a.chunk != nullptr && size == kBigChunk) {
            chunk = static_cast<uint8_t*>(std::aligned_alloc(kBigChunk, kBigChunk));
            if (chunk) ::madvise(chunk, kBigChunk, MADV_HUGEPAGE);
        } else {
            chunk = static_cast<uint8_t*>(std::malloc(size));
        }
        if (chunk == nullptr) return nullptr;
        std::memcpy(chunk, &a.chunk, sizeof(uint8_t*));
        a.chunk = chunk;
        a.size = size;
        a.used = sizeof(uint8_t*);
    }
    uint8_t* p = a.chunk + a.used;
    a.used += bytes;
    return p;
}

void FreeAll() {
    for (uint8_t* c = sort.arena.chunk; c != nullptr;) {
        uint8_t* before;
        std::memcpy(&before, c, sizeof(uint8_t*));
        std::free(c);
        c = before;
    }
    sort.arena = Arena{};
    if (sort.pages) {
        for (uint32_t p = 0; p < sort.pageCount; ++p) std::free(sort.pages[p]);
        std::free(sort.pages);
    }
    sort.pages = nullptr;
    std::free(sort.pivot);
    sort.pivot = nullptr;
}

inline Slot& SlotAt(uint32_t i) { return sort.pages[i / kSlotsPerPage][i % kSlotsPerPage]; }

inline const uint8_t* ItemOf(Slot& s) { return sort.stored ? s.block : s.bytes; }

inline size_t SizeOf(const uint8_t* item) {
    return sort.strings ? size_t(item[0]) + 1 : sort.itemSize;
}

inline bool KeyLess(const SortKey& a, const SortKey& b) {
    return a.high < b.high || (a.high == b.high && a.low < b.low);
}

// The order of two slots and of a slot and the pivot: by the keys, or by less on the items.
struct ByKeys {
    SortKey pivot;
    void Take(Slot& s) { pivot = s.key; }
    bool Before(Slot& s) const { return KeyLess(s.key, pivot); }
    bool After(Slot& s) const { return KeyLess(pivot, s.key); }
};

struct ByItems {
    SortLess less;
    uint8_t* pivot;
    void Take(Slot& s) {
        const uint8_t* chosen = ItemOf(s);
        std::memcpy(pivot, chosen, sort.stored ? SizeOf(chosen) : 4);
    }
    bool Before(Slot& s) const { return less(ItemOf(s), pivot); }
    bool After(Slot& s) const { return less(pivot, ItemOf(s)); }
};


uint32_t NextRandom() {
    uint32_t x = sort.random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return sort.random = x;
}

// The iterative quicksort over slots lo..hi, with a pseudo-random pivot and the smaller part
// always worked on next, so the stack of 20 pairs is never exceeded.
// Stored items lie wherever their blocks were cut: when the items themselves are compared, the
// block a scan reaches a few slots on is fetched ahead, so that the comparisons do not wait on
// memory one item at a time.
template <class Order>
void SortSlots(uint32_t first, uint32_t last, Order order) {
    struct Pair {
        uint32_t lo, hi;
    } stack[kStackPairs];
    int top = 0;
    stack[top++] = {first, last};
    constexpr bool kByItems = std::is_same_v<Order, ByItems>;
    const bool ahead = kByItems && sort.stored;
    while (top > 0) {
        Pair p = stack[--top];
        uint32_t lo = p.lo, hi = p.hi;
        while (lo < hi) {
            uint32_t r = NextRandom() % (hi - lo);
            order.Take(SlotAt(lo + r));
            uint32_t i = lo, j = hi;
            do {
                // The bounds only matter for an inconsistent order; they keep it inside the part.
                while (i < hi) {
                    if (ahead && hi - i > kAhead) __builtin_prefetch(SlotAt(i + kAhead).block);
                    if (!order.Before(SlotAt(i))) break;
                    ++i;
                }
                while (j > lo) {
                    if (ahead && j - lo > kAhead) __builtin_prefetch(SlotAt(j - kAhead).block);
                    if (!order.After(SlotAt(j))) break;
                    --j;
                }
                if (i <= j) {
                    if (i != j) {
                        Slot t = SlotAt(i);
                        SlotAt(i) = SlotAt(j);
                        SlotAt(j) = t;
                    }
                    if (i != 65535) ++i;
                    if (j != 0) --j;
                }
            } while (i <= j);
            // An empty part (j = lo - 1 or i = hi + 1) wraps to 65535.
            uint16_t d1 = uint16_t(j - lo), d2 = uint16_t(hi - i);
            if (d1 < d2) {
                if (i < hi && top < kStackPairs) stack[top++] = {i, hi};
                hi = j;
            } else {
                if (lo < j && top < kStackPairs) stack[top++] = {lo, j};
                lo = i;
            }
        }
    }
}

} // namespace

void FailSortAllocation(unsigned n) { failAt = n; }

namespace {

uint8_t RunSort(uint16_t maxItems, uint16_t itemSize, const std::function<void()>& input,
                SortLess less, SortKeyOf keyOf, const std::function<void()>& output) {
    allocations = 0;
    sort = SortState{};
    sort.itemSize = itemSize;
    sort.strings = itemSize == 0;
    sort.stored = itemSize == 0 || itemSize > 4;
    sort.maxItems = maxItems == 0 ? 65535 : maxItems;
    sort.less = less;
    sort.keyOf = keyOf;
    sort.random = 0x9E3779B9u;

    size_t pivotBytes = sort.strings ? 256 : itemSize < 4 ? 4 : itemSize;
    sort.pivot = static_cast<uint8_t*>(Take(pivotBytes));
    sort.pageCount = (sort.maxItems + kSlotsPerPage - 1) / kSlotsPerPage;
    if (sort.pivot) sort.pages = static_cast<Slot**>(TakeZeroed(sort.pageCount * sizeof(Slot*)));
    bool ready = sort.pivot && sort.pages;
    for (uint32_t p = 0; ready && p < sort.pageCount; ++p) {
        sort.pages[p] = static_cast<Slot*>(TakeZeroed(kSlotsPerPage * sizeof(Slot)));
        ready = sort.pages[p] != nullptr;
    }
    if (!ready) {
        sort.result = 1;
    } else {
        if (input) input();
        if (sort.result == 0 && sort.count > 0) {
            if (keyOf)
                SortSlots(0, sort.count - 1, ByKeys{});
            else if (less)
                SortSlots(0, sort.count - 1, ByItems{less, sort.pivot});
        }
        if (sort.result == 0) {
            sort.readPos = 0;
            if (output) output();
        }
    }
    uint8_t result = sort.result;
    FreeAll();
    sort = SortState{};
    return result;
}

} // namespace

uint8_t SortItems(uint16_t maxItems, uint16_t itemSize, const std::function<void()>& input,
                  SortLess less, const std::function<void()>& output) {
    return RunSort(maxItems, itemSize, input, less, nullptr, output);
}

uint8_t SortItems(uint16_t maxItems, uint16_t itemSize, const std::function<void()>& input,
                  SortKeyOf keyOf, const std::function<void()>& output) {
    return RunSort(maxItems, itemSize, input, nullptr, keyOf, output);
}

bool ReleaseItem(const void* item) {
    if (sort.pages == nullptr) return false;
    if (sort.count >= sort.maxItems) {
        sort.result = 2;
        return false;
    }
    auto* bytes = static_cast<const uint8_t*>(item);
    Slot& slot = SlotAt(sort.count);
    if (sort.stored) {
        size_t size = SizeOf(bytes);
        uint8_t* block = TakeBlock(size);
        if (block == nullptr) {
            sort.result = 1;
            return false;
        }
        std::memcpy(block, bytes, size);
        slot.block = block;
    } else {
        // Only the item's own bytes are read; the rest of the slot stays zero.
        std::memset(slot.bytes, 0, 4);
        std::memcpy(slot.bytes, bytes, sort.itemSize);
    }
    if (sort.keyOf) slot.key = sort.keyOf(bytes);
    ++sort.count;
    return true;
}

bool ReturnItem(void* item) {
    if (sort.pages == nullptr || sort.readPos >= sort.count) return false;
    // The items come back in sorted order, from all over the chunks: the ones a few returns on
    // are fetched ahead, whole.
    if (sort.stored && sort.readPos + kAhead < sort.count) {
        const uint8_t* ahead = SlotAt(sort.readPos + kAhead).block;
        for (size_t at = 0; at < sort.itemSize; at += 64) __builtin_prefetch(ahead + at);
    }
    const uint8_t* from = ItemOf(SlotAt(sort.readPos++));
    std::memcpy(item, from, SizeOf(from));
    return true;
}

} // namespace sorting
