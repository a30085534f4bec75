// The shared steps of qlmtool's upkeep commands (pack, sort, upper, import) on one area.
#pragma once

#include <string>
#include <string_view>

#include "datafiles/directory_file.h"
#include "platform/dos_area.h"
#include "platform/dos_work_files.h"
#include "qlmtool/area_arg.h"
#include "qlmtool/host_files.h" // Shown, Fail

namespace tool {

// One area taken for upkeep: an exclusive flock on its directory, so that no file editor shows
// it meanwhile, and its DIR.QLM open as the editor opens it.
struct UpkeepArea {
    AreaArgument area;
    std::string dirFile; // the area's DIR.QLM, a DOS path, for messages
    dos::DirLock lock;
    datafiles::DirectoryFile dir;
    dos::ArrivalClearing leftArrivals; // read while the work runs, removed at its end
};

// Resolves AREA, takes the directory's lock without waiting, finishes a rebuild cut short as
// the editor does, and opens DIR.QLM. 0, or the exit code after one line on standard error:
// nothing has been changed then.
int BeginUpkeep(const std::string& areaArgument, UpkeepArea& u);
// Removes the work files that transfers into the area left when a kill stopped them, closes
// DIR.QLM and lets go of the directory's lock.
void EndUpkeep(UpkeepArea& u);

// A failed step of the upkeep on DIR.QLM, DIR.TMP or DIR.BAK ends the program with the runtime
// error, as in the editor.
void Check(const dos::Failure& failure);

// The failure of a DIR.QLM whose lock another process held for the whole wait.
int InUse(const UpkeepArea& u);

} // namespace tool
