#include "sorting/paged_sort.h"
#include "sorting/paged_sort_testing.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/dos.h"

namespace sorting {

namespace {

constexpr const char* kWorkFile = "SOWRK.$$$";
constexpr int32_t kMaxItems = 32767;
constexpr int kStackPairs = 20;
constexpr int kNone = -1; // "no item" for EnsurePage

// Enough for 32767 user items of 33 bytes in memory: 32 buffers of 1970 items.
size_t budget = 2 * 1024 * 1024;

PagedFault faultKind = PagedFault::kNone;
unsigned faultAt = 0;
unsigned faultCount = 0;

bool Faulted(PagedFault kind) { return faultKind == kind && ++faultCount == faultAt; }

// An item held in memory, by its prepared key and where it lies.
struct Slot {
    uint64_t key;
    const uint8_t* item;
};

struct PagedState {
    bool active = false;
    uint16_t result = 0;
    uint32_t itemSize = 0;
    int32_t bufferCount = 0;
    uint32_t recordsPerPage = 0;
    uint32_t pageBytes = 0;
    int32_t itemsPerPage = 0;
    uint64_t perPageInverse = 0; // 2^32 / itemsPerPage, rounded up: PageOf without a division
    std::vector<uint8_t*> buffers;
    std::vector<int32_t> bufferPage; // the page each buffer holds
    std::vector<uint8_t> changed;    // per buffer
    std::vector<int16_t> pageBuffer; // the buffer holding each page, or -1
    uint8_t* pivot = nullptr;
    uint8_t* swap = nullptr;
    int32_t n = 0;
    int32_t page = 0;     // current page during input
    int32_t position = 0; // position in it
    int32_t readPos = 0;
    bool workFile = false;
    dos::File file;
    PagedLess less = nullptr;
    PagedKey key = nullptr;
    std::unique_ptr<Slot[]> slots; // the sorted order when every item stayed in memory
};
PagedState ps;

void Hold(int buffer, int32_t page) {
    int32_t old = ps.bufferPage[size_t(buffer)];
    if (old >= 0 && ps.pageBuffer[size_t(old)] == buffer) ps.pageBuffer[size_t(old)] = -1;
    ps.bufferPage[size_t(buffer)] = page;
    ps.pageBuffer[size_t(page)] = int16_t(buffer);
}

// A page moves whole, as recordsPerPage records; a short transfer is a failure too, since a
// part of a page would silently lose items.
void WritePage(int buffer, int32_t page) {
    if (ps.result != 0) return;
    uint32_t done = 0;
    if (Faulted(PagedFault::kWrite) ||
        dos::Seek(ps.file, int64_t(page) * ps.recordsPerPage) != dos::kOk ||
        dos::WriteBlock(ps.file, ps.buffers[size_t(buffer)], ps.recordsPerPage, done) != dos::kOk ||
        done != ps.recordsPerPage)
        ps.result = 10;
}

void ReadPage(int buffer, int32_t page) {
    if (ps.result != 0) return;
    uint32_t done = 0;
    if (Faulted(PagedFault::kRead) ||
        dos::Seek(ps.file, int64_t(page) * ps.recordsPerPage) != dos::kOk ||
        dos::ReadBlock(ps.file, ps.buffers[size_t(buffer)], ps.recordsPerPage, done) != dos::kOk ||
        done != ps.recordsPerPage)
        ps.result = 11;
}

// k / itemsPerPage. For 0 <= k < 2^16 by the rounded-up inverse, exactly: its error stays below
// 2^16 / 2^32, less than the 1 / itemsPerPage (itemsPerPage < 2^16) a quotient needs to change.
inline int32_t PageOf(int32_t k) {
    if (uint32_t(k) >= 0x10000) return k / ps.itemsPerPage;
    return int32_t((uint64_t(uint32_t(k)) * ps.perPageInverse) >> 32);
}

// Brings in the page of item k, keeping the pages of items p and q.
inline void EnsurePage(int32_t k, int32_t p, int32_t q);
void BringIn(int32_t page, int32_t p, int32_t q) {
    int32_t pp = p == kNone ? kNone : PageOf(p);
    int32_t qp = q == kNone ? kNone : PageOf(q);
    int b = 0;
    while (ps.bufferPage[size_t(b)] == pp || ps.bufferPage[size_t(b)] == qp) ++b;
    if (ps.changed[size_t(b)]) WritePage(b, ps.bufferPage[size_t(b)]);
    ReadPage(b, page);
    Hold(b, page);
    ps.changed[size_t(b)] = 0;
}

inline void EnsurePage(int32_t k, int32_t p, int32_t q) {
    int32_t page = PageOf(k);
    if (ps.pageBuffer[size_t(page)] < 0) BringIn(page, p, q);
}

inline uint8_t* ItemAt(int32_t k) {
    int32_t page = PageOf(k);
    return ps.buffers[size_t(ps.pageBuffer[size_t(page)])] +
           size_t(k - page * ps.itemsPerPage) * ps.itemSize;
}

inline void MarkChanged(int32_t k) { ps.changed[size_t(ps.pageBuffer[size_t(PageOf(k))])] = 1; }

// The iterative quicksort on item positions; the pivot is the middle item of the part. Items
// gives the access: Ensure(k, p, q) brings in item k's page keeping p's and q's (false: stop at
// once), Pivot(m) copies item m to the pivot, Below(i) and Above(j) compare item i or j with the
// pivot, Swap(i, j) exchanges two items. One algorithm for the items in pages and for the items
// all in memory, so that equal items come out in the same order either way.
template <typename Items> void Quicksort(Items& items, int32_t first, int32_t last) {
    struct Pair {
        int32_t lo, hi;
    } stack[kStackPairs];
    int top = 0;
    stack[top++] = {first, last};
    while (top > 0) {
        Pair pr = stack[--top];
        int32_t L = pr.lo, R = pr.hi;
        while (L < R) {
            int32_t i = L, j = R, m = (i + j) / 2;
            if (!items.Ensure(m, L, R)) return;
            items.Pivot(m);
            do {
                if (!items.Ensure(i, j, m)) return;
                // The bounds only matter for an inconsistent order; they keep i and j in the part.
                while (i < R && items.Below(i)) {
                    ++i;
                    if (!items.Ensure(i, j, m)) return;
                }
                if (!items.Ensure(j, i, m)) return;
                while (j > L && items.Above(j)) {
                    --j;
                    if (!items.Ensure(j, i, m)) return;
                }
                if (i <= j) {
                    if (i != j) items.Swap(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - L < R - i) {
                if (i < R && top < kStackPairs) stack[top++] = {i, R};
                R = j;
            } else {
                if (L < j && top < kStackPairs) stack[top++] = {L, j};
                L = i;
            }
        }
    }
}

// The items in their pages, brought in from the work file as the sort reaches them.
struct PagedItems {
    bool Ensure(int32_t k, int32_t p, int32_t q) {
        EnsurePage(k, p, q);
        return ps.result == 0;
    }
    void Pivot(int32_t m) { std::memcpy(ps.pivot, ItemAt(m), ps.itemSize); }
    bool Below(int32_t i) { return ps.less(ItemAt(i), ps.pivot); }
    bool Above(int32_t j) { return ps.less(ps.pivot, ItemAt(j)); }
    void Swap(int32_t i, int32_t j) {
        uint8_t* a = ItemAt(i);
        uint8_t* b = ItemAt(j);
        std::memcpy(ps.swap, a, ps.itemSize);
        std::memcpy(a, b, ps.itemSize);
        std::memcpy(b, ps.swap, ps.itemSize);
        MarkChanged(i);
        MarkChanged(j);
    }
};

// When no item went to the work file, the sort moves references to the items instead of their
// bytes, each with its prepared key: a comparison looks at the keys and asks less only when they
// are equal. The pages stay as the input filled them; the output reads through the references.
struct InMemoryItems {
    Slot* slots;
    Slot pivot{};
    bool Ensure(int32_t, int32_t, int32_t) { return true; }
    void Pivot(int32_t m) { pivot = slots[size_t(m)]; }
    bool Below(int32_t i) { return Less(slots[size_t(i)], pivot); }
    bool Above(int32_t j) { return Less(pivot, slots[size_t(j)]); }
    void Swap(int32_t i, int32_t j) { std::swap(slots[size_t(i)], slots[size_t(j)]); }
    // The pivot meets itself once in every part: no item is less than itself.
    static bool Less(const Slot& a, const Slot& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.item != b.item && ps.less(a.item, b.item);
    }
};

void SortItemsInPages() {
    for (auto& c : ps.changed) c = 1;
    PagedItems items;
    Quicksort(items, 0, ps.n - 1);
}

// Without the memory for the references the items are sorted in their pages, in the same order.
void SortInMemory() {
    ps.slots.reset(new (std::nothrow) Slot[size_t(ps.n)]);
    if (!ps.slots) return SortItemsInPages();
    for (int32_t k = 0; k < ps.n; ++k) {
        const uint8_t* item = ItemAt(k);
        ps.slots[size_t(k)] = {ps.key ? ps.key(item) : 0, item};
    }
    InMemoryItems items{ps.slots.get()};
    Quicksort(items, 0, ps.n - 1);
}

void Cleanup() {
    if (ps.workFile) {
        (void)dos::Close(ps.file);
        (void)dos::Erase(kWorkFile);
    }
    for (uint8_t* b : ps.buffers) std::free(b);
    std::free(ps.pivot);
    std::free(ps.swap);
    ps = PagedState{};
}

} // namespace

void SetPagedSortBudget(size_t bytes) { budget = bytes; }
size_t PagedSortBudget() { return budget; }

void FailPagedSortIo(PagedFault kind, unsigned n) {
    faultKind = kind;
    faultAt = n;
    faultCount = 0;
}

uint16_t PagedSort(uint16_t itemSize, const std::function<void()>& input, PagedLess less,
                   const std::function<void()>& output, PagedKey key) {
    if (itemSize < 2) return 8;
    faultCount = 0;

    // Sizing, in real arithmetic as the rules give it.
    double free = double(budget) - 2.0 * itemSize - 2000.0;
    double count = double(int64_t(free / 65534.0 + 1.0));
    int32_t bufferCount = count < 3 ? 3 : int32_t(count);
    int64_t recordsPerPage = int64_t(free / 128.0) / bufferCount;
    if (recordsPerPage > 20) recordsPerPage -= recordsPerPage % 4;
    if (recordsPerPage <= 0) return 3;
    uint32_t pageBytes = uint16_t(recordsPerPage * 128);
    int32_t itemsPerPage = int32_t(pageBytes / itemSize);
    if (itemsPerPage <= 0) return 3;

    ps = PagedState{};
    ps.itemSize = itemSize;
    ps.bufferCount = bufferCount;
    ps.recordsPerPage = uint32_t(recordsPerPage);
    ps.pageBytes = pageBytes;
    ps.itemsPerPage = itemsPerPage;
    ps.perPageInverse = ((uint64_t(1) << 32) + uint64_t(itemsPerPage) - 1) / uint64_t(itemsPerPage);
    ps.less = less;
    ps.key = key;
    ps.pivot = static_cast<uint8_t*>(std::malloc(itemSize));
    ps.swap = static_cast<uint8_t*>(std::malloc(itemSize));
    bool ok = ps.pivot && ps.swap;
    ps.buffers.assign(size_t(bufferCount), nullptr);
    for (auto& b : ps.buffers)
        if (ok) ok = (b = static_cast<uint8_t*>(std::malloc(pageBytes))) != nullptr;
    if (!ok) { // memory promised by the budget that cannot be had: too small after all
        Cleanup();
        return 3;
    }
    ps.bufferPage.assign(size_t(bufferCount), -1);
    ps.changed.assign(size_t(bufferCount), 0);
    size_t pages = size_t(kMaxItems / itemsPerPage + 2);
    ps.pageBuffer.assign(pages > size_t(bufferCount) ? pages : size_t(bufferCount), -1);
    for (int b = 0; b < bufferCount; ++b) Hold(b, b);
    ps.active = true;

    if (input) input();
    if (ps.result == 0 && ps.n > 0) {
        if (ps.workFile) {
            SortItemsInPages();
        } else {
            SortInMemory();
        }
    }
    ps.readPos = 0;
    if (ps.result == 0 && output) output();
    uint16_t result = ps.result;
    Cleanup();
    return result;
}

void PagedRelease(const void* item) {
    if (!ps.active || ps.result != 0) return;
    if (ps.n == kMaxItems) {
        ps.result = 9;
        return;
    }
    int last = ps.bufferCount - 1;
    if (ps.position == 0 && ps.page >= ps.bufferCount) {
        if (ps.page == ps.bufferCount) {
            if (Faulted(PagedFault::kCreate) || dos::Create(ps.file, kWorkFile, 128) != dos::kOk) {
                ps.result = 12;
                return;
            }
            ps.workFile = true;
            for (int b = 0; b < last; ++b) WritePage(b, b);
        }
        WritePage(last, ps.bufferPage[size_t(last)]);
        if (ps.result != 0) return;
        Hold(last, ps.bufferPage[size_t(last)] + 1);
    }
    int buffer = ps.page < ps.bufferCount ? ps.page : last;
    std::memcpy(ps.buffers[size_t(buffer)] + size_t(ps.position) * ps.itemSize, item, ps.itemSize);
    ++ps.n;
    if (++ps.position == ps.itemsPerPage) {
        ps.position = 0;
        ++ps.page;
    }
}

bool PagedEnd() { return !ps.active || ps.readPos >= ps.n || ps.result != 0; }

void PagedReturn(void* item) {
    if (!ps.active || ps.result != 0 || ps.readPos >= ps.n) return;
    if (ps.slots) {
        std::memcpy(item, ps.slots[size_t(ps.readPos++)].item, ps.itemSize);
        return;
    }
    EnsurePage(ps.readPos, ps.n - 1, kNone);
    if (ps.result != 0) return;
    std::memcpy(item, ItemAt(ps.readPos), ps.itemSize);
    ++ps.readPos;
}

} // namespace sorting
