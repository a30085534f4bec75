// For tests only: the reader's library loaded anew, as on first use, from another soname, so
// that a test sees the answers where the library or one of its functions is missing.
#pragma once

namespace arc {

// Null loads the library the build found again.
void LoadForeignArchiveLibrary(const char* soname);

} // namespace arc
