/*
 * Runs the paged sort on generated byte items and checks its result codes, its output order and
 * its use of a work file on disk. The tests go through the fixture's Sort, which feeds items in
 * from the input callback, drains them in the output callback and records what it saw. Small
 * budgets force the sort to spill, and injected faults make its file operations fail. The expected
 * order comes from std::sort, or from a plain quicksort where the order among equal items matters.
 * Budget, fault setting and compare length are global state, so the fixture resets them around
 * each test.
 */
#include "sorting/paged_sort.h"
#include "sorting/paged_sort_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "tests/support/scratch_host.h"

namespace fs = std::filesystem;

namespace {

using Item = std::vector<uint8_t>;

size_t compareBytes = 33; // how much of an item the order looks at

// The length comes from the global because the signature has room only for the two items. It must
// not exceed the item size, or memcmp reads past the end. Bytes compare as unsigned, so 0xFF sorts
// after 0x01.
bool LessBytes(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, compareBytes) < 0; }

struct Outcome {
    uint16_t result = 0;
    bool inputCalled = false;
    bool outputCalled = false;
    // Sampled as the output starts, because the file is gone again once the sort has returned.
    bool workFileDuringOutput = false;
    std::vector<Item> out;
};

// A scratch directory as drive C:, its root the sort's current directory.
class PagedSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            host.Make({.prefix = "qlm_psort", .homeAtDriveRoot = true, .cdrom = false}));
        root = host.DriveC().string();
        savedBudget = sorting::PagedSortBudget();
        // Some tests shorten the compare length, and the global outlives the fixture object, so
        // each test starts again from the full 33 bytes.
        compareBytes = 33;
    }
    void TearDown() override {
        sorting::SetPagedSortBudget(savedBudget);
        sorting::FailPagedSortIo(sorting::PagedFault::kNone);
        // Has to run before the host is removed, while the directory still exists. It covers
        // failed sorts as well as successful ones.
        EXPECT_TRUE(fs::is_empty(root)) << "the work file was left behind";
        host.Remove();
    }
    bool WorkFileExists() { return fs::exists(root + "/SOWRK.$$$"); }

    // Runs one complete sort and gathers the result code, which callbacks ran and the items
    // returned. A null key leaves the ordering to less alone; a key passed in has to agree with
    // less.
    Outcome Sort(uint16_t size, const std::vector<Item>& items, sorting::PagedLess less = LessBytes,
                 sorting::PagedKey key = nullptr) {
        Outcome o;
        o.result = sorting::PagedSort(
            size,
            [&] {
                o.inputCalled = true;
                // Keeps releasing to the end even if the sort has already failed, so a failure
                // shows only in the result code.
                for (const auto& it : items) sorting::PagedRelease(it.data());
            },
            less,
            [&] {
                o.outputCalled = true;
                o.workFileDuringOutput = WorkFileExists();
                // The extra byte is a guard: it stays 0xCC unless PagedReturn writes more than
                // size bytes.
                Item buf(size + 1, 0xCC);
                while (!sorting::PagedEnd()) {
                    sorting::PagedReturn(buf.data());
                    EXPECT_EQ(buf[size], 0xCC);
                    o.out.emplace_back(buf.begin(), buf.begin() + size);
                }
            },
            key);
        return o;
    }
    testsupport::ScratchHost host;
    std::string root;
    size_t savedBudget = 0;
};

// Order 0 gives ascending keys, 1 descending, 2 the same key throughout and 3 random keys below
// 3,000. The bytes after the key are random, and a fixed seed makes every run repeat the same
// items.
std::vector<Item> MakeItems(size_t n, uint16_t size, int order, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Item> items;
    items.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        Item it(size);
        uint32_t key = order == 0   ? uint32_t(k)
                       : order == 1 ? uint32_t(n - k)
                       : order == 2 ? 5
                                    : rng() % 3000;
        // Key 2999 is 0x0BB7, stored as 00 00 0B B7 in a large item and as 0B B7 in a 2-byte one.
        // Items shorter than four bytes keep only the low bytes of the key.
        size_t keyBytes = size < 4 ? size : 4; // big-endian, so byte order is key order
        for (size_t b = 0; b < keyBytes; ++b) it[b] = uint8_t(key >> (8 * (keyBytes - 1 - b)));
        for (size_t b = keyBytes; b < size; ++b) it[b] = uint8_t(rng());
        items.push_back(it);
    }
    return items;
}

