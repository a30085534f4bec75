#include "upkeep/directory_sort.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/entry_names.h"
#include "records/file_record.h"
#include "records/text.h"
#include "sorting/sort_items.h"
#include "upkeep/entries.h"

namespace upkeep {

namespace {

uint8_t Fold(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

// The first byte, of the first n (at most 8) of two words read from names, whose folded values
// differ: -1 or 1 as a's is smaller or larger, 0 when none. The raw bytes are compared eight at a
// time; only a byte that differs is folded, and letters that differ only in case go on.
int FirstDifference(uint64_t a, uint64_t b, int n) {
    uint64_t diff = a ^ b;
    if (n < 8) diff &= (uint64_t(1) << (8 * n)) - 1; // byte 0 lowest, as read from memory
    while (diff != 0) {
        const int shift = __builtin_ctzll(diff) & ~7;
        const uint8_t ca = Fold(uint8_t(a >> shift)), cb = Fold(uint8_t(b >> shift));
        if (ca != cb) return ca < cb ? -1 : 1;
        diff &= ~(uint64_t(0xFF) << shift);
    }
    return 0;
}

uint64_t Load(const uint8_t* p, size_t bytes) {
    uint64_t x = 0;
    std::memcpy(&x, p, bytes);
    return x;
}

} // namespace

bool NameLess(const uint8_t* a, const uint8_t* b) {
    const int la = a[0] > rec::kFileNameCap ? rec::kFileNameCap : a[0];
    const int lb = b[0] > rec::kFileNameCap ? rec::kFileNameCap : b[0];
    const int n = la < lb ? la : lb;
    // A record holds all twelve name bytes, whatever the length says: 8 and then 4 are read.
    static_assert(rec::kFileNameCap == 12);
    if (int d = FirstDifference(Load(a + 1, 8), Load(b + 1, 8), n)) return d < 0;
    if (n > 8)
        if (int d = FirstDifference(Load(a + 9, 4), Load(b + 9, 4), n - 8)) return d < 0;
    return la < lb;
}

Sorted SortByName(datafiles::DirectoryFile& d) {
    Sorted sorted;
    bool readFailed = false; // a failed write has removed DIR.TMP already; a failed read has not
    datafiles::DirectoryRebuild r;
    const datafiles::Locked locked = datafiles::BeginRebuild(d, r);
    if (!locked.ok()) return {locked.inUse ? SortResult::kInUse : SortResult::kSorted, locked.failure};
    int count = static_cast<int>(r.startEntries > INT32_MAX ? INT32_MAX : r.startEntries);
    uint16_t limit = count > 65535 ? 65535 : static_cast<uint16_t>(count);
    // The input reads the open directory from entry 1 to its end. DIR.QLM stays open, and
    // locked, until the sorted directory has replaced it. A failed step stops the reading and
    // the writing; the rebuild is abandoned then.
    auto feed = [&]() {
        constexpr int kBlock = 512;
        std::vector<uint8_t> raw(kBlock * rec::kFileRecordSize);
        for (int n = 1; n <= count; n += kBlock) {
            int chunk = count - n + 1 < kBlock ? count - n + 1 : kBlock;
            sorted.failure = datafiles::ReadRawEntries(d, n, uint32_t(chunk), raw.data());
            if ((readFailed = bool(sorted.failure))) return;
            for (int i = 0; i < chunk; ++i) {
                if (!sorting::ReleaseItem(raw.data() + i * rec::kFileRecordSize)) return;
            }
        }
    };
    auto drain = [&]() {
        if (sorted.failure) return;
        constexpr uint32_t kBlock = 512;
        std::vector<uint8_t> block(kBlock * rec::kFileRecordSize);
        uint32_t held = 0;
        while (sorting::ReturnItem(block.data() + held * rec::kFileRecordSize)) {
            if (++held == kBlock) {
                sorted.failure = datafiles::RebuildWrite(d, r, block.data(), held);
                if (sorted.failure) return;
                held = 0;
            }
        }
        sorted.failure = datafiles::RebuildWrite(d, r, block.data(), held);
    };
    uint8_t result =
        sorting::SortItems(limit == 0 ? 1 : limit, rec::kFileRecordSize, feed, NameLess, drain);
    if (sorted.failure) {
        if (readFailed) datafiles::AbandonRebuild(d, r);
        return sorted;
    }
    if (result == 0) {
        sorted.failure = datafiles::RotateDirectory(d, r);
        return sorted;
    }
    // The directory stays the open one, as it was.
    datafiles::AbandonRebuild(d, r);
    sorted.result = result == 1 ? SortResult::kNoMemory : SortResult::kTooMany;
    return sorted;
}

dos::Failure InNameOrder(datafiles::DirectoryFile& d, bool& ordered) {
    std::vector<uint8_t> previous(rec::kFileRecordSize);
    ordered = true;
    return EachRawEntry(d, [&](const uint8_t* r, int64_t n) {
        if (n > 1 && NameLess(r, previous.data())) {
            ordered = false;
            return false;
        }
        previous.assign(r, r + rec::kFileRecordSize);
        return true;
    });
}

UpperCaseResult UpperCaseNames(datafiles::DirectoryFile& d) {
    UpperCaseResult r;
    int64_t count = 0;
    if ((r.failure = datafiles::CountEntries(d, count))) return r;
    rec::FileRecord entry;
    for (int64_t n = 1; n <= count; ++n) {
        if ((r.failure = datafiles::ReadEntry(d, n, entry))) return r;
        std::string upper = rec::UpperCase(entry.FileName);
        if (upper != entry.FileName) {
            if (datafiles::ReadsAsMark(upper)) {
                ++r.kept;
            } else {
                ++r.changed;
                entry.FileName = upper;
            }
        }
        if ((r.failure = datafiles::WriteEntry(d, n, entry))) return r;
    }
    return r;
}

std::string KeptInLowerCaseNotice(int kept) {
    return std::to_string(kept) +
           " names kept in lower case: in capitals they would read as a mark";
}

} // namespace upkeep
