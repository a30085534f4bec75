// The area picker: the two-column area list, the highlight bar, the information lines, help and
// the catalog prompt.
//
// With more than 24 areas the list keeps the geometry of 24 (12 rows) and scrolls by rows so
// that the highlighted area is always shown; arrows on the borders tell that more areas lie
// above or below.
#pragma once

#include <string>

namespace fe::shell {

// Draws the list of the loaded table from row 2 and takes the list image with its last list row
// (fileeditor/session/area_list_image.h).
void DrawAreaList();
// Runs the picker. Returns with either AreaMenuRequested() or the current area chosen.
void PickArea();

bool AreaMenuRequested();
void ClearAreaMenuRequest();

// The title lines and information lines under the list for the current area, with the free
// space of its drive computed anew.
void DrawInformationLines();
// The same with the free space as last computed (the opening screen's lines).
void DrawStartInformationLines();

// The command-line argument the picker tries once, on its first entry.
void SetCommandLineArgument(const std::string& argument);
// The area the argument names by the matching rules (exact path, path without its drive, the
// trailing directory names run together), or 0.
int MatchArea(const std::string& argument);

// Free space of a drive (0 = default) for the information lines.
void ComputeFreeSpace(int drive);

// Start-up's reset of the picker: the next entry is the first, which puts the bar on area 1; no
// command-line argument pending, no area-menu request.
void ResetPicker();

// Drive number of a drive letter: A..O (either case) give 1..15, anything else 0 (no drive).
int DriveNumber(char letter);

} // namespace fe::shell
