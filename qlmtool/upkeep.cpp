// qlmtool pack, sort and upper: F10's compaction, F7's sort and C's name case of the file list,
// run on the editor's own directory code, so DIR.QLM, DIR.TMP and DIR.BAK get the editor's
// bytes. Unlike the keys, pack and sort leave a directory they would not change as it is, so a
// nightly run keeps the last DIR.BAK that holds something else.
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

int BeginUpkeep(const std::string& areaArgument, UpkeepArea& u) {
    if (int code = ResolveArea(areaArgument, u.area)) return code;
    const std::string& path = u.area.path;
    u.dirFile = datafiles::InArea(path, "DIR.QLM");
    int rc = dos::LockDirectory(u.lock, path, dos::DirLockMode::kExclusive);
    if (rc == dos::kPathNotFound) return Fail(1, path + ": no such directory");
    if (rc != dos::kOk)
        return Fail(1, path + ": the area is open in qlmfe or in another qlmtool; nothing changed");
    if (datafiles::RestoreDirectory(path).restored)
        std::printf("%s restored from DIR.TMP\n", Shown(u.dirFile).c_str());
    rc = fe::dir::OpenDirectory(path);
    if (rc != dos::kOk) {
        EndUpkeep(u);
        return Fail(1, u.dirFile + ": cannot be opened (DOS error " + dos::CodeText(rc) + ")");
    }
    return 0;
}

void EndUpkeep(UpkeepArea& u) {
    fe::dir::CloseDirectory();
    dos::UnlockDirectory(u.lock);
}

int InUse(const UpkeepArea& u) {
    return Fail(1, u.dirFile + ": held by another process for " +
                       std::to_string(int(datafiles::kDirectoryLockWait)) +
                       " seconds; nothing changed");
}

namespace {

std::string Entries(int n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

} // namespace

int Pack(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail(2, "usage: qlmtool pack AREA");
    UpkeepArea u;
    if (int code = BeginUpkeep(args[1], u)) return code;
    const fe::dir::PackResult r = fe::dir::PackDirectory(u.area.path);
    const int after = fe::dir::EntryCount();
    EndUpkeep(u);
    switch (r.outcome) {
    case fe::dir::PackOutcome::kInUse:
        return InUse(u);
    case fe::dir::PackOutcome::kNothing:
        std::printf("%s: nothing marked; not changed\n", Shown(u.dirFile).c_str());
        return 0;
    case fe::dir::PackOutcome::kPacked:
        break;
    }
    // Entries the host appended meanwhile are kept too, so the figures come from the files.
    std::printf("%s: %s marked and dropped, %d kept (the old directory is DIR.BAK)\n",
                Shown(u.dirFile).c_str(), Entries(r.marked).c_str(), after);
    return 0;
}

int Sort(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail(2, "usage: qlmtool sort AREA");
    UpkeepArea u;
    if (int code = BeginUpkeep(args[1], u)) return code;
    if (fe::dir::InNameOrder()) {
        EndUpkeep(u);
        std::printf("%s: already in name order; not changed\n", Shown(u.dirFile).c_str());
        return 0;
    }
    const fe::dir::SortResult r = fe::dir::SortByName(u.area.path);
    const int count = fe::dir::EntryCount();
    EndUpkeep(u);
    switch (r) {
    case fe::dir::SortResult::kInUse:
        return InUse(u);
    case fe::dir::SortResult::kNoMemory:
        return Fail(1, u.dirFile + ": not sorted: Not Enough Memory");
    case fe::dir::SortResult::kTooMany:
        return Fail(1, u.dirFile + ": not sorted: Too Many Elements (more than 65,535 entries)");
    case fe::dir::SortResult::kSorted:
        break;
    }
    std::printf("%s: %s sorted by name (the old directory is DIR.BAK)\n", Shown(u.dirFile).c_str(),
                Entries(count).c_str());
    return 0;
}

int Upper(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail(2, "usage: qlmtool upper AREA");
    UpkeepArea u;
    if (int code = BeginUpkeep(args[1], u)) return code;
    const int changed = fe::dir::UpperCaseNames();
    const int count = fe::dir::EntryCount();
    EndUpkeep(u);
    std::printf("%s: %d of %d names upper-cased\n", Shown(u.dirFile).c_str(), changed, count);
    return 0;
}

} // namespace tool
