// What the directory's upkeep shares: the walk over every raw entry, the names the entries hold,
// and the entry F4 and an import add.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/directory_file.h"
#include "platform/dos_failure.h"
#include "records/file_record.h"

namespace upkeep {

// Calls visit(record, n) for the raw bytes of every entry of d, n from 1, a block at a time,
// until visit answers false. The read that failed, if one did.
template <typename F> dos::Failure EachRawEntry(datafiles::DirectoryFile& d, F visit) {
    constexpr int64_t kBlock = 2048; // entries read at a time
    int64_t count = 0;
    if (dos::Failure f = datafiles::CountEntries(d, count)) return f;
    std::vector<uint8_t> raw(size_t(std::min(count, kBlock)) * rec::kFileRecordSize);
    for (int64_t first = 1; first <= count; first += kBlock) {
        const auto chunk = static_cast<uint32_t>(std::min(count - first + 1, kBlock));
        if (dos::Failure f = datafiles::ReadRawEntries(d, first, chunk, raw.data())) return f;
        for (uint32_t i = 0; i < chunk; ++i)
            if (!visit(raw.data() + size_t(i) * rec::kFileRecordSize, first + i)) return {};
    }
    return {};
}

// The FileName of every entry of d upper-cased, in entry order, then DIR.TMP and DIR.BA$ (the
// backup's work name): the names the add picker never offers as new files.
[[nodiscard]] dos::Failure ListedNames(datafiles::DirectoryFile& d, std::vector<std::string>& names);

// The entry F4 appends for a file of the area: the name and description as given (cut to their
// fields), Private 0, Uploader "SYSOP", the date and time now, DownloadCount 0, Cost 1.
rec::FileRecord NewEntryRecord(std::string_view name, std::string_view description);
// Why F4 and an import refuse a file whose name upper-cased is DELETED or MOVED: "NAME would
// read as a mark: not added."
std::string ReadsAsMarkNotice(std::string_view name);

} // namespace upkeep
