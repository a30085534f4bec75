#include "sorting/sort_items.h"
#include "sorting/sort_items_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int lessCalls = 0;

bool LessWord(const uint8_t* a, const uint8_t* b) {
    ++lessCalls;
    return (a[0] | a[1] << 8) < (b[0] | b[1] << 8);
}

bool LessLong(const uint8_t* a, const uint8_t* b) {
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y;
}

bool LessByte(const uint8_t* a, const uint8_t* b) { return a[0] < b[0]; }

// Byte-wise string order of two LenStrings: the first difference decides, else the shorter.
bool LessString(const uint8_t* a, const uint8_t* b) {
    int n = std::min(a[0], b[0]);
    int c = std::memcmp(a + 1, b + 1, size_t(n));
    return c != 0 ? c < 0 : a[0] < b[0];
}

// 133-byte records ordered by the LenString of capacity 12 at their start (the file name).
constexpr size_t kRecord = 133;
bool LessRecord(const uint8_t* a, const uint8_t* b) { return LessString(a, b); }

using Item = std::vector<uint8_t>;

struct Outcome {
    uint8_t result;
    bool outputCalled;
    std::vector<Item> out;
};

// Releases the items (stopping at the first refusal) and collects what comes back; the order is
// a less function or a key function.
template <class Order>
Outcome Sort(uint16_t maxItems, uint16_t itemSize, const std::vector<Item>& items, Order less) {
    Outcome run{0, false, {}};
    run.result = sorting::SortItems(
        maxItems, itemSize,
        [&] {
            for (const auto& it : items)
                if (!sorting::ReleaseItem(it.data())) break;
        },
        less,
        [&] {
            run.outputCalled = true;
            uint8_t buf[300];
            for (;;) {
                std::memset(buf, 0xCC, sizeof buf);
                if (!sorting::ReturnItem(buf)) break;
                size_t n = itemSize == 0 ? size_t(buf[0]) + 1 : itemSize;
                run.out.emplace_back(buf, buf + n);
                EXPECT_EQ(buf[n], 0xCC) << "wrote past the item";
            }
        });
    return run;
}

Item Word(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Item Str(const std::string& s) {
    Item it(s.size() + 1, uint8_t(s.size()));
    std::copy(s.begin(), s.end(), it.begin() + 1);
    return it;
}

class SortItemsTest : public ::testing::Test {
protected:
    void TearDown() override { sorting::FailSortAllocation(0); }
};

TEST_F(SortItemsTest, SmallCases) {
    Outcome r = Sort(0, 2, {Word(0x0102), Word(0x0001)}, LessWord);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, (std::vector<Item>{Word(0x0001), Word(0x0102)}));

    r = Sort(3, 0, {Str("B"), Str("AB"), Str("A")}, LessString);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, (std::vector<Item>{Str("A"), Str("AB"), Str("B")}));

    lessCalls = 0;
    r = Sort(1, 2, {Word(77)}, LessWord);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, std::vector<Item>{Word(77)});
    EXPECT_EQ(lessCalls, 0);

    r = Sort(5, 2, {}, LessWord);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.outputCalled);
    EXPECT_TRUE(r.out.empty());

    r = Sort(0, 1, {{3}, {1}, {2}, {1}}, LessByte);
    EXPECT_EQ(r.out, (std::vector<Item>{{1}, {1}, {2}, {3}}));
}

TEST_F(SortItemsTest, TooManyItems) {
    bool answers[4];
    int n = 0;
    bool outputCalled = false;
    uint8_t result = sorting::SortItems(
        3, 2,
        [&] {
            for (uint16_t v : {4, 3, 2, 1}) answers[n++] = sorting::ReleaseItem(Word(v).data());
        },
        LessWord, [&] { outputCalled = true; });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(answers[0] && answers[1] && answers[2]);
    EXPECT_FALSE(answers[3]);
    EXPECT_FALSE(outputCalled);
}

TEST_F(SortItemsTest, OutsideASortNothingIsTaken) {
    uint8_t b[4] = {};
    EXPECT_FALSE(sorting::ReleaseItem(b));
    EXPECT_FALSE(sorting::ReturnItem(b));
}

