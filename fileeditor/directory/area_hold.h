// The file editor's hold on the area it shows.
//
// The file list screen and its operations address entries by record number, so nothing may
// sort or pack the area's DIR.QLM under them: while an area is shown, the editor holds a shared
// flock on the area's directory, and qlmtool's pack, sort, upper and import take an exclusive
// one without waiting (they refuse to run while the editor shows the area).
#pragma once

#include <string>

namespace fe::dir {

// Takes the hold on areaPath's directory, letting go of any earlier one. While qlmtool works on
// the area it waits, as for DIR.QLM's own lock (kDirectoryLockWait seconds); false when the area
// stayed busy. A directory that does not exist needs no hold (true): opening its DIR.QLM fails.
[[nodiscard]] bool HoldArea(const std::string& areaPath);
void ReleaseArea();

} // namespace fe::dir
