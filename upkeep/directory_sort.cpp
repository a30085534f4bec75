#include "fileeditor/directory/directory_sort.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/entry_names.h"
#include "fileeditor/directory/directory_file.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "screen/frames.h"
#include "sorting/sort_items.h"

namespace fe::dir {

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

SortResult SortByName(const std::string& areaPath) {
    DirectoryRebuild r;
    if (!BeginRebuild(r, areaPath)) return SortResult::kInUse;
    int count = static_cast<int>(r.startEntries > INT32_MAX ? INT32_MAX : r.startEntries);
    uint16_t limit = count > 65535 ? 65535 : static_cast<uint16_t>(count);
    // The input reads the open directory from entry 1 to its end. DIR.QLM stays open, and
    // locked, until the sorted directory has replaced it.
    auto feed = [&]() {
        constexpr int kBlock = 512;
        std::vector<uint8_t> raw(kBlock * rec::kFileRecordSize);
        for (int n = 1; n <= count; n += kBlock) {
            int chunk = count - n + 1 < kBlock ? count - n + 1 : kBlock;
            ReadRawEntries(n, chunk, raw.data());
            for (int i = 0; i < chunk; ++i) {
                if (!sorting::ReleaseItem(raw.data() + i * rec::kFileRecordSize)) return;
            }
        }
    };
    auto drain = [&]() {
        constexpr uint32_t kBlock = 512;
        std::vector<uint8_t> block(kBlock * rec::kFileRecordSize);
        uint32_t held = 0;
        while (sorting::ReturnItem(block.data() + held * rec::kFileRecordSize)) {
            if (++held == kBlock) {
                RebuildWrite(r, block.data(), held);
                held = 0;
            }
        }
        RebuildWrite(r, block.data(), held);
    };
    uint8_t result =
        sorting::SortItems(limit == 0 ? 1 : limit, rec::kFileRecordSize, feed, NameLess, drain);
    if (result == 0) {
        RotateDirectory(r);
        return SortResult::kSorted;
    }
    // The directory stays the open one, as it was.
    AbandonRebuild(r);
    return result == 1 ? SortResult::kNoMemory : SortResult::kTooMany;
}

bool SortDirectory(const std::string& areaPath) {
    switch (SortByName(areaPath)) {
    case SortResult::kInUse:
        return false;
    case SortResult::kNoMemory:
        scr::FileErrorBox("Not Enough Memory");
        break;
    case SortResult::kTooMany:
        scr::FileErrorBox("Too Many Elements");
        break;
    case SortResult::kSorted:
        break;
    }
    return true;
}

UpperCaseResult UpperCaseNames() {
    int count = EntryCount();
    UpperCaseResult r;
    for (int n = 1; n <= count; ++n) {
        ReadEntry(n);
        std::string upper = scr::UpperCase(CurrentEntry().FileName);
        if (upper != CurrentEntry().FileName) {
            if (datafiles::ReadsAsMark(upper)) {
                ++r.kept;
            } else {
                ++r.changed;
                CurrentEntry().FileName = upper;
            }
        }
        WriteEntry(n);
    }
    return r;
}

std::string KeptInLowerCaseNotice(int kept) {
    return std::to_string(kept) +
           " names kept in lower case: in capitals they would read as a mark";
}

} // namespace fe::dir
