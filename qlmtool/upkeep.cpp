// qlmtool pack, sort and upper: F10's compaction, F7's sort and C's name case of the file list,
// run on the upkeep code the editor uses (upkeep/), so DIR.QLM, DIR.TMP and DIR.BAK get the
// editor's bytes. Unlike the keys, pack and sort leave a directory they would not change as it is, so a
// nightly run keeps the last DIR.BAK that holds something else. AREA all does every area of the
// list in turn, for the nightly run.
#include "qlmtool/upkeep.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/directory_file.h"
#include "platform/dos_failure.h"
#include "platform/process.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"
#include "upkeep/directory_sort.h"
#include "upkeep/pack.h"

namespace tool {

namespace {

// "area N: " while every area is done in turn, so that the lines tell the areas apart.
std::string linePrefix;

// A line of the area's outcome on standard output.
void Said(const UpkeepArea& u, const std::string& what) {
    std::printf("%s%s%s\n", linePrefix.c_str(), Shown(u.dirFile).c_str(), what.c_str());
}

int Failed(int code, const std::string& message) { return Fail(code, linePrefix + message); }

// Takes the area resolved in u: its lock, a rebuild cut short finished, DIR.QLM opened.
int TakeArea(UpkeepArea& u) {
    const std::string& path = u.area.path;
    u.dirFile = datafiles::InArea(path, "DIR.QLM");
    int rc = dos::LockDirectory(u.lock, path, dos::DirLockMode::kExclusive);
    if (rc == dos::kPathNotFound) return Failed(1, path + ": no such directory");
    if (rc != dos::kOk)
        return Failed(1,
                      path + ": the area is open in qlmfe or in another qlmtool; nothing changed");
    const datafiles::DirectoryRestore restore = datafiles::RestoreDirectory(path);
    if (restore.failure) {
        EndUpkeep(u);
        return Failed(1, u.dirFile + ": cannot be restored from DIR.TMP (DOS error " +
                             dos::CodeText(restore.failure.code) + ")");
    }
    if (restore.restored) Said(u, " restored from DIR.TMP");
    rc = datafiles::OpenDirectory(u.dir, path).code;
    // What a transfer into the area left when it was stopped short never became a file of it.
    // The area's names are read while the work runs: for an area of many thousand files that
    // read costs as much as the rebuild.
    if (rc == dos::kOk) dos::BeginClearingArrivals(u.leftArrivals, path);
    if (rc != dos::kOk) {
        EndUpkeep(u);
        return Failed(1, u.dirFile + ": cannot be opened (DOS error " + dos::CodeText(rc) + ")");
    }
    return 0;
}

} // namespace

int BeginUpkeep(const std::string& areaArgument, UpkeepArea& u) {
    if (int code = ResolveArea(areaArgument, u.area)) return code;
    return TakeArea(u);
}

void EndUpkeep(UpkeepArea& u) {
    dos::FinishClearingArrivals(u.leftArrivals);
    Check(datafiles::CloseDirectory(u.dir));
    dos::UnlockDirectory(u.lock);
}

void Check(const dos::Failure& failure) {
    if (failure) platform::RuntimeError(failure);
}

int InUse(const UpkeepArea& u) {
    return Failed(1, u.dirFile + ": held by another process for " +
                         std::to_string(int(datafiles::kDirectoryLockWait)) +
                         " seconds; nothing changed");
}

namespace {

std::string Entries(int n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

int EntryCount(UpkeepArea& u) {
    int64_t n = 0;
    if (datafiles::IsOpen(u.dir)) Check(datafiles::CountEntries(u.dir, n));
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// The work of one command on an area taken with TakeArea; it lets go of the area and answers the
// exit code.
using AreaWork = int (*)(UpkeepArea& u);

int PackArea(UpkeepArea& u) {
    const upkeep::PackResult r = upkeep::PackDirectory(u.dir);
    Check(r.failure);
    EndUpkeep(u);
    if (r.outcome == upkeep::PackOutcome::kInUse) return InUse(u);
    Said(u, upkeep::PackedText(r));
    return 0;
}

int SortArea(UpkeepArea& u) {
    bool ordered = false;
    Check(upkeep::InNameOrder(u.dir, ordered));
    if (ordered) {
        EndUpkeep(u);
        Said(u, ": already in name order; not changed");
        return 0;
    }
    const upkeep::Sorted sorted = upkeep::SortByName(u.dir);
    Check(sorted.failure);
    const int count = EntryCount(u);
    EndUpkeep(u);
    switch (sorted.result) {
    case upkeep::SortResult::kInUse:
        return InUse(u);
    case upkeep::SortResult::kNoMemory:
        return Failed(1, u.dirFile + ": not sorted: Not Enough Memory");
    case upkeep::SortResult::kTooMany:
        return Failed(1, u.dirFile + ": not sorted: Too Many Elements (more than 65,535 entries)");
    case upkeep::SortResult::kSorted:
        break;
    }
    Said(u, ": " + Entries(count) + " sorted by name (the old directory is DIR.BAK)");
    return 0;
}

int UpperArea(UpkeepArea& u) {
    const upkeep::UpperCaseResult r = upkeep::UpperCaseNames(u.dir);
    Check(r.failure);
    const int count = EntryCount(u);
    EndUpkeep(u);
    Said(u,
         ": " + std::to_string(r.changed) + " of " + std::to_string(count) + " names upper-cased");
    if (r.kept)
        std::printf("%s%s\n", linePrefix.c_str(), upkeep::KeptInLowerCaseNotice(r.kept).c_str());
    return 0;
}

// DIR.QLM is there but cannot be opened for writing: a read-only file, or one on a read-only
// drive. The upkeep has nothing to do there.
bool CannotBeWritten(const std::string& dirFile) {
    dos::File f;
    return dos::Exists(dirFile) &&
           dos::Open(f, dirFile, 1, dos::Access::kReadWrite) == dos::kAccessDenied;
}

// AREA all: every area of the list in turn, one DIR.QLM once however many areas share it. An
// area that fails or is in use is left with its line while the others are done; 1 when any was.
int EveryArea(AreaWork work) {
    constexpr const char* kAreaList = "FILEAREA.QLM";
    std::vector<AreaArgument> areas;
    if (int rc = ListedAreas(areas))
        return Fail(1, std::string(kAreaList) + ": " + ReadProblem(kAreaList, rc));
    int failures = 0;
    std::vector<const AreaArgument*> done;
    for (const AreaArgument& area : areas) {
        linePrefix = "area " + std::to_string(area.number) + ": ";
        UpkeepArea u;
        u.area = area;
        u.dirFile = datafiles::InArea(area.path, "DIR.QLM");
        if (const AreaArgument* first = SharedWith(done, area)) {
            Said(u, ": shared with area " + std::to_string(first->number) + "; not done again");
            continue;
        }
        done.push_back(&area);
        if (CannotBeWritten(u.dirFile)) {
            Said(u, ": cannot be opened for writing; passed over");
            continue;
        }
        if (TakeArea(u) != 0 || work(u) != 0) ++failures;
    }
    linePrefix.clear();
    return failures ? 1 : 0;
}

int Upkeep(const std::vector<std::string>& args, const char* usage, AreaWork work) {
    if (args.size() != 2) return Fail(2, usage);
    if (args[1] == "all") return EveryArea(work);
    UpkeepArea u;
    if (int code = BeginUpkeep(args[1], u)) return code;
    return work(u);
}

} // namespace

int Pack(const std::vector<std::string>& args) {
    return Upkeep(args, "usage: qlmtool pack AREA", PackArea);
}

int Sort(const std::vector<std::string>& args) {
    return Upkeep(args, "usage: qlmtool sort AREA", SortArea);
}

int Upper(const std::vector<std::string>& args) {
    return Upkeep(args, "usage: qlmtool upper AREA", UpperArea);
}

} // namespace tool
