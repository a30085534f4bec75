// SortItems on 65535 directory records (FileRecords), ordered by upper-cased file name as the F7
// sort orders them, side by side with std::sort on the same records.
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

constexpr size_t kRecord = rec::kFileRecordSize;
using Record = std::array<uint8_t, kRecord>;

uint8_t Up(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// The FileName at the record's start, upper-cased, compared byte by byte.
static_assert(rec::FileField("FileName").offset == 0);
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

    double best[2] = {1e9, 1e9};
    std::vector<Record> out(records.size());
    for (int round = 0; round < 5; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        size_t k = 0;
        uint8_t rc = sorting::SortItems(
            uint16_t(records.size()), uint16_t(kRecord),
            [&] {
                for (const auto& r : records)
                    if (!sorting::ReleaseItem(r.data())) break;
            },
            LessName,
            [&] {
                while (k < out.size() && sorting::ReturnItem(out[k].data())) ++k;
            });
        auto t1 = std::chrono::steady_clock::now();
        if (rc != 0 || k != records.size()) {
            std::fprintf(stderr, "SortItems failed: %d\n", rc);
            return 1;
        }
        std::vector<Record> copy = records;
        std::sort(copy.begin(), copy.end(),
                  [](const Record& a, const Record& b) { return LessName(a.data(), b.data()); });
        auto t2 = std::chrono::steady_clock::now();
        best[0] = std::min(best[0], Seconds(t1 - t0));
        best[1] = std::min(best[1], Seconds(t2 - t1));
    }
    std::printf("SortItems 65535 x %zu bytes: %.2f ms (in, sort, out)\n", kRecord, best[0] * 1e3);
    std::printf("std::sort 65535 x %zu bytes: %.2f ms (copy, sort)\n", kRecord, best[1] * 1e3);
    std::printf("ratio SortItems / std::sort: %.2f (target <= 3)\n", best[0] / best[1]);
    return 0;
}
