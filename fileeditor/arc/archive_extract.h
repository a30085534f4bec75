// Extraction and MAKE of the archive menu: the screen-free extraction (arc/arc_extract.h) with
// the boxes that tell the operator of each member, and the member names MAKE refuses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arc/arc_extract.h"

namespace fe::arc {

// Where extracted and created files go (the area directory without its outer blanks).
void SetExtractDirectory(std::string_view directory);
const std::string& ExtractDirectory();

// Extracts the chosen members of the archive into the extract directory, telling the
// operator of each one that did not land as it should; true when a member was chosen. A member
// whose decoding stops or fails its length leaves nothing, and a file of that name as it was.
// The extractions and MAKE first remove the work files that one killed before it ended left in
// the extract directory.
bool ExtractFrom(std::string_view archivePath, const ::arc::MemberChoice& choice);
void ExtractAllFrom(std::string_view archivePath);
// True when a member of that name was found; "NAME not found!" when none was.
bool ExtractByNameFrom(std::string_view archivePath, std::string_view name);
// Copies the chosen members into a new archive, which replaces a file of its name only once
// it is whole; a member the archive does not hold in full leaves no new archive.
void MakeArchiveFrom(std::string_view newName, std::string_view archivePath,
                     const std::vector<uint8_t>& selection);

} // namespace fe::arc
