// The tests' count of the name look-ups' work (platform/dos_names.h).
#pragma once

#include <cstdint>

namespace dos {

// The whole-directory reads that name look-ups have made so far.
uint64_t DirectoryPasses();

} // namespace dos
