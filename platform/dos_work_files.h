// Files written anew through a work file: rebuilt files, and the files arriving in a directory.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_files.h"

namespace dos {

// A file written anew through a work file beside it: the work file is created, written,
// flushed and then put in the file's place in one step, so that the file holds the old contents
// whole or the new ones whole at every instant. Any failure removes the work file and leaves the
// file as it was.
struct WorkFile {
    File file;
    std::string target;                  // the file being replaced
    std::string name;                    // the work file
    Error error = kOk;                   // the first failure
    int64_t written = 0, sentToDisk = 0; // bytes written, and those whose writing has started
    uint64_t device = 0, inode = 0;      // the work file created, so that only it is removed
};
// Creates the work file new (exclusively: nothing by its name is ever written through), holding a
// flock on it while it is open, the mark of a running program's work file. A work file of that
// name that no running program holds is one a killed run left: it is removed first. 5 when a
// running program holds it, when something other than a plain file or a read-only file has its
// name, and when the target is read-only (a new version could not be created over it either);
// nothing by that name is touched then.
[[nodiscard]] Error CreateWorkFile(WorkFile& w, std::string_view target, std::string_view workName,
                                   uint32_t recordSize);
// Writes count whole records; 101 when the disk takes fewer. After a failure it writes nothing
// and returns that failure again. The disk starts writing every megabyte as it is written, so
// that the flush of the commit has little left to wait for.
[[nodiscard]] Error WriteWork(WorkFile& w, const void* buffer, uint32_t count);
// Flushes the work file, keeps the target as backup when one is named, puts the work file in the
// target's place and closes it (its mark lasts until it is in place). 0, or the first failure
// (the work file is then gone, unless it is in place already and only the close failed).
[[nodiscard]] Error CommitWorkFile(WorkFile& w, std::string_view backup = {});
// Closes and removes the work file, while it is still the one this WorkFile created; the target
// stays as it was.
void DiscardWorkFile(WorkFile& w);

// A file arriving in a directory (a copy, a move across drives, an extracted member). It is
// written to a work file created new beside its final name (exclusively: nothing that is there
// is ever written through), flushed, and put under the final name in one step only when whole,
// so that the final name holds the old file or the whole new one at every instant. The work
// file's name, ".QLM-ARRIVING.<final name>.<n>", is no 8.3 name and longer than any entry's name:
// no directory search reports it, and no DOS name or entry reaches it. A file the arrival
// replaces may be kept, as ".QLM-REPLACED.<final name>.<n>", until the caller is done. The
// program holds a flock on each of them while it runs, so a work file that nobody holds is one
// a killed program left (LeftArrivals).
//   BeginArrival creates the work file; WriteWork(a.work, ...) writes it (1-byte records);
//   KeepReplaced keeps the file of the final name, if any, under its second name (a link, or a
//   copy where the disk has none) for UndoArrival;
//   LandArrival flushes the work file and puts it under the final name;
//   UndoArrival, after LandArrival, puts the kept file back (or removes the final name when
//   none was kept);
//   EndArrival lets go: a work file not landed and a kept file are removed.
struct Arrival {
    WorkFile work;         // work.target: the final DOS name; work.file: the open work file
    std::string dir;       // the Linux directory of the final name
    std::string finalName; // the final name's entry there (an existing spelling is kept)
    std::string workName;  // the work file's entry there
    std::string keptName;  // the kept file's entry there, while one is kept
    File kept;             // holds the kept file's flock
    bool landed = false;
};
// 3 for a missing directory; 5 when something other than a plain file, or a read-only file,
// has the final name: a new version could not be put over it.
[[nodiscard]] Error BeginArrival(Arrival& a, std::string_view target);
[[nodiscard]] Error KeepReplaced(Arrival& a);
// Over an existing file of the final name only when replace; otherwise 5 when one is there.
// A failure removes the work file, the final name untouched.
[[nodiscard]] Error LandArrival(Arrival& a, bool replace);
[[nodiscard]] Error UndoArrival(Arrival& a);
void EndArrival(Arrival& a);
// A second open, for reading, of an arrival's work file that was not landed: a copy that is read
// and then let go with EndArrival instead (READ's), so that it never has a name a DOS program
// sees and a kill leaves only a work file. 2 when there is none.
[[nodiscard]] Error OpenArrivalWork(const Arrival& a, File& f);
// The entries of a directory's arrivals that no running program holds (a kill left them), in
// name order; RemoveLeftArrivals removes them.
std::vector<std::string> LeftArrivals(std::string_view directory);
// The same, of the entries named (the directory's own names, as a search read them: FindFirst's
// unseen names), without a read of the directory of its own.
std::vector<std::string> LeftArrivalsAmong(std::string_view directory,
                                           const std::vector<std::string>& names);
void RemoveLeftArrivals(std::string_view directory);
// RemoveLeftArrivals in two steps, for a caller with work of its own meanwhile: reading every
// name of an area of many thousand files costs as much as rebuilding its DIR.QLM, so
// BeginClearingArrivals has them read on a thread that only reads, and FinishClearingArrivals
// waits for it and removes, on the caller's thread, the work files no running program holds.
struct ArrivalClearing {
    std::string native; // the Linux directory; empty when there is nothing to clear
    std::future<std::vector<std::string>> reading; // its arrivals' entries
};
void BeginClearingArrivals(ArrivalClearing& c, std::string_view directory);
void FinishClearingArrivals(ArrivalClearing& c);

} // namespace dos
