// import --skip-copies: the new files of an import whose contents another area already holds,
// by the rule of dupfiles (qlmtool/same_contents.h).
#pragma once

#include <string>

#include "upkeep/import_files.h"

namespace tool {

// Leaves out of the plan for areaPath each file whose bytes a file of another area holds (the
// first such area of the list and its first such entry), with its line on standard output,
// "NAME: the same as AREA-NAME\ENTRY, not added". Areas on areaPath's directory do not count,
// nor do empty files. An area or a file that could not be read sets uncompared, after its line
// on standard error. 0, or 1 after its line when FILEAREA.QLM cannot be read (the plan is then
// as it was).
int LeaveOutCopies(upkeep::ImportPlan& plan, const std::string& areaPath, bool& uncompared);

} // namespace tool
