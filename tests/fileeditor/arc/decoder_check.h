// The decoders of fileeditor/arc held against the reference decoder: every member header, and
// every member's bytes, CRC, result and run-length byte, each member checked no further than
// its stated length and a cap, so that a small input cannot make the check read gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fileeditor/arc/reference_decoder.h"

namespace arcref {

// Departures from the reference that the program does not make yet. While a switch is on, a
// difference it explains is known: counted, not a finding. Each goes once the program makes
// the departure; QLM_FUZZ_STRICT=1 in the environment turns them all off.
struct KnownGaps {
    // The decoders neither stop a member whose output passes its stated length nor fail one
    // whose output ends short of it.
    bool lengthNotEnforced = true;
    // The squeeze decoder refuses a leaf below -257 ("invalid decode tree") where the
    // reference decodes the leaf's value modulo 256.
    bool lowLeafRefused = true;
    // Extraction writes an existing file in place: a hard link in the directory is written
    // through, and a member that fails removes the file of its name. Goes once extraction
    // writes each member to a work file and renames it into place.
    bool extractionInPlace = true;
};
const KnownGaps& Known();

inline constexpr uint64_t kCheckedBytes = 1 << 18;

struct Verdict {
    std::string difference; // empty: none found
    int members = 0;        // members compared
    int known = 0;          // differences the known gaps explain
};

// The whole archive: the header walks, then each member decoded by both.
Verdict CheckArchive(std::string_view archive, uint64_t cap = kCheckedBytes);
// One member's data without a header (nothing states its length).
Verdict CheckData(int method, std::string_view data, uint64_t cap = kCheckedBytes);
// An input of the decoder fuzz target: an archive when it starts with the marker 26, else one
// member's data after a byte that chooses the method (1 to 9).
Verdict CheckInput(std::string_view input);

} // namespace arcref
