// qlmtool pack: F10's compaction of a directory, run only when it would drop something, on an
// open directory's handle and without a screen.
//
// Which entries a pack drops is one rule, Drops (today: the marked entries); the compaction
// keeps what it does not drop, and the report line counts what it dropped.
#pragma once

#include <string>

#include "datafiles/directory_file.h"
#include "platform/dos_failure.h"

namespace upkeep {

// True when a pack drops the entry of this raw record.
bool Drops(const uint8_t* record);

enum class PackOutcome {
    kPacked,  // entries dropped through DIR.TMP, the old directory kept as DIR.BAK
    kNothing, // nothing to drop: nothing written, DIR.BAK left as it was
    kInUse,   // another process held DIR.QLM's lock for the whole wait; nothing changed
};
struct PackResult {
    PackOutcome outcome = PackOutcome::kNothing;
    int dropped = 0;      // the entries found to drop (and, when packed, dropped)
    int kept = 0;         // the entries DIR.QLM holds afterwards, those the host added included
    dos::Failure failure; // the step that failed; DIR.QLM names a whole directory still
};
// Compacts the open directory d when Drops finds an entry in it.
[[nodiscard]] PackResult PackDirectory(datafiles::DirectoryFile& d);
// The text after "DIR.QLM" of a pack's line: ": nothing marked; not changed", or ": N entries
// marked and dropped, M kept (the old directory is DIR.BAK)".
std::string PackedText(const PackResult& r);

} // namespace upkeep
