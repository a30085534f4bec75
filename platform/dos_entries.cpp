// Operations on directory entries by name: rename, link, replace, the backup of a rebuild,
// erase, and making and removing directories.
#include "platform/dos_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/dos_names.h"
#include "platform/fault_seam.h"

namespace dos {

using namespace internal;

namespace {

// Copies a file byte for byte into a new file, flushed; the new file goes again on failure.
Error CopyNative(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FromErrno(errno);
    int out = seam::Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        int e = errno;
        seam::Close(in);
        return FromErrno(e);
    }
    std::vector<uint8_t> buffer(64 * 1024);
    Error rc = kOk;
    for (;;) {
        ssize_t got = ReadFull(in, buffer.data(), buffer.size());
        if (got < 0) {
            rc = FromErrno(errno);
            break;
        }
        if (got == 0) break;
        int err = 0;
        if (WriteFull(out, buffer.data(), size_t(got), err) != got) {
            rc = err && err != ENOSPC && err != EDQUOT ? FromErrno(err) : kWriteFailed;
            break;
        }
    }
    if (rc == kOk && seam::Fsync(out) != 0 && errno != EINVAL) rc = FromErrno(errno);
    if (seam::Close(out) != 0 && rc == kOk) rc = FromErrno(errno);
    seam::Close(in);
    if (rc != kOk) seam::Unlink(to.c_str());
    return rc;
}

// The two names of Link and Replace: from a plain file, to a name on its drive.
Error FileAndNameOnItsDrive(std::string_view from, std::string_view to, Resolved& a, Resolved& b) {
    a = Resolve(from);
    if (!a.driveOk || !a.parentOk) return kPathNotFound;
    if (!a.found || a.isRoot || KindOf(a) != Kind::kFile) return kFileNotFound;
    b = Resolve(to);
    if (!b.driveOk || !b.parentOk) return kPathNotFound;
    if (a.drive != b.drive) return kNotSameDevice;
    return kOk;
}

// The name the new version of a backup is made under before it replaces the backup: the last
// character of its extension becomes $ ("DIR.BAK" is made as "DIR.BA$"), a name no work file of a
// rebuild or a report has.
std::string BackupWorkName(std::string_view backup) {
    const size_t cut = backup.find_last_of("\\:");
    const size_t base = cut == std::string_view::npos ? 0 : cut + 1;
    std::string work(backup);
    if (backup.find('.', base) == std::string_view::npos)
        work += ".$";
    else
        work.back() = '$';
    return work;
}

} // namespace

namespace internal {

Error SecondName(const std::string& from, const std::string& to) {
    if (seam::Link(from.c_str(), to.c_str()) == 0) return kOk;
    switch (errno) {
    case EPERM: // file systems without hard links say so in several ways
    case EXDEV:
    case EMLINK:
    case ENOTSUP:
    case ENOSYS:
        return CopyNative(from, to);
    default:
        return FromErrno(errno);
    }
}

// True when path is the file fd has open.
bool NamesOpenFile(const std::string& path, int fd) {
    struct stat held, named;
    return fd >= 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes the entry of dir only while it is still the file fd has open: a name another program
// took since is left alone.
Error RemoveHeld(const std::string& dir, const std::string& name, int fd) {
    struct stat held;
    if (fd < 0 || ::fstat(fd, &held) != 0) return kFileNotFound;
    return RemoveSame(dir, name, held.st_dev, held.st_ino);
}

Error RemoveSame(const std::string& dir, const std::string& name, dev_t device, ino_t inode) {
    const std::string path = Join(dir, name);
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != device || named.st_ino != inode)
        return kFileNotFound;
    EntryChange gone(dir, name);
    return seam::Unlink(path.c_str()) == 0 ? kOk : FromErrno(errno);
}

void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)seam::Fsync(fd);
    (void)::close(fd); // a read-only open: nothing to lose in its close
}

} // namespace internal

Error Rename(std::string_view from, std::string_view to) {
    Resolved a = Resolve(from);
    if (!a.driveOk || !a.parentOk) return kPathNotFound;
    if (!a.found || a.isRoot) return kFileNotFound;
    Resolved b = Resolve(to);
    if (!b.driveOk || !b.parentOk) return kPathNotFound;
    if (a.drive != b.drive) return kNotSameDevice;
    if (b.found || b.isRoot) return kAccessDenied;
    EntryChange gone(a.parent, a.last), made(b.parent, b.last);
    // RENAME_NOREPLACE closes the gap between the check above and the rename.
    if (seam::RenameNoReplace(a.native.c_str(), b.native.c_str()) != 0)
        return FromErrno(errno, kFileNotFound);
    return kOk;
}

