// The decoders of fileeditor/arc held against the reference decoder: every member header, and
// every member's bytes, CRC, result and run-length byte as the program decodes a member (held
// to the length its header states), each checked no further than that length and a cap, so
// that a small input cannot make the check read gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/arc/reference_decoder.h"

namespace arcref {

inline constexpr uint64_t kCheckedBytes = 1 << 18;

struct Verdict {
    std::string difference; // empty: none found
    int members = 0;        // members compared
};

// The whole archive: the header walks, then each member decoded by both.
Verdict CheckArchive(std::string_view archive, uint64_t cap = kCheckedBytes);
// One member's data without a header, decoded by both as a member that states the length the
// reference decodes it to, one byte less and one more, and half of it.
Verdict CheckData(int method, std::string_view data, uint64_t cap = kCheckedBytes);
// An input of the decoder fuzz target: an archive when it starts with the marker 26, else one
// member's data after a byte that chooses the method (1 to 9).
Verdict CheckInput(std::string_view input);

} // namespace arcref
