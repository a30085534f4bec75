// SortItems on 65535 directory records (FileRecords), ordered by upper-cased file name as the F7
// sort orders them, by the comparison and by prepared keys, side by side with std::sort on the
// same records.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "records/file_record.h"
#include "sorting/sort_items.h"

namespace {

// Fills 65,535 records with random bytes and a length-prefixed name, then in each of five rounds
// passes them through SortItems and sorts a copy with std::sort, both by LessName. SortItems takes
// its input from one callback and delivers through another, so its time includes copying in and
// out. The best time of each side makes the ratio.
constexpr size_t kRecord = rec::kFileRecordSize;
using Record = std::array<uint8_t, kRecord>;

uint8_t Up(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// The FileName at the record's start, upper-cased, compared byte by byte.
static_assert(rec::FileField("FileName").offset == 0);
// Byte 0 is the length, cut to the cap so that a larger value cannot carry the loop past the name.
// When the common part is equal the shorter name comes first: "ab" sorts before "ABC".
bool LessName(const uint8_t* a, const uint8_t* b) {
    constexpr int cap = rec::kFileNameCap;
    int la = a[0] > cap ? cap : a[0], lb = b[0] > cap ? cap : b[0];
    int n = la < lb ? la : lb;
    for (int i = 1; i <= n; ++i) {
        uint8_t x = Up(a[i]), y = Up(b[i]);
        if (x != y) return x < y;
    }
    return la < lb;
}

// LessName as a prepared key: the upper-cased name bytes, zero past the length, then the length.
sorting::SortKey NameKey(const uint8_t* r) {
    constexpr int cap = rec::kFileNameCap;
    const int len = r[0] > cap ? cap : r[0];
    uint8_t up[cap] = {};
    for (int i = 0; i < len; ++i) up[i] = Up(r[1 + i]);
    sorting::SortKey k;
    for (int i = 0; i < 8; ++i) k.high = k.high << 8 | up[i];
    for (int i = 8; i < cap; ++i) k.low = k.low << 8 | up[i];
    k.low = k.low << 8 | uint64_t(len);
    return k;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main() {
    std::mt19937 rng(42);
    std::vector<Record> records(65535);
    for (auto& r : records) {
        for (auto& b : r) b = uint8_t(rng());
        int len = 5 + int(rng() % 8);
        r[0] = uint8_t(len);
        for (int i = 1; i <= len; ++i)
            r[size_t(i)] = uint8_t(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_."[rng() % 64]);
    }

    // A sort of the records with the given order; seconds, out the records as returned.
    auto run = [&](auto order, std::vector<Record>& out) {
        size_t k = 0;
        auto t0 = std::chrono::steady_clock::now();
        uint8_t rc = sorting::SortItems(
            uint16_t(records.size()), uint16_t(kRecord),
            [&] {
                for (const auto& r : records)
                    if (!sorting::ReleaseItem(r.data())) break;
            },
            order,
            [&] {
                while (k < out.size() && sorting::ReturnItem(out[k].data())) ++k;
            });
        const double s = Seconds(std::chrono::steady_clock::now() - t0);
        return rc == 0 && k == records.size() ? s : -1;
    };
    double best[3] = {1e9, 1e9, 1e9};
    std::vector<Record> byLess(records.size()), byKeys(records.size());
    for (int round = 0; round < 5; ++round) {
        const double less = run(LessName, byLess), keys = run(NameKey, byKeys);
        if (less < 0 || keys < 0) {
            std::fprintf(stderr, "SortItems failed\n");
            return 1;
        }
        // The same algorithm on the same answers: the same order, equal names too.
        if (byKeys != byLess) {
            std::fprintf(stderr, "SortItems by keys gave another order\n");
            return 1;
        }
        auto t1 = std::chrono::steady_clock::now();
        std::vector<Record> copy = records;
        std::sort(copy.begin(), copy.end(),
                  [](const Record& a, const Record& b) { return LessName(a.data(), b.data()); });
        best[0] = std::min(best[0], less);
        best[1] = std::min(best[1], Seconds(std::chrono::steady_clock::now() - t1));
        best[2] = std::min(best[2], keys);
    }
    std::printf("SortItems 65535 x %zu bytes: %.2f ms (in, sort, out)\n", kRecord, best[0] * 1e3);
    std::printf("SortItems by keys, the same: %.2f ms\n", best[2] * 1e3);
    std::printf("std::sort 65535 x %zu bytes: %.2f ms (copy, sort)\n", kRecord, best[1] * 1e3);
    std::printf("ratio SortItems / std::sort: %.2f (target <= 3); by keys %.2f\n",
                best[0] / best[1], best[2] / best[1]);
    return 0;
}
