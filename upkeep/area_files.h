// The files of an area: the one rule of whether the file an entry names is there.
//
// A file of an area is present when it opens as a plain file with the access the area allows:
// for reading and writing (so a read-only file counts as missing, as on DOS), or, in a
// read-only area and for the commands that only read, for reading, never through a link.
#pragma once

#include <string_view>

#include "platform/dos.h"

namespace upkeep {

// Opens the file of an area at path (1-byte records) with access kReadWrite or kRead as above.
// 0 or the DOS error code.
[[nodiscard]] int OpenAreaFile(dos::File& f, std::string_view path, dos::Access access);
// True when it opens so; it is closed again.
bool AreaFilePresent(std::string_view path, dos::Access access);

} // namespace upkeep
