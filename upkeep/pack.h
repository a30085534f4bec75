// The file work of the whole-directory keys of the file list screen, without its screens, for
// the screen and for qlmtool alike: what F10 drops, whether F7 would change the order, and the
// entry F4 makes. Each works on the open directory (OpenDirectory).
#pragma once

#include <string>
#include <string_view>

#include "records/file_record.h"

namespace fe::dir {

// Entries marked "DELETED" or "MOVED", the ones compaction drops.
int MarkedEntries();

// True when no entry sorts before the one above it (the order SortByName makes).
bool InNameOrder();

enum class PackOutcome {
    kPacked,  // marked entries dropped through DIR.TMP, the old directory kept as DIR.BAK
    kNothing, // nothing marked: nothing written, DIR.BAK left as it was
    kInUse,   // another process held DIR.QLM's lock for the whole wait; nothing changed
};
struct PackResult {
    PackOutcome outcome = PackOutcome::kNothing;
    int marked = 0; // the marked entries found (and, when packed, dropped)
};
// F10's compaction of areaPath's open directory, but only when something is marked.
[[nodiscard]] PackResult PackDirectory(const std::string& areaPath);

// The entry F4 appends for a file of the area: the name and description as given (cut to their
// fields), Private 0, Uploader "SYSOP", the date and time now, DownloadCount 0, Cost 1.
rec::FileRecord NewEntryRecord(std::string_view name, std::string_view description);
// Why F4 and an import refuse a file whose name upper-cased is DELETED or MOVED: "NAME would
// read as a mark: not added."
std::string ReadsAsMarkNotice(std::string_view name);

} // namespace fe::dir
