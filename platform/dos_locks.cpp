// Locks: the whole-file write lock of a deny-write open (an open file description lock and a
// flock), and the flock that marks a work file as a running program's.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos_internal.h"

namespace dos {

using namespace internal;

namespace {

bool OfdLock(int fd, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// NFS makes a flock out of a POSIX lock, which our own open file description lock would refuse;
// there the one lock is seen by both kinds already.
bool FlockIsSeparate(int fd) {
    constexpr long kNfsMagic = 0x6969;
    struct statfs fs;
    return ::fstatfs(fd, &fs) != 0 || long(fs.f_type) != kNfsMagic;
}

} // namespace

namespace internal {

bool LockWhole(int fd) {
    if (!OfdLock(fd, F_WRLCK)) return false;
    if (FlockIsSeparate(fd) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        (void)OfdLock(fd, F_UNLCK);
        return false;
    }
    return true;
}

void UnlockWhole(int fd) {
    (void)::flock(fd, LOCK_UN);
    (void)OfdLock(fd, F_UNLCK);
}

bool TryFlock(int fd) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

int HoldUnheldFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || !TryFlock(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace internal

Error Lock(File& f) {
    if (Error rc = CheckOpen(f)) return rc;
    return LockWhole(f.fd) ? kOk : kAccessDenied;
}

void Unlock(File& f) {
    if (f.fd >= 0) UnlockWhole(f.fd);
}

} // namespace dos
