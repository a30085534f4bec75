// Directory search with attribute masks, as DOS does it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"

namespace dos {

// Directory search. Attributes: read-only 01h, hidden 02h, system 04h, volume 08h,
// directory 10h, archive 20h; any file 3Fh. Files are found whatever the mask; directories only
// with 10h in the mask. Names are reported upper-cased; names that are not valid 8.3 names are
// not seen. "." and ".." are not reported. Found entries come in name order.
enum Attr : uint8_t {
    kReadOnly = 0x01,
    kHidden = 0x02,
    kSystem = 0x04,
    kVolume = 0x08,
    kDirectory = 0x10,
    kArchive = 0x20,
    kAnyFile = 0x3F
};
struct SearchRec {
    std::string name; // 8.3 name, upper case
    uint8_t attr = 0;
    uint32_t time = 0; // packed date and time
    int64_t size = 0;
    // search state
    std::string dir;     // Linux directory searched
    std::string pattern; // upper-cased 8.3 pattern with * and ?
    uint8_t mask = 0;
    size_t next = 0;
    std::string entries;        // remaining names, '\n' separated (kept simple and copyable)
    std::shared_ptr<void> open; // the directory searched (a DIR), open while the search lives
};
// 18 (kNoMoreFiles) when nothing (more) matches, 3 when the directory does not exist.
[[nodiscard]] Error FindFirst(std::string_view mask, uint8_t attr, SearchRec& rec);
// The same, for a pattern with wildcards, also giving the directory's names that no search
// reports (no valid 8.3 names), as spelt, from the same read of it: for a caller that would
// otherwise read the directory again for them (LeftArrivalsAmong). Left empty when the
// directory cannot be read.
[[nodiscard]] Error FindFirst(std::string_view mask, uint8_t attr, SearchRec& rec,
                              std::vector<std::string>& unseen);
[[nodiscard]] Error FindNext(SearchRec& rec);

} // namespace dos
