#include "fileeditor/directory/directory_sort.h"

#include <array>
#include <vector>

#include "fileeditor/directory/directory_file.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "screen/frames.h"
#include "screen/sort_items.h"

namespace fe::dir {

namespace {

uint8_t Fold(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

} // namespace

bool NameLess(const uint8_t* a, const uint8_t* b) {
    int la = a[0] > kFileNameCap ? kFileNameCap : a[0];
    int lb = b[0] > kFileNameCap ? kFileNameCap : b[0];
    for (int i = 0; i < la && i < lb; ++i) {
        uint8_t ca = Fold(a[1 + i]), cb = Fold(b[1 + i]);
        if (ca != cb) return ca < cb;
    }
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
        std::vector<uint8_t> raw(kBlock * kFileRecordSize);
        for (int n = 1; n <= count; n += kBlock) {
            int chunk = count - n + 1 < kBlock ? count - n + 1 : kBlock;
            ReadRawEntries(n, chunk, raw.data());
            for (int i = 0; i < chunk; ++i) {
                if (!scr::ReleaseItem(raw.data() + i * kFileRecordSize)) return;
            }
        }
    };
    auto drain = [&]() {
        constexpr uint32_t kBlock = 512;
        std::vector<uint8_t> block(kBlock * kFileRecordSize);
        uint32_t held = 0;
        while (scr::ReturnItem(block.data() + held * kFileRecordSize)) {
            if (++held == kBlock) {
                RebuildWrite(r, block.data(), held);
                held = 0;
            }
        }
        RebuildWrite(r, block.data(), held);
    };
    uint8_t result = scr::SortItems(limit == 0 ? 1 : limit, kFileRecordSize, feed, NameLess, drain);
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

int UpperCaseNames() {
    int count = EntryCount();
    int changed = 0;
    for (int n = 1; n <= count; ++n) {
        ReadEntry(n);
        std::string upper = scr::UpperCase(CurrentEntry().FileName);
        if (upper != CurrentEntry().FileName) ++changed;
        CurrentEntry().FileName = upper;
        WriteEntry(n);
    }
    return changed;
}

} // namespace fe::dir
