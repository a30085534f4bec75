// The archive menu of the file list screen (F9): list an ARC archive of the area, extract all
// or one member, make a new archive from chosen members, read a text member.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/directory_file.h"
#include "records/arc_header.h"

namespace fe::arc {

// What the archive menu and the file list answer, in their 3-second error box, to a key that
// would write into a read-only area.
constexpr char kReadOnlyAreaNotice[] = "This area is read-only";

// The F9 entry: asks for the archive (entry number or name) and runs the viewer on it. Returns
// when the operator leaves the viewer or the archive cannot be used. An entry number names the
// entry of directory, the area's open DIR.QLM (none when it is not open). A directory open
// read-only is a read-only area's: EXTRACT, GET-ONE and MAKE answer kReadOnlyAreaNotice, and
// READ decodes the member into a work file of its own in the home. The caller saves and
// restores the screen.
void OpenArchiveMenu(const std::string& areaDirectory, datafiles::DirectoryFile& directory);

// The list and menu loop over the member table; readOnly as above.
void ArchiveViewer(int count, const std::string& areaDirectory, bool readOnly);

// The menu's operations on the archive path and extract directory set by OpenArchiveMenu.
void ExtractAll();
// Extracts every member whose name equals the name; false (after the box) when none does.
bool ExtractByName(std::string_view name);
// Copies the chosen members (numbers in archive order, ended by 0) unchanged into a new archive
// in the extract directory.
void MakeArchive(std::string_view newName, std::string_view archivePath,
                 const std::vector<uint8_t>& selection);

// The name MAKE gives the new archive: "qlm-" + up to four name characters + ".arc".
std::string MakeArchiveName(std::string_view archivePath);
// The archive path for a typed name (upper-cased and trimmed here); empty after the extension
// box when the name has an extension other than ARC.
std::string ArchivePathFor(std::string_view areaDirectory, std::string_view typed);
// One line of the member list.
std::string MemberLine(int number, const rec::ArcHeader& header, int method);

} // namespace fe::arc
