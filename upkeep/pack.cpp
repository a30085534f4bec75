/*
 * Walks the directory once to count the entries Drops picks, compacts it only when there are some,
 * and then counts what is left for the report line.
 */
#include "upkeep/pack.h"

#include <climits>
#include <cstdint>
#include <string>

#include "datafiles/entry_names.h"
#include "upkeep/entries.h"

namespace upkeep {

namespace {

std::string Entries(int n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

int Clamped(int64_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

} // namespace

bool Drops(const uint8_t* record) { return datafiles::IsMarkedEntry(record); }

PackResult PackDirectory(datafiles::DirectoryFile& d) {
    PackResult r;
    int64_t dropped = 0;
    r.failure = EachRawEntry(d, [&](const uint8_t* record, int64_t) {
        if (Drops(record)) ++dropped;
        return true;
    });
    r.dropped = Clamped(dropped);
    if (!r.failure && r.dropped > 0) {
        const datafiles::Locked locked =
            datafiles::CompactDirectory(d, [](const uint8_t* record) { return !Drops(record); });
        r.failure = locked.failure;
        // The outcome reads kPacked even when the compaction failed, so callers have to look at
        // failure before outcome.
        r.outcome = locked.inUse ? PackOutcome::kInUse : PackOutcome::kPacked;
    }
    int64_t kept = 0;
    // If the compaction leaves d closed there is nothing to count and kept stays 0. When the lock
    // was in use, the count is of the unchanged directory's entries.
    if (!r.failure && datafiles::IsOpen(d)) r.failure = datafiles::CountEntries(d, kept);
    r.kept = Clamped(kept);
    return r;
}

std::string PackedText(const PackResult& r) {
    if (r.outcome == PackOutcome::kNothing) return ": nothing marked; not changed";
    // Entries the host appended meanwhile are kept too, so the figures come from the files.
    return ": " + Entries(r.dropped) + " marked and dropped, " + std::to_string(r.kept) +
           " kept (the old directory is DIR.BAK)";
}

} // namespace upkeep
