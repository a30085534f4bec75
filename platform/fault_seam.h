// The fault seam: every write, flush, rename, link, unlink, truncate, create and close of a file
// that platform/ makes goes through it, so that a test can make the Nth of them fail with an
// error of its choice, or kill the process there, and see what an operation leaves behind.
// Nothing but the tests arms it; unarmed, each call costs one test of a flag.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace dos::seam {

enum Kind : uint8_t { kWrite, kFlush, kRename, kLink, kUnlink, kTruncate, kCreate, kClose, kKinds };
const char* KindName(Kind kind);

// What the armed seam does: counts the calls of the kinds in the mask and, at call number at
// (1-based, among those), fails it with error, or kills the process with SIGKILL just before it
// is made. at 0 only counts.
struct Plan {
    uint32_t kinds = (1u << kKinds) - 1;
    uint64_t at = 0;
    int error = EIO;
    bool kill = false;
};
void Arm(const Plan& plan);
void Disarm();
// The counted calls since Arm, in order, with the Linux path of those made on a name.
struct Call {
    Kind kind;
    std::string name;
};
const std::vector<Call>& Calls();

extern bool armed;
// 0 to make the call, or the errno it fails with.
int Hit(Kind kind, const char* name = nullptr);

inline ssize_t Write(int fd, const void* buffer, size_t bytes) {
    if (armed)
        if (int e = Hit(kWrite)) return errno = e, -1;
    return ::write(fd, buffer, bytes);
}

inline int Fsync(int fd) {
    if (armed)
        if (int e = Hit(kFlush)) return errno = e, -1;
    return ::fsync(fd);
}

inline int SyncFileRange(int fd, off_t from, off_t bytes, unsigned flags) {
    if (armed)
        if (int e = Hit(kFlush)) return errno = e, -1;
    return ::sync_file_range(fd, from, bytes, flags);
}

inline int Rename(const char* from, const char* to) {
    if (armed)
        if (int e = Hit(kRename, to)) return errno = e, -1;
    return ::rename(from, to);
}

inline int RenameNoReplace(const char* from, const char* to) {
    if (armed)
        if (int e = Hit(kRename, to)) return errno = e, -1;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

inline int Link(const char* from, const char* to) {
    if (armed)
        if (int e = Hit(kLink, to)) return errno = e, -1;
    return ::link(from, to);
}

inline int Unlink(const char* name) {
    if (armed)
        if (int e = Hit(kUnlink, name)) return errno = e, -1;
    return ::unlink(name);
}

inline int Ftruncate(int fd, off_t length) {
    if (armed)
        if (int e = Hit(kTruncate)) return errno = e, -1;
    return ::ftruncate(fd, length);
}

// An open; one with O_CREAT counts as a create.
inline int Open(const char* name, int flags, mode_t mode) {
    if (armed && (flags & O_CREAT))
        if (int e = Hit(kCreate, name)) return errno = e, -1;
    return ::open(name, flags, mode);
}

// A close made to fail still lets go of the descriptor, as Linux does.
inline int Close(int fd) {
    if (armed)
        if (int e = Hit(kClose)) {
            (void)::close(fd);
            return errno = e, -1;
        }
    return ::close(fd);
}

} // namespace dos::seam