// std::sort is not stable, so comparing a whole output with this is valid only while compareBytes
// covers the full item: ties are then identical bytes and their order cannot show.
std::vector<Item> Sorted(std::vector<Item> items) {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return LessBytes(a.data(), b.data()); });
    return items;
}

TEST_F(PagedSortTest, RefusesBeforeCallingTheInput) {
    struct Case {
        const char* what;
        uint16_t size;
        size_t budget;
        uint16_t result;
    } cases[] = {
        {"item size 1", 1, 300000, 8},
        {"item size 0", 0, 300000, 8},
        {"no records per page", 33, 2000, 3},
        {"item larger than a page", 30000, 10000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sorting::SetPagedSortBudget(c.budget);
        // The item list is empty, but that does not cause the refusal: an empty input with a valid
        // size and budget gives result 0 and does call the output.
        Outcome o = Sort(c.size, {});
        EXPECT_EQ(o.result, c.result);
        EXPECT_FALSE(o.inputCalled);
        EXPECT_FALSE(o.outputCalled);
    }
}

TEST_F(PagedSortTest, EmptyInputCallsTheOutput) {
    Outcome o = Sort(33, {});
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(o.outputCalled);
    EXPECT_TRUE(o.out.empty());
}

// 300,000 bytes and 33-byte items: 5 buffers of 1,799 items, so 8,995 fit in memory.
TEST_F(PagedSortTest, WorkFileOnlyWhenTheBuffersAreFull) {
    sorting::SetPagedSortBudget(300000);
    for (size_t n : {size_t(8995), size_t(8996)}) {
        SCOPED_TRACE(n);
        std::vector<Item> items = MakeItems(n, 33, 3, 7);
        Outcome o = Sort(33, items);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.workFileDuringOutput, n == 8996);
        EXPECT_FALSE(WorkFileExists());
        EXPECT_TRUE(o.out == Sorted(items));
    }
}

// Sets no budget, so the one in force at SetUp applies. It has to hold 32,767 items of 33 bytes,
// 1,081,311 bytes of item data.
TEST_F(PagedSortTest, DefaultBudgetKeepsAllUsersInMemory) {
    std::vector<Item> items = MakeItems(32767, 33, 3, 8);
    Outcome o = Sort(33, items);
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(o.workFileDuringOutput);
    EXPECT_TRUE(o.out == Sorted(items));
}

// The maximum count through a small budget (3 buffers of 77 items), in every input order.
TEST_F(PagedSortTest, SpillingSortMatchesStdSort) {
    // The buffers hold 3 x 77 = 231 items, so 32,767 items are about 142 times what fits and pages
    // must move to and from the file throughout the sort.
    sorting::SetPagedSortBudget(10000);
    for (int order : {0, 1, 2, 3}) {
        SCOPED_TRACE(order);
        std::vector<Item> items = MakeItems(32767, 33, order, uint32_t(order));
        Outcome o = Sort(33, items);
        ASSERT_EQ(o.result, 0);
        EXPECT_TRUE(o.workFileDuringOutput);
        EXPECT_TRUE(o.out == Sorted(items));
    }
}