// Allocations in order: the pivot buffer, the page table, the pages, then one per stored item.
TEST_F(SortItemsTest, NotEnoughMemory) {
    struct Case {
        const char* what;
        uint16_t maxItems;
        unsigned failAt;
        bool inputCalled;
        int released;
    } cases[] = {
        {"pivot", 10, 1, false, 0},
        {"page table", 10, 2, false, 0},
        {"first page", 10, 3, false, 0},
        {"second page", 5000, 4, false, 0},
        {"third stored item", 10, 6, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sorting::FailSortAllocation(c.failAt);
        bool inputCalled = false, outputCalled = false, refused = false;
        int released = 0;
        uint8_t result = sorting::SortItems(
            c.maxItems, 20,
            [&] {
                inputCalled = true;
                uint8_t item[20] = {};
                for (int k = 0; k < 5; ++k) {
                    if (!sorting::ReleaseItem(item)) {
                        refused = true;
                        break;
                    }
                    ++released;
                }
            },
            LessByte, [&] { outputCalled = true; });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(inputCalled, c.inputCalled);
        EXPECT_EQ(refused, c.inputCalled);
        EXPECT_EQ(released, c.released);
        EXPECT_FALSE(outputCalled);
    }
    // The next sort runs normally once the fault is off.
    sorting::FailSortAllocation(0);
    EXPECT_EQ(Sort(0, 20, {Item(20, 1)}, LessByte).result, 0);
}

enum class Order { kSorted, kReverse, kEqual, kRandom };

std::vector<uint32_t> Keys(Order order, size_t n, uint32_t seed) {
    std::vector<uint32_t> keys(n);
    std::mt19937 rng(seed);
    for (size_t k = 0; k < n; ++k) {
        switch (order) {
        case Order::kSorted:
            keys[k] = uint32_t(k);
            break;
        case Order::kReverse:
            keys[k] = uint32_t(n - k);
            break;
        case Order::kEqual:
            keys[k] = 7;
            break;
        case Order::kRandom:
            keys[k] = rng() % 5000;
            break; // with many duplicates
        }
    }
    return keys;
}

// The maximum count in every input order: the sorted keys equal std::sort's, and the records
// that come back are exactly the ones that went in.
TEST_F(SortItemsTest, MaximumCountsMatchStdSort) {
    for (Order order : {Order::kSorted, Order::kReverse, Order::kEqual, Order::kRandom}) {
        SCOPED_TRACE(int(order));
        std::vector<uint32_t> keys = Keys(order, 65535, 1);

        // Stored records: key as a 12-character name, a serial number behind it.
        std::vector<Item> records;
        records.reserve(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            Item r(kRecord, uint8_t(k));
            char name[16];
            std::snprintf(name, sizeof name, "F%07u.DAT", keys[k]);
            r[0] = 12;
            std::memcpy(&r[1], name, 12);
            std::memcpy(&r[20], &k, sizeof k);
            records.push_back(r);
        }
        Outcome run = Sort(0, kRecord, records, LessRecord);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.out.size(), records.size());
        EXPECT_TRUE(
            std::is_sorted(run.out.begin(), run.out.end(), [](const Item& a, const Item& b) {
                return LessRecord(a.data(), b.data());
            }));
        std::vector<Item> in = records, got = run.out;
        std::sort(in.begin(), in.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(in == got);

        // Inline 4-byte items against std::sort directly.
        std::vector<Item> longs;
        for (uint32_t key : keys)
            longs.push_back(
                {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)});
        run = Sort(65535, 4, longs, LessLong);
        ASSERT_EQ(run.result, 0);
        std::vector<uint32_t> want = keys, back;
        std::sort(want.begin(), want.end());
        for (const auto& it : run.out)
            back.push_back(it[0] | it[1] << 8 | it[2] << 16 | uint32_t(it[3]) << 24);
        EXPECT_TRUE(back == want);
    }
}

