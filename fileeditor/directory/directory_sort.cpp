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

void Check(int code, std::string_view place) {
    if (code != dos::kOk) platform::RuntimeError(code, place);
}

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

void SortDirectory(const std::string& areaPath) {
    int count = EntryCount();
    uint16_t limit = count > 65535 ? 65535 : static_cast<uint16_t>(count);
    bool closed = false;
    // The input reads the open directory from entry 1 to its end.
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
        CloseDirectory();
        closed = true;
    };
    auto drain = [&]() {
        dos::File work;
        Check(dos::Create(work, InArea(areaPath, "DIR.TMP"), kFileRecordSize), "SortDirectory");
        constexpr uint32_t kBlock = 512;
        std::vector<uint8_t> block(kBlock * kFileRecordSize);
        uint32_t held = 0;
        while (scr::ReturnItem(block.data() + held * kFileRecordSize)) {
            if (++held == kBlock) {
                Check(dos::Write(work, block.data(), held), "SortDirectory");
                held = 0;
            }
        }
        if (held > 0) Check(dos::Write(work, block.data(), held), "SortDirectory");
        // On disk before it replaces the old directory.
        Check(dos::Sync(work), "SortDirectory");
        Check(dos::Close(work), "SortDirectory");
    };
    uint8_t result = scr::SortItems(limit == 0 ? 1 : limit, kFileRecordSize, feed, NameLess, drain);
    if (result == 0) {
        RotateDirectory(areaPath);
        return;
    }
    // The directory stays the open one, whatever stage the sort gave up at.
    if (closed) Check(OpenDirectory(areaPath), "SortDirectory");
    scr::FileErrorBox(result == 1 ? "Not Enough Memory" : "Too Many Elements");
}

void UpperCaseNames() {
    int count = EntryCount();
    for (int n = 1; n <= count; ++n) {
        ReadEntry(n);
        CurrentEntry().FileName = scr::UpperCase(CurrentEntry().FileName);
        WriteEntry(n);
    }
}

} // namespace fe::dir
