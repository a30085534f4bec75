// The download catalog Catalog.new: every entry of every area below a lock-out level.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/area_list_file.h"
#include "platform/dos.h"

namespace catalog {

// Writes Catalog.new (CRLF lines) in the working directory for the areas whose AccessLevel is
// below lockOut, from the open area list (it stays open), through the work file CATALOG.$$$ that
// replaces it once whole. An empty area list writes nothing and leaves an older catalog alone.
// Answers 0, or the DOS code of a write that failed (a full disk): the older catalog is then
// kept whole and the work file is gone. A list or directory file that cannot be read ends the
// program with the runtime error naming it. onArea, when given, is told each area number before
// the area is read (qlmtool's progress).
[[nodiscard]] dos::Error BuildCatalog(datafiles::AreaList& list, int lockOut,
                                      void (*onArea)(int64_t area, int64_t areas) = nullptr);
// The same on FILEAREA.QLM opened here (a list that cannot be opened ends the program with the
// runtime error) and closed again.
[[nodiscard]] dos::Error BuildCatalog(int lockOut,
                                      void (*onArea)(int64_t area, int64_t areas) = nullptr);

// The 18-character name field of an entry line: "<< ", the padded name, " >>", upper case.
std::string CatalogNameField(std::string_view fileName);

} // namespace catalog
