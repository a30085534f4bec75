#include "fileeditor/directory/directory_upkeep.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileeditor/directory/directory_file.h"
#include "fileeditor/directory/directory_sort.h"
#include "texts/format.h"

namespace fe::dir {

namespace {

constexpr int kBlock = 2048; // entries read at a time

// Calls visit(record, index) for the raw bytes of every entry, a block at a time.
template <typename F> void EachRawEntry(F visit) {
    const int count = EntryCount();
    std::vector<uint8_t> raw(size_t(kBlock) * rec::kFileRecordSize);
    for (int first = 1; first <= count; first += kBlock) {
        int chunk = count - first + 1 < kBlock ? count - first + 1 : kBlock;
        ReadRawEntries(first, chunk, raw.data());
        for (int i = 0; i < chunk; ++i)
            if (!visit(raw.data() + size_t(i) * rec::kFileRecordSize, first + i)) return;
    }
}

} // namespace

int MarkedEntries() {
    int marked = 0;
    EachRawEntry([&](const uint8_t* r, int) {
        std::string_view name(reinterpret_cast<const char*>(r + 1),
                              r[0] > rec::kFileNameCap ? rec::kFileNameCap : r[0]);
        if (name == rec::kDeletedMarker || name == rec::kMovedMarker) ++marked;
        return true;
    });
    return marked;
}

bool InNameOrder() {
    std::vector<uint8_t> previous(rec::kFileRecordSize);
    bool ordered = true;
    EachRawEntry([&](const uint8_t* r, int n) {
        if (n > 1 && NameLess(r, previous.data())) {
            ordered = false;
            return false;
        }
        previous.assign(r, r + rec::kFileRecordSize);
        return true;
    });
    return ordered;
}

PackResult PackDirectory(const std::string& areaPath) {
    PackResult r;
    r.marked = MarkedEntries();
    if (r.marked == 0) return r;
    r.outcome = CompactDirectory(areaPath) ? PackOutcome::kPacked : PackOutcome::kInUse;
    return r;
}

rec::FileRecord NewEntryRecord(std::string_view name, std::string_view description) {
    rec::FileRecord record;
    record.FileName = std::string(name.substr(0, rec::kFileNameCap));
    record.Description = std::string(description.substr(0, rec::kDescriptionCap));
    record.Private = 0;
    record.Uploader = "SYSOP";
    record.DateAdded = texts::CurrentDateNumber();
    record.TimeAdded = texts::CurrentTimeNumber();
    record.DownloadCount = 0;
    record.Cost = 1;
    return record;
}

std::string ReadsAsMarkNotice(std::string_view name) {
    return std::string(name) + " would read as a mark: not added.";
}

} // namespace fe::dir
