// Files arriving in a directory (copies, moves across drives, extracted members): a work file
// created new beside the final name, landed in one step, with the file it replaces kept until
// the caller is done; and the work files a killed program left.
#include "platform/dos_work_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_internal.h"
#include "platform/fault_seam.h"

namespace dos {

using namespace internal;

namespace {

constexpr std::string_view kArrivingPrefix = ".QLM-ARRIVING.";
constexpr std::string_view kReplacedPrefix = ".QLM-REPLACED.";
constexpr int kMostArrivalNames = 1000;

bool IsArrivalName(std::string_view name) {
    return name.starts_with(kArrivingPrefix) || name.starts_with(kReplacedPrefix);
}

// The Linux directory of an area's DOS path; empty when it is no directory.
std::string DirectoryToClear(std::string_view directory) {
    Resolved r = Resolve(directory);
    if (!r.driveOk || !r.parentOk || !r.found || KindOf(r) != Kind::kDir) return {};
    return r.native;
}

// The arrivals' entries of a directory, in name order. Only reads, so that it may run beside
// the caller's own work.
std::vector<std::string> ArrivalNames(const std::string& native) {
    std::vector<std::string> names;
    if (native.empty()) return names;
    DIR* d = ::opendir(native.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d))
        if (IsArrivalName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Those of names that no running program holds, removed when remove.
std::vector<std::string> Unheld(const std::string& native, const std::vector<std::string>& names,
                                bool remove) {
    std::vector<std::string> left;
    for (const std::string& name : names) {
        int fd = HoldUnheldFile(Join(native, name));
        if (fd < 0) continue;
        if (!remove || RemoveHeld(native, name, fd) == kOk) left.push_back(name);
        ::close(fd);
    }
    return left;
}

std::vector<std::string> TakeLeftArrivals(std::string_view directory, bool remove) {
    const std::string native = DirectoryToClear(directory);
    return Unheld(native, ArrivalNames(native), remove);
}

} // namespace

Error BeginArrival(Arrival& a, std::string_view target) {
    EndArrival(a);
    a = Arrival{};
    a.work.target = std::string(target);
    Resolved r = Resolve(target);
    if (!r.driveOk || !r.parentOk) return a.work.error = kPathNotFound;
    struct stat s;
    if (r.isRoot || (r.found && (FileKindOf(r, &s) != Kind::kFile || NoWriteBits(s))))
        return a.work.error = kAccessDenied;
    a.dir = r.parent;
    a.finalName = r.last;
    for (int n = 1; n <= kMostArrivalNames; ++n) {
        std::string name = std::string(kArrivingPrefix) + r.last + "." + std::to_string(n);
        const std::string path = Join(a.dir, name);
        int fd;
        {
            EntryChange made(a.dir, name);
            fd = seam::Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return a.work.error = FromErrno(errno, kPathNotFound);
        }
        // Another program clearing left arrivals took it between the create and the lock.
        if (!TryFlock(fd) || !NamesOpenFile(path, fd)) {
            seam::Close(fd);
            continue;
        }
        a.work.file.fd = fd;
        a.work.file.recordSize = 1;
        a.work.file.name = a.work.target;
        a.workName = std::move(name);
        return kOk;
    }
    return a.work.error = kAccessDenied;
}

Error KeepReplaced(Arrival& a) {
    if (a.workName.empty() || a.landed || !a.keptName.empty()) return kNotOpen;
    Resolved r = Resolve(a.work.target);
    if (!r.driveOk || !r.parentOk) return kPathNotFound;
    if (!r.found) return kOk; // nothing to keep
    if (FileKindOf(r) != Kind::kFile) return kAccessDenied;
    for (int n = 1; n <= kMostArrivalNames; ++n) {
        std::string name = std::string(kReplacedPrefix) + r.last + "." + std::to_string(n);
        const std::string path = Join(a.dir, name);
        struct stat s;
        if (::lstat(path.c_str(), &s) == 0) continue;
        {
            EntryChange made(a.dir, name);
            if (Error rc = SecondName(Join(a.dir, r.last), path)) return rc;
        }
        a.keptName = std::move(name);
        int fd = HoldUnheldFile(path);
        // Held by someone else as well: kept all the same, only without the lock.
        if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        a.kept.fd = fd;
        a.kept.access = Access::kRead;
        return kOk;
    }
    return kAccessDenied;
}

Error LandArrival(Arrival& a, bool replace) {
    Error rc = a.workName.empty() || a.landed ? kNotOpen : a.work.error;
    if (rc == kOk) rc = Sync(a.work.file);
    Resolved r;
    if (rc == kOk) {
        r = Resolve(a.work.target);
        struct stat s;
        if (!r.driveOk || !r.parentOk || r.parent != a.dir)
            rc = kPathNotFound;
        else if (r.found && (!replace || FileKindOf(r, &s) != Kind::kFile || NoWriteBits(s)))
            rc = kAccessDenied;
    }
    if (rc == kOk) {
        EntryChange gone(a.dir, a.workName), made(a.dir, r.last);
        const std::string from = Join(a.dir, a.workName), to = Join(a.dir, r.last);
        if ((replace ? seam::Rename(from.c_str(), to.c_str())
                     : seam::RenameNoReplace(from.c_str(), to.c_str())) != 0)
            rc = FromErrno(errno, kPathNotFound);
    }
    if (rc != kOk) {
        a.work.error = rc;
        EndArrival(a);
        return rc;
    }
    SyncDirectory(a.dir);
    a.finalName = r.last;
    a.landed = true;
    return kOk;
}

Error UndoArrival(Arrival& a) {
    Error rc = kOk;
    if (a.landed && !a.keptName.empty()) {
        EntryChange gone(a.dir, a.keptName), made(a.dir, a.finalName);
        if (seam::Rename(Join(a.dir, a.keptName).c_str(), Join(a.dir, a.finalName).c_str()) != 0) {
            rc = FromErrno(errno);
            // The only copy of the old file now: it stays, for the operator.
            (void)Close(a.kept);
        } else {
            SyncDirectory(a.dir);
        }
        a.keptName.clear();
    } else if (a.landed) {
        rc = RemoveHeld(a.dir, a.finalName, a.work.file.fd);
        if (rc == kFileNotFound) rc = kOk; // another program's file by now: not ours to remove
    }
    a.landed = false;
    EndArrival(a);
    return rc;
}

void EndArrival(Arrival& a) {
    if (!a.landed && !a.workName.empty()) (void)RemoveHeld(a.dir, a.workName, a.work.file.fd);
    if (!a.keptName.empty()) (void)RemoveHeld(a.dir, a.keptName, a.kept.fd);
    if (IsOpen(a.work.file)) (void)Close(a.work.file);
    if (IsOpen(a.kept)) (void)Close(a.kept);
    a.workName.clear();
    a.keptName.clear();
}

Error OpenArrivalWork(const Arrival& a, File& f) {
    if (f.fd >= 0) (void)Close(f);
    if (a.workName.empty() || a.landed || a.work.file.fd < 0) return kFileNotFound;
    int fd = -1;
    if (Error rc = OpenNative(Join(a.dir, a.workName), O_RDONLY, fd)) return rc;
    // The work file itself, not a file put under its name since.
    struct stat held, opened;
    if (::fstat(a.work.file.fd, &held) != 0 || ::fstat(fd, &opened) != 0 ||
        held.st_dev != opened.st_dev || held.st_ino != opened.st_ino) {
        seam::Close(fd);
        return kFileNotFound;
    }
    f.fd = fd;
    f.recordSize = 1;
    f.access = Access::kRead;
    f.name = a.work.target;
    return kOk;
}

std::vector<std::string> LeftArrivals(std::string_view directory) {
    return TakeLeftArrivals(directory, false);
}

std::vector<std::string> LeftArrivalsAmong(std::string_view directory,
                                           const std::vector<std::string>& all) {
    const std::string native = DirectoryToClear(directory);
    if (native.empty()) return {};
    std::vector<std::string> names = all;
    std::erase_if(names, [](const std::string& n) { return !IsArrivalName(n); });
    std::sort(names.begin(), names.end());
    return Unheld(native, names, false);
}

void RemoveLeftArrivals(std::string_view directory) { (void)TakeLeftArrivals(directory, true); }

void BeginClearingArrivals(ArrivalClearing& c, std::string_view directory) {
    FinishClearingArrivals(c);
    c.native = DirectoryToClear(directory);
    if (c.native.empty()) return;
    try {
        c.reading = std::async(std::launch::async, ArrivalNames, c.native);
    } catch (const std::system_error&) {
        // No thread to be had: FinishClearingArrivals reads them itself.
    }
}

void FinishClearingArrivals(ArrivalClearing& c) {
    if (c.native.empty()) return;
    const std::vector<std::string> names =
        c.reading.valid() ? c.reading.get() : ArrivalNames(c.native);
    (void)Unheld(c.native, names, true);
    c.native.clear();
}

} // namespace dos
