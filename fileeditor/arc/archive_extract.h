// Extraction and MAKE over the archive layer, and the member names they refuse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileeditor/arc/arc_header.h"

namespace fe::arc {

// Where extracted and created files go (the area directory without its outer blanks).
void SetExtractDirectory(std::string_view directory);
const std::string& ExtractDirectory();

// A name that may be written into the extract directory: no path characters ("\", "/", ":"),
// no "..", no control characters, not empty, and not one of the area's own directory files.
bool SafeMemberName(std::string_view name);

// Extracts the member whose header was just read (the archive positioned at its data) into
// the extract directory under outputName, or the member's own name when empty. Leaves the
// archive at the member's end.
void ExtractMember(const ArcHeader& header, int method, std::string_view outputName = {});
void ExtractAllFrom(std::string_view archivePath);
// True when a member of that name was found.
bool ExtractByNameFrom(std::string_view archivePath, std::string_view name,
                       std::string_view outputName = {});
void MakeArchiveFrom(std::string_view newName, std::string_view archivePath,
                     const std::vector<uint8_t>& selection);

} // namespace fe::arc
