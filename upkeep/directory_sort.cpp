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

// The name of a raw record as a key: its folded bytes, the first highest, zero past its
// length, and the length last. Keys compare as names do, a prefix first: the bytes past
// the shorter name's end are zero in it and no less in the longer one, and where they are all
// zero the length tells.
sorting::SortKey NameKey(const uint8_t* r) {
    static_assert(rec::kFileNameCap == 12);
    const int length = r[0] > rec::kFileNameCap ? rec::kFileNameCap : r[0];
    uint8_t folded[rec::kFileNameCap] = {};
    for (int k = 0; k < length; ++k) folded[k] = Fold(r[1 + k]);
    sorting::SortKey key;
    for (int k = 0; k < 8; ++k) key.high = key.high << 8 | folded[k];
    for (int k = 8; k < 12; ++k) key.low = key.low << 8 | folded[k];
    key.low = key.low << 8 | uint64_t(length);
    return key;
}

} // namespace

bool NameLess(const uint8_t* a, const uint8_t* b) {
    const sorting::SortKey ka = NameKey(a), kb = NameKey(b);
    return ka.high < kb.high || (ka.high == kb.high && ka.low < kb.low);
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
        sorting::SortItems(limit == 0 ? 1 : limit, rec::kFileRecordSize, feed, NameKey, drain);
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
