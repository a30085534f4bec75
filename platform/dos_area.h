// DOS file services for the upkeep of a whole area: the area directory's own lock, and two
// questions about the files in it.
//
// The file editor addresses entries by record number while it shows an area, so no other
// program may renumber them meanwhile: the editor holds a shared flock on the area's directory
// itself (not on DIR.QLM, which the host must always be able to lock), and the batch upkeep an
// exclusive one, never waiting for it.
#pragma once

#include <string_view>

#include "platform/dos.h"

namespace dos {

enum class DirLockMode { kShared, kExclusive };

// A held directory lock; closing it (or the end of the process) lets go.
struct DirLock {
    int fd = -1;
    DirLock() = default;
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;
    ~DirLock();
};

// Takes a flock on the directory, without waiting: 0; 5 when another open of it holds a lock
// that conflicts (an exclusive one, or any for kExclusive); 3 when there is no such directory.
// A lock still held by l is let go first.
[[nodiscard]] Error LockDirectory(DirLock& l, std::string_view directory, DirLockMode mode);
void UnlockDirectory(DirLock& l);
bool Holding(const DirLock& l);

// True when the open file is still the one the name leads to (a rebuild may have put a new
// file in its place since it was opened).
bool IsNamedFile(const File& f, std::string_view name);

// True when the name leads to a regular file that is not a symbolic link.
bool IsPlainFile(std::string_view name);

} // namespace dos
