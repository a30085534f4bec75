/*
 * Locks a directory through flock on a descriptor of its own, and compares open files and names by
 * what stat reports. The descriptor in DirLock is the only lock state, with -1 for none.
 */
#include "platform/dos_area.h"

#include "platform/fault_seam.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace dos {

DirLock::~DirLock() { UnlockDirectory(*this); }

Error LockDirectory(DirLock& l, std::string_view directory, DirLockMode mode) {
    // Every failure below therefore leaves l holding nothing, even if it held a lock before the
    // call.
    UnlockDirectory(l);
    if (!DirectoryExists(directory)) return kPathNotFound;
    const std::string native = NativePath(directory);
    // Without O_CLOEXEC a program started by exec would inherit the descriptor and keep the lock
    // alive after it is closed here.
    int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : kAccessDenied;
    const int op = (mode == DirLockMode::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc;
    // Only a signal's interruption is retried; a conflicting lock ends the loop at once because of
    // LOCK_NB.
    while ((rc = ::flock(fd, op)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        seam::Close(fd);
        return kAccessDenied;
    }
    l.fd = fd;
    return kOk;
}

void UnlockDirectory(DirLock& l) {
    if (l.fd < 0) return;
    seam::Close(l.fd);
    // Makes a second unlock, or the destructor after one, do nothing instead of closing a reused
    // descriptor number.
    l.fd = -1;
}

bool Holding(const DirLock& l) { return l.fd >= 0; }

bool IsNamedFile(const File& f, std::string_view name) {
    if (f.fd < 0 || !Exists(name)) return false;
    struct stat held, named;
    if (::fstat(f.fd, &held) != 0 || ::stat(NativePath(name).c_str(), &named) != 0) return false;
    // Inode numbers are unique only within one device, so both must match.
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool IsPlainFile(std::string_view name) {
    if (!Exists(name)) return false;
    struct stat s;
    return ::lstat(NativePath(name).c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

} // namespace dos
