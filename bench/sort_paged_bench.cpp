// PagedSort on 32767 user-list items of 33 bytes: once held in memory (the default budget), with
// and without a prepared key, once spilling through SOWRK.$$$ (the 300,000-byte budget of a small
// machine), each beside std::sort.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "sorting/paged_sort.h"
#include "sorting/paged_sort_testing.h"

namespace {

// One length byte and up to 32 bytes of text; the cap of 32 in LessItem depends on this size.
constexpr size_t kItem = 33;
using Item = std::array<uint8_t, kItem>;

// The user editor's order: the item compared as a string byte by byte (its text comes first).
bool LessItem(const uint8_t* a, const uint8_t* b) {
    // The shorter length bounds the comparison, and a tie goes to the shorter text: AB against ABC
    // compares two equal bytes, then 2 < 3 puts AB first.
    int n = a[0] < b[0] ? a[0] : b[0];
    // A length byte can hold up to 255, so without the cap memcmp could read past the end of the
    // item.
    if (n > 32) n = 32;
    int c = std::memcmp(a + 1, b + 1, size_t(n));
    return c != 0 ? c < 0 : a[0] < b[0];
}

// The first eight bytes of the text, first byte highest, zero past its length: orders as
// LessItem does where the keys differ.
uint64_t KeyItem(const uint8_t* a) {
    uint64_t key = 0;
    // AB gives 0x4142000000000000. Texts that agree in their first eight bytes get the same key,
    // and LessItem has to settle those.
    for (int i = 0; i < 8; ++i) key = key << 8 | (i < a[0] ? a[1 + i] : 0);
    return key;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Gives the best of three rounds and leaves the sorted items of the last one in out, which must
// already have the size of items. A failed sort ends the process, so callers need no check.
double TimePaged(const std::vector<Item>& items, std::vector<Item>& out,
                 sorting::PagedKey key = nullptr) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        // Counts the items handed back. The output step stops at out.size(), so it cannot write
        // past the vector, and a count that falls short is caught after the sort.
        size_t k = 0;
        auto t0 = std::chrono::steady_clock::now();
        uint16_t rc = sorting::PagedSort(
            uint16_t(kItem),
            [&] {
                for (const auto& it : items) sorting::PagedRelease(it.data());
            },
            LessItem,
            [&] {
                while (!sorting::PagedEnd() && k < out.size()) sorting::PagedReturn(out[k++].data());
            },
            key);
        auto t1 = std::chrono::steady_clock::now();
        if (rc != 0 || k != items.size()) {
            std::fprintf(stderr, "PagedSort failed: %d\n", rc);
            std::exit(1);
        }
        best = std::min(best, Seconds(t1 - t0));
    }
    return best;
}

} // namespace

int main() {
    char dir[] = "/tmp/qlm_bench_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    // C: must point at the scratch directory before the drives are reloaded; that directory is
    // deleted at the end.
    setenv("QLM_DRIVES", (std::string("C=") + dir).c_str(), 1);
    dos::ReloadDrives();

    std::mt19937 rng(7);
    std::vector<Item> items(32767);
    for (auto& it : items) {
        for (auto& b : it) b = uint8_t(rng());
        // Lengths run from 8 to 27, within the 32 bytes of text. With at least eight letters each,
        // the keys here need no zero padding. The bytes past the length stay random.
        it[0] = uint8_t(8 + rng() % 20);
        for (int i = 1; i <= it[0]; ++i) it[size_t(i)] = uint8_t('A' + rng() % 26);
    }
    std::vector<Item> out(items.size());

    double inMemory = TimePaged(items, out);
    std::vector<Item> keyedOut(items.size());
    double keyed = TimePaged(items, keyedOut, KeyItem);
    // Whole items are compared, with the random bytes past the text, so items of equal text must
    // come back in the same order too.
    if (keyedOut != out) {
        std::fprintf(stderr, "the sort with a key differs\n");
        return 1;
    }
    std::vector<Item> want = items;
    double stdBest = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        // Each round starts again from the unsorted items, since sorting the last result would
        // time sorted input. The copy counts in the time, as handing items in and out does for
        // PagedSort.
        want = items;
        std::sort(want.begin(), want.end(),
                  [](const Item& a, const Item& b) { return LessItem(a.data(), b.data()); });
        stdBest = std::min(stdBest, Seconds(std::chrono::steady_clock::now() - t0));
    }
    size_t saved = sorting::PagedSortBudget();
    // The items take 32,767 x 33 = 1,081,311 bytes, more than three times this budget.
    sorting::SetPagedSortBudget(300000);
    // This overwrites the in-memory result in out, so the checks below compare against the order
    // of the spilling sort.
    double spilling = TimePaged(items, out);
    sorting::SetPagedSortBudget(10000); // three buffers of 77 items: nearly every page on disk
    std::vector<Item> tinyOut(items.size());
    double tiny = TimePaged(items, tinyOut);
    sorting::SetPagedSortBudget(saved);
    if (tinyOut != out) {
        std::fprintf(stderr, "the 10,000-byte sort differs\n");
        return 1;
    }
    // std::sort is not stable and may order equal texts differently, so the check asks that
    // neither item be less than the other, not that their bytes match.
    for (size_t k = 0; k < out.size(); ++k)
        if (LessItem(out[k].data(), want[k].data()) || LessItem(want[k].data(), out[k].data())) {
            std::fprintf(stderr, "order differs at %zu\n", k);
            return 1;
        }
    std::filesystem::remove_all(dir);

    std::printf("std::sort 32767 x 33 bytes:            %.2f ms\n", stdBest * 1e3);
    std::printf("PagedSort in memory (default budget):  %.2f ms\n", inMemory * 1e3);
    std::printf("PagedSort in memory, a prepared key:   %.2f ms\n", keyed * 1e3);
    std::printf("PagedSort spilling (300,000 bytes):    %.2f ms\n", spilling * 1e3);
    std::printf("PagedSort spilling (10,000 bytes):     %.2f ms\n", tiny * 1e3);
    std::printf("ratio in memory / std::sort: %.2f\n", inMemory / stdBest);
    std::printf("ratio with a key / std::sort: %.2f\n", keyed / stdBest);
    // The target is just printed; missing it does not change the exit status.
    std::printf("ratio spilling / in memory:  %.2f (target <= 10)\n", spilling / inMemory);
    return 0;
}
