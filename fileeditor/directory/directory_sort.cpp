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
        sorting::SortItems(limit == 0 ? 1 : limit, rec::kFileRecordSize, feed, NameKey, drain);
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