TEST_F(SortItemsTest, RandomStringsMatchStdSort) {
    std::mt19937 rng(5);
    std::vector<Item> items;
    std::vector<std::string> texts;
    for (int k = 0; k < 20000; ++k) {
        std::string s(rng() % 256, ' ');
        for (char& c : s) c = char('A' + rng() % 3);
        texts.push_back(s);
        items.push_back(Str(s));
    }
    Outcome run = Sort(20000, 0, items, LessString);
    ASSERT_EQ(run.result, 0);
    std::sort(texts.begin(), texts.end()); // std::string orders bytes the same way
    ASSERT_EQ(run.out.size(), texts.size());
    for (size_t k = 0; k < texts.size(); ++k) ASSERT_EQ(run.out[k], Str(texts[k])) << k;
}

// Keys of 20-byte items: bytes 0-1 the first word, bytes 2-3 the second (big-endian, so that
// the fixture reads in order).
sorting::SortKey KeyOfWords(const uint8_t* item) {
    return {uint64_t(item[0]) << 8 | item[1], uint64_t(item[2]) << 8 | item[3]};
}

Item Keyed(uint16_t high, uint16_t low, uint8_t tag) {
    Item it(20, tag);
    it[0] = uint8_t(high >> 8);
    it[1] = uint8_t(high);
    it[2] = uint8_t(low >> 8);
    it[3] = uint8_t(low);
    return it;
}

// By keys: the first word decides, the second where it is equal; every byte of each item comes
// back, in the keys' order.
TEST_F(SortItemsTest, ByKeysInKeyOrder) {
    const std::vector<Item> in = {Keyed(0x0200, 1, 'a'), Keyed(0x0001, 0xFFFF, 'b'),
                                  Keyed(0x0200, 0, 'c'), Keyed(0xFFFF, 0, 'd'),
                                  Keyed(0x0001, 0x0100, 'e'), Keyed(0, 0, 'f')};
    const std::vector<Item> want = {Keyed(0, 0, 'f'), Keyed(0x0001, 0x0100, 'e'),
                                    Keyed(0x0001, 0xFFFF, 'b'), Keyed(0x0200, 0, 'c'),
                                    Keyed(0x0200, 1, 'a'), Keyed(0xFFFF, 0, 'd')};
    Outcome run = Sort(6, 20, in, KeyOfWords);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, want);
    // None released: the output runs and finds nothing.
    run = Sort(3, 20, {}, KeyOfWords);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.outputCalled);
    EXPECT_TRUE(run.out.empty());
}

// The maximum count in every input order, by keys: the keys come back as std::sort orders them,
// every record as it went in, and the 20-pair stack holds for sorted and reversed input.
TEST_F(SortItemsTest, ByKeysMaximumCountsMatchStdSort) {
    for (Order order : {Order::kSorted, Order::kReverse, Order::kEqual, Order::kRandom}) {
        SCOPED_TRACE(int(order));
        const std::vector<uint32_t> keys = Keys(order, 65535, 2);
        std::vector<Item> records;
        for (size_t k = 0; k < keys.size(); ++k) {
            Item r = Keyed(uint16_t(keys[k] >> 16), uint16_t(keys[k]), uint8_t(k));
            std::memcpy(&r[8], &k, sizeof k);
            records.push_back(r);
        }
        Outcome run = Sort(0, 20, records, KeyOfWords);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.out.size(), records.size());
        std::vector<uint32_t> want = keys, back;
        std::sort(want.begin(), want.end());
        for (const Item& it : run.out)
            back.push_back(uint32_t(it[0]) << 24 | it[1] << 16 | it[2] << 8 | it[3]);
        EXPECT_TRUE(back == want);
        std::vector<Item> in = records, got = run.out;
        std::sort(in.begin(), in.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(in == got);
    }
}

// By keys the allocations are those of a sort by less: the pivot buffer, the page table, the
// page, one per item; any of them missing gives result 1 and no output.
TEST_F(SortItemsTest, ByKeysNotEnoughMemory) {
    for (unsigned failAt : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(failAt);
        sorting::FailSortAllocation(failAt);
        Outcome run = Sort(10, 20, {Keyed(2, 0, 'a'), Keyed(1, 0, 'b'), Keyed(3, 0, 'c')},
                           KeyOfWords);
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.outputCalled);
    }
}

} // namespace
