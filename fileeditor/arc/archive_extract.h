// Extraction and MAKE over the archive layer, and the member names they refuse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arc/arc_member.h"
#include "records/arc_header.h"

namespace fe::arc {

// Where extracted and created files go (the area directory without its outer blanks).
void SetExtractDirectory(std::string_view directory);
const std::string& ExtractDirectory();

// Extracts the member whose header was just read (the archive positioned at its data) into
// the extract directory under outputName, or the member's own name when empty; a member whose
// decoding stops or fails its length leaves nothing, and a file of that name as it was. Leaves
// the archive at the member's end. The extractions and MAKE first remove the work files that
// one killed before it ended left in the extract directory.
void ExtractMember(const rec::ArcHeader& header, int method, std::string_view outputName = {});
void ExtractAllFrom(std::string_view archivePath);
// True when a member of that name was found.
bool ExtractByNameFrom(std::string_view archivePath, std::string_view name,
                       std::string_view outputName = {});
// Copies the chosen members into a new archive, which replaces a file of its name only once
// it is whole; a member the archive does not hold in full leaves no new archive.
void MakeArchiveFrom(std::string_view newName, std::string_view archivePath,
                     const std::vector<uint8_t>& selection);

} // namespace fe::arc