Error Link(std::string_view from, std::string_view to) {
    Resolved a, b;
    if (Error rc = FileAndNameOnItsDrive(from, to, a, b)) return rc;
    if (b.found || b.isRoot) return kAccessDenied;
    EntryChange made(b.parent, b.last);
    if (seam::Link(a.native.c_str(), b.native.c_str()) != 0) return FromErrno(errno);
    return kOk;
}

Error Replace(std::string_view from, std::string_view to) {
    Resolved a, b;
    if (Error rc = FileAndNameOnItsDrive(from, to, a, b)) return rc;
    if (b.isRoot || (b.found && KindOf(b) == Kind::kDir)) return kAccessDenied;
    {
        EntryChange gone(a.parent, a.last), made(b.parent, b.last);
        if (seam::Rename(a.native.c_str(), b.native.c_str()) != 0)
            return FromErrno(errno, kFileNotFound);
    }
    SyncDirectory(b.parent);
    return kOk;
}

Error KeepBackup(std::string_view name, std::string_view backup) {
    Resolved a = Resolve(name);
    if (!a.driveOk || !a.parentOk) return kPathNotFound;
    if (!a.found || KindOf(a) != Kind::kFile) return kFileNotFound;
    Resolved b = Resolve(backup);
    if (!b.driveOk || !b.parentOk) return kPathNotFound;
    if (a.drive != b.drive) return kNotSameDevice;
    if (b.isRoot || (b.found && KindOf(b) == Kind::kDir)) return kAccessDenied;
    // Linked already (a rebuild that failed after keeping it): a rename between two names of one
    // file would do nothing.
    if (SameFile(name, backup)) return kOk;
    // The older backup stays until the new one replaces it in one step: a failure or a kill on
    // the way leaves it as it was.
    const std::string work = BackupWorkName(backup);
    (void)Erase(work); // one a kill left behind
    Resolved w = Resolve(work);
    if (!w.driveOk || !w.parentOk) return kPathNotFound;
    if (w.found || w.isRoot) return kAccessDenied; // a stale work name that would not go
    Error rc = kOk;
    {
        EntryChange made(w.parent, w.last);
        rc = SecondName(a.native, w.native);
    }
    if (rc != kOk) return rc;
    // An older backup spelt in another case goes once the new one has the name DOS gives it.
    const std::string upper = UpperText(b.last);
    const bool respelt = b.found && b.last != upper;
    {
        EntryChange gone(w.parent, w.last), made(b.parent, upper);
        if (seam::Rename(w.native.c_str(), Join(b.parent, upper).c_str()) != 0)
            rc = FromErrno(errno, kFileNotFound);
    }
    if (rc != kOk) {
        (void)Erase(work);
        return rc;
    }
    if (respelt) {
        EntryChange gone(b.parent, b.last);
        (void)seam::Unlink(b.native.c_str());
    }
    return kOk;
}

bool Restorable(std::string_view name, std::string_view work, std::string_view backup,
                uint32_t recordSize) {
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk || r.found) return false;
    Resolved w = Resolve(work);
    struct stat s;
    if (!w.found || KindOf(w, &s) != Kind::kFile) return false;
    if (recordSize == 0 || s.st_size % recordSize != 0) return false;
    return Exists(backup);
}

Error Erase(std::string_view name) {
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk) return kPathNotFound;
    if (!r.found) return kFileNotFound;
    struct stat s;
    Kind kind = KindOf(r, &s);
    if (kind == Kind::kNone) return kFileNotFound;
    if (kind != Kind::kFile || NoWriteBits(s)) return kAccessDenied;
    EntryChange gone(r.parent, r.last);
    if (seam::Unlink(r.native.c_str()) != 0) return FromErrno(errno);
    return kOk;
}

Error MakeDir(std::string_view name) {
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk) return kPathNotFound;
    if (r.found || r.isRoot) return kAccessDenied;
    EntryChange made(r.parent, r.last);
    if (::mkdir(r.native.c_str(), 0777) != 0) return FromErrno(errno, kPathNotFound);
    return kOk;
}

Error RemoveDir(std::string_view name) {
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk || !r.found) return kPathNotFound;
    if (r.isRoot) return kAccessDenied;
    if (KindOf(r) != Kind::kDir) return kPathNotFound;
    EntryChange gone(r.parent, r.last);
    if (::rmdir(r.native.c_str()) != 0) return FromErrno(errno, kPathNotFound);
    return kOk;
}

} // namespace dos
