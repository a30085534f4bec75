// Open files: the File handle that closes itself, open, create and close.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_internal.h"
#include "platform/fault_seam.h"

namespace dos {

using namespace internal;

namespace internal {

// Only ENOENT yields the caller's choice of missing; an errno not listed, such as EACCES, falls
// through to 5.
Error FromErrno(int e, Error missing) {
    switch (e) {
    case ENOENT:
        return missing;
    case ENOTDIR:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpen;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kWriteFailed;
    case EXDEV:
        return kNotSameDevice;
    default:
        return kAccessDenied;
    }
}

Error OpenNative(const std::string& path, int flags, int& fd) {
    // Opens that can write refuse a symbolic link as the last component; read-only opens follow
    // it.
    const int noFollow = (flags & O_ACCMODE) == O_RDONLY ? 0 : O_NOFOLLOW;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no reader or writer yet.
    fd = seam::Open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | noFollow, 0666);
    if (fd < 0) return FromErrno(errno);
    struct stat s;
    // The type is checked on the descriptor, not the name, so it holds for the very file that was
    // opened.
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        seam::Close(fd);
        fd = -1;
        return kAccessDenied;
    }
    // Non-blocking mode was needed only for the open; the other status flags are kept.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return kOk;
}

} // namespace internal

// The lock lives on the open file description, so it goes with the descriptor; closing it lets go
// of both kinds. No explicit unlock: a child forked meanwhile that closes its copy must not take
// the parent's lock away.
File::File(File&& other) noexcept
    : fd(std::exchange(other.fd, -1)), recordSize(std::exchange(other.recordSize, 128)),
      access(std::exchange(other.access, Access::kReadWrite)), name(std::move(other.name)) {
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    other.name.clear();
}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the file it should keep.
    if (this == &other) return *this;
    if (fd >= 0) (void)Close(*this);
    fd = std::exchange(other.fd, -1);
    recordSize = std::exchange(other.recordSize, 128);
    access = std::exchange(other.access, Access::kReadWrite);
    name = std::move(other.name);
    other.name.clear();
    return *this;
}

File::~File() {
    // A close error is lost here; a caller that needs the code calls Close itself first.
    if (fd >= 0) (void)Close(*this);
}

bool IsOpen(const File& f) { return f.fd >= 0; }

// Whatever f held is closed first, and f is filled in only after the last check, so a failed Open
// leaves it closed.
Error Open(File& f, std::string_view name, uint32_t recordSize, Access access) {
    if (f.fd >= 0) (void)Close(f);
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk) return kPathNotFound;
    if (!r.found) return kFileNotFound;
    if (recordSize == 0) recordSize = 1;
    struct stat s;
    Kind kind = access == Access::kRead ? KindOf(r, &s) : FileKindOf(r, &s);
    if (kind == Kind::kNone) return kFileNotFound;
    if (kind != Kind::kFile) return kAccessDenied;
    if (access != Access::kRead && NoWriteBits(s)) return kAccessDenied;
    int fd = -1;
    Error rc = OpenNative(r.native, access == Access::kRead ? O_RDONLY : O_RDWR, fd);
    if (rc != kOk) return rc;
    // The lock is tried while fd is still local, so a refusal has only this descriptor to close.
    if (access == Access::kDenyWrite && !LockWhole(fd)) {
        seam::Close(fd);
        return kAccessDenied;
    }
    f.fd = fd;
    f.recordSize = recordSize;
    f.access = access;
    f.name = std::string(name);
    return kOk;
}

Error Create(File& f, std::string_view name, uint32_t recordSize, bool lock) {
    if (f.fd >= 0) (void)Close(f);
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk) return kPathNotFound;
    if (r.isRoot) return kAccessDenied;
    if (recordSize == 0) recordSize = 1;
    struct stat s;
    Kind kind = FileKindOf(r, &s);
    if (kind == Kind::kDir || kind == Kind::kOther) return kAccessDenied;
    if (kind == Kind::kFile && NoWriteBits(s)) return kAccessDenied;
    int fd = -1;
    Error rc;
    {
        EntryChange change(r.parent, r.last);
        // With lock set, O_TRUNC is left out: truncating in the open would empty a file before its
        // lock is held. The Ftruncate below does it afterwards.
        rc = OpenNative(r.native, O_RDWR | O_CREAT | (lock ? 0 : O_TRUNC), fd);
    }
    // With O_CREAT a missing file is no error, so ENOENT points to the directory and 2 becomes 3.
    if (rc != kOk) return rc == kFileNotFound ? kPathNotFound : rc;
    if (lock) {
        if (!LockWhole(fd)) {
            seam::Close(fd);
            return kAccessDenied;
        }
        if (seam::Ftruncate(fd, 0) != 0) {
            // errno is saved because the close may overwrite it.
            int e = errno;
            seam::Close(fd);
            return FromErrno(e);
        }
    }
    f.fd = fd;
    f.recordSize = recordSize;
    f.access = lock ? Access::kDenyWrite : Access::kReadWrite;
    f.name = std::string(name);
    return kOk;
}

Error Close(File& f) {
    if (f.fd < 0) return kNotOpen;
    Error rc = seam::Close(f.fd) == 0 ? kOk : FromErrno(errno);
    // The handle is given up even when the close fails: Linux frees the number anyway, and a
    // second close could hit another file that reused it.
    f.fd = -1;
    return rc;
}

} // namespace dos