TEST_F(PagedSortTest, KeyOnlyOrderKeepsEveryItem) {
    sorting::SetPagedSortBudget(10000);
    compareBytes = 4; // equal keys, different tails: the order among them is the sort's own
    // Order 2 makes all keys equal; order 3 draws 5,000 keys from 3,000 values, so duplicates are
    // certain.
    for (int order : {2, 3}) {
        SCOPED_TRACE(order);
        std::vector<Item> items = MakeItems(5000, 33, order, 11);
        Outcome o = Sort(33, items);
        ASSERT_EQ(o.result, 0);
        EXPECT_TRUE(std::is_sorted(o.out.begin(), o.out.end(), [](const Item& a, const Item& b) {
            return LessBytes(a.data(), b.data());
        }));
        // Sorting both sides by their full bytes removes the undefined order among ties, so a
        // lost, doubled or altered item still shows as a difference.
        std::vector<Item> in = items, got = o.out;
        std::sort(in.begin(), in.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(in == got);
    }
}

// The quicksort's steps as written for the sort (middle pivot, the smaller part first), on a
// plain array: the order it leaves items of equal keys in is the order the sort must give.
std::vector<Item> QuicksortSteps(std::vector<Item> v) {
    auto less = [](const Item& a, const Item& b) { return LessBytes(a.data(), b.data()); };
    std::vector<std::pair<int32_t, int32_t>> stack;
    if (!v.empty()) stack.push_back({0, int32_t(v.size()) - 1});
    while (!stack.empty()) {
        auto [L, R] = stack.back();
        stack.pop_back();
        while (L < R) {
            int32_t i = L, j = R;
            // A copy, not a reference, because the swaps below can move another item into the
            // middle slot during the pass.
            const Item pivot = v[size_t((i + j) / 2)];
            do {
                while (i < R && less(v[size_t(i)], pivot)) ++i;
                while (j > L && less(pivot, v[size_t(j)])) --j;
                // When i and j meet, the swap changes nothing but still moves both past each
                // other. Without that step neither scan would advance on the pivot and the loop
                // would not end.
                if (i <= j) std::swap(v[size_t(i++)], v[size_t(j--)]);
            } while (i <= j);
            // The larger part is stacked and the smaller one continues at once, which keeps the
            // stack logarithmic in the item count. On a tie the left part is stacked and the right
            // goes first: after the first pass over five equal items, 0-1 waits while 3-4 is
            // sorted.
            if (j - L < R - i) {
                if (i < R) stack.push_back({i, R});
                R = j;
            } else {
                if (L < j) stack.push_back({L, j});
                L = i;
            }
        }
    }
    return v;
}

// Agrees with LessBytes only while compareBytes is 1, since both then look at the first byte
// alone.
uint64_t FirstByteKey(const uint8_t* item) { return item[0]; }

// Items of one key come out in the quicksort's own order, with or without a prepared key, held
// in memory or spilled: five equal items 1 to 5 leave the steps as 4 5 3 1 2 (traced by hand:
// swaps 1-5 and 2-4 about the pivot 3, then 4-5 on the right, then 1-2 on the left).
TEST_F(PagedSortTest, EqualItemsComeInTheQuicksortsOrder) {
    // Set before QuicksortSteps runs, because the reference steps compare through LessBytes too.
    compareBytes = 1;
    std::vector<Item> five;
    for (uint8_t id = 1; id <= 5; ++id) five.push_back(Item{'A', id, 0});
    const std::vector<Item> traced = {
        {'A', 4, 0}, {'A', 5, 0}, {'A', 3, 0}, {'A', 1, 0}, {'A', 2, 0}};
    ASSERT_EQ(QuicksortSteps(five), traced);
    // The null needs the explicit type: a bare nullptr beside a function would leave the list
    // without a single element type.
    for (sorting::PagedKey key : {sorting::PagedKey(nullptr), FirstByteKey}) {
        SCOPED_TRACE(key ? "with a key" : "without a key");
        EXPECT_EQ(Sort(3, five, LessBytes, key).out, traced);
    }

    // Many items of few keys, the first byte of each (3 buffers of 77 items at 10,000 bytes).
    std::mt19937 rng(5);
    std::vector<Item> items;
    for (int k = 0; k < 3000; ++k) {
        Item it(33, 0);
        it[0] = uint8_t('A' + rng() % 6);
        // The running number makes every item distinct, for example k = 2999 gives 0B B7.
        // Comparing the whole output with the reference therefore checks the exact place of each
        // item among its equals.
        it[1] = uint8_t(k >> 8);
        it[2] = uint8_t(k);
        items.push_back(it);
    }
    const std::vector<Item> want = QuicksortSteps(items);
    // Zero is not passed on as a budget; it selects the saved one, under which all 3,000 items
    // stay in memory. At 10,000 only 231 fit.
    for (size_t budget : {size_t(0), size_t(10000)}) {
        for (sorting::PagedKey key : {sorting::PagedKey(nullptr), FirstByteKey}) {
            SCOPED_TRACE(std::to_string(budget) + (key ? " with a key" : " without a key"));
            sorting::SetPagedSortBudget(budget ? budget : savedBudget);
            Outcome o = Sort(33, items, LessBytes, key);
            ASSERT_EQ(o.result, 0);
            EXPECT_EQ(o.workFileDuringOutput, budget != 0);
            EXPECT_TRUE(o.out == want);
        }
    }
}

TEST_F(PagedSortTest, OddAndLargeItemSizes) {
    struct Case {
        uint16_t size;
        size_t budget;
        size_t n;
    } cases[] = {{2, 6000, 3000}, {7, 9000, 4000}, {1000, 40000, 300}, {32767, 200000, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        sorting::SetPagedSortBudget(c.budget);
        // Keeps the comparison inside the 2-byte and 7-byte items. For the larger sizes only the
        // first 33 bytes decide, so the remaining bytes are checked by the full comparison below.
        compareBytes = std::min<size_t>(c.size, 33);
        std::vector<Item> items = MakeItems(c.n, c.size, 3, c.size);
        Outcome o = Sort(c.size, items);
        ASSERT_EQ(o.result, 0);
        EXPECT_TRUE(o.workFileDuringOutput);
        EXPECT_TRUE(std::is_sorted(o.out.begin(), o.out.end(), [](const Item& a, const Item& b) {
            return LessBytes(a.data(), b.data());
        }));
        std::vector<Item> in = items, got = o.out;
        std::sort(in.begin(), in.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(in == got);
    }
}

TEST_F(PagedSortTest, TooManyItems) {
    sorting::SetPagedSortBudget(10000);
    // One more than the 32,767 that the spilling test sorts successfully.
    std::vector<Item> items = MakeItems(32768, 33, 3, 3);
    Outcome o = Sort(33, items);
    EXPECT_EQ(o.result, 9);
    EXPECT_FALSE(o.outputCalled);
    EXPECT_FALSE(WorkFileExists());
}

TEST_F(PagedSortTest, WorkFileFailures) {
    struct Case {
        sorting::PagedFault fault;
        uint16_t result;
    } cases[] = {
        {sorting::PagedFault::kCreate, 12},
        {sorting::PagedFault::kWrite, 10},
        {sorting::PagedFault::kRead, 11},
    };
    sorting::SetPagedSortBudget(10000);
    // 2,000 items fill 26 pages of 77, far beyond the three buffers, so the sort has to create,
    // write and read the file and can reach each fault.
    std::vector<Item> items = MakeItems(2000, 33, 3, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        sorting::FailPagedSortIo(c.fault, 1);
        Outcome o = Sort(33, items);
        EXPECT_EQ(o.result, c.result);
        EXPECT_TRUE(o.inputCalled);
        // Even the read failure comes to light before the output starts, so a caller never gets
        // part of a result in these cases.
        EXPECT_FALSE(o.outputCalled);
        EXPECT_FALSE(WorkFileExists());
    }
    // A write failing later, while the sort evicts pages.
    sorting::FailPagedSortIo(sorting::PagedFault::kWrite, 40);
    EXPECT_EQ(Sort(33, items).result, 10);
    sorting::FailPagedSortIo(sorting::PagedFault::kNone);
    // The same items now sort normally, which shows that the failed runs left no state behind that
    // blocks the next one.
    EXPECT_EQ(Sort(33, items).result, 0);
}

TEST_F(PagedSortTest, WorkFileOnAMissingDirectory) {
    // Points drive C: at a subdirectory that is never created. The scratch root itself stays in
    // place, so the check in TearDown still works.
    setenv("QLM_DRIVES", ("C=" + root + "/gone").c_str(), 1);
    dos::ReloadDrives();
    sorting::SetPagedSortBudget(10000);
    std::vector<Item> items = MakeItems(300, 33, 3, 5);
    // 231 items fill the three buffers exactly and need no file, so the missing directory goes
    // unnoticed; 300 items need one, and its creation fails with 12.
    EXPECT_EQ(Sort(33, std::vector<Item>(items.begin(), items.begin() + 231)).result, 0);
    EXPECT_EQ(Sort(33, items).result, 12);
}

TEST_F(PagedSortTest, OutsideASortNothingHappens) {
    uint8_t b[4] = {1, 2, 3, 4};
    sorting::PagedRelease(b);
    // Reporting the end here means a loop that reads until PagedEnd stops at once when no sort is
    // running.
    EXPECT_TRUE(sorting::PagedEnd());
    sorting::PagedReturn(b);
    EXPECT_EQ(b[0], 1);
}

} // namespace
