// qlmtool pack, sort and upper: F10's compaction, F7's sort and C's name case of the file list,
// run on the editor's own directory code, so DIR.QLM, DIR.TMP and DIR.BAK get the editor's
// bytes. Unlike the keys, pack and sort leave a directory they would not change as it is, so a
// nightly run keeps the last DIR.BAK that holds something else. AREA all does every area of the
// list in turn, for the nightly run.
#include "qlmtool/upkeep.h"

#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/directory_file.h"
#include "fileeditor/directory/directory_file.h"
#include "fileeditor/directory/directory_sort.h"
#include "fileeditor/directory/directory_upkeep.h"
#include "platform/dos_failure.h"
#include "platform/process.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"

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
    rc = fe::dir::OpenDirectory(path);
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
    fe::dir::CloseDirectory();
    dos::UnlockDirectory(u.lock);
}

int InUse(const UpkeepArea& u) {
    return Failed(1, u.dirFile + ": held by another process for " +
                         std::to_string(int(datafiles::kDirectoryLockWait)) +
                         " seconds; nothing changed");
}

namespace {

std::string Entries(int n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// The work of one command on an area taken with TakeArea; it lets go of the area and answers the
// exit code.
using AreaWork = int (*)(UpkeepArea& u);

int PackArea(UpkeepArea& u) {
    const fe::dir::PackResult r = fe::dir::PackDirectory(u.area.path);
    const int after = fe::dir::EntryCount();
    EndUpkeep(u);
    switch (r.outcome) {
    case fe::dir::PackOutcome::kInUse:
        return InUse(u);
    case fe::dir::PackOutcome::kNothing:
        Said(u, ": nothing marked; not changed");
        return 0;
    case fe::dir::PackOutcome::kPacked:
        break;
    }
    // Entries the host appended meanwhile are kept too, so the figures come from the files.
    Said(u, ": " + Entries(r.marked) + " marked and dropped, " + std::to_string(after) +
                " kept (the old directory is DIR.BAK)");
    return 0;
}

int SortArea(UpkeepArea& u) {
    if (fe::dir::InNameOrder()) {
        EndUpkeep(u);
        Said(u, ": already in name order; not changed");
        return 0;
    }
    const fe::dir::SortResult r = fe::dir::SortByName(u.area.path);
    const int count = fe::dir::EntryCount();
    EndUpkeep(u);
    switch (r) {
    case fe::dir::SortResult::kInUse:
        return InUse(u);
    case fe::dir::SortResult::kNoMemory:
        return Failed(1, u.dirFile + ": not sorted: Not Enough Memory");
    case fe::dir::SortResult::kTooMany:
        return Failed(1, u.dirFile + ": not sorted: Too Many Elements (more than 65,535 entries)");
    case fe::dir::SortResult::kSorted:
        break;
    }
    Said(u, ": " + Entries(count) + " sorted by name (the old directory is DIR.BAK)");
    return 0;
}

int UpperArea(UpkeepArea& u) {
    const fe::dir::UpperCaseResult r = fe::dir::UpperCaseNames();
    const int count = fe::dir::EntryCount();
    EndUpkeep(u);
    Said(u,
         ": " + std::to_string(r.changed) + " of " + std::to_string(count) + " names upper-cased");
    if (r.kept)
        std::printf("%s%s\n", linePrefix.c_str(), fe::dir::KeptInLowerCaseNotice(r.kept).c_str());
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
