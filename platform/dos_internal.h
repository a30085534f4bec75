// What the files of the DOS file services share among themselves: the resolution of a DOS name
// to a Linux path, the kept directory names, errno to DOS codes, the raw transfers and locks.
// Only platform/dos_*.cpp include it; everything else goes through platform/dos.h.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos.h"

namespace dos::internal {

// Drives (dos_drives.cpp). The Linux directory of a drive, index 0 = A:; empty when it does not
// exist, "." for the working directory.
const std::string& DriveRoot(int letterIndex);
// The current drive's number and the working directory's components below its root.
int TableCurrentDrive();
const std::vector<std::string>& TableCurrentDir();
// Takes a leading "L:" off name: its drive number (-1 for a bad letter), or the current drive.
int DriveNumber(std::string_view& name);

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline bool IsLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'Z'; }

inline std::string UpperText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

inline std::string Join(const std::string& dir, std::string_view name) {
    if (dir == ".") return std::string(name);
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

inline bool NoWriteBits(const struct stat& s) { return (s.st_mode & 0222) == 0; }

// A Linux path name (LinuxPathName): the path between two NUL bytes, which neither a Linux
// path nor a DOS name holds, then the DOS name below it.
constexpr char kLinuxPathMark = '\0';

// Names (dos_names.cpp).
enum class Kind { kNone, kFile, kDir, kOther };

// What a path is, following a symbolic link.
Kind KindOf(const std::string& path, struct stat* st = nullptr);
// The kind of a file itself: a symbolic link is kOther whatever it points at, so nothing is
// created or written through one. Directories on the way may still be links.
Kind FileKindOf(const std::string& path, struct stat* st = nullptr);

// A resolved DOS name.
struct Resolved {
    bool driveOk = false;
    bool parentOk = false; // every directory before the last component exists
    int drive = 0;         // 1 = A:
    std::string native;    // the Linux path (missing components upper-cased and cut to 8.3)
    std::string parent;    // the Linux directory holding the last component
    std::string last;      // the last component as found (or as it would be made)
    bool found = false;    // the last component exists (in some spelling)
    bool isRoot = false;   // the name is the drive's root
    struct stat st = {};   // of the last component, when statKnown: the look-up's own (no link)
    bool statKnown = false;
};

Resolved Resolve(std::string_view name);
Kind KindOf(const Resolved& r, struct stat* st = nullptr);
// The kind of a resolved file itself (a link is kOther), from the look-up's own lstat when it
// had one.
Kind FileKindOf(const Resolved& r, struct stat* st = nullptr);
// Finds the entry of dir whose name equals comp without regard to case: the exact spelling
// first, then the upper-case one, then the first match in name order. Empty when none. When the
// look-up itself had the entry's lstat, it is left in *found; otherwise found->st_mode is 0.
std::string MatchEntry(const std::string& dir, std::string_view comp, struct stat* found);

// The names of directories kept while a NameScope lives (dos_name_cache.cpp).
// The kept names of the directory whose stat is d, while a scope lives and they are current;
// null otherwise (names no longer current go).
const std::vector<std::string>* KeptNamesOf(const struct stat& d);
// A whole read of the directory whose stat is d: counted, and its names kept while a scope lives.
void NoteDirectoryRead(const struct stat& d, std::vector<std::string>&& names);

// Around one change this layer makes to the entry name of directory parent: the kept list of
// parent is checked before (another process's change drops it) and brought up to date after, from
// what the disk then holds under that name, with the directory's new change time.
class EntryChange {
public:
    EntryChange(std::string parent, std::string name);
    EntryChange(const EntryChange&) = delete;
    EntryChange& operator=(const EntryChange&) = delete;
    ~EntryChange();

private:
    std::string parent_, name_;
    bool list_ = false;
};

// Files (dos_files.cpp, dos_records.cpp).
Error FromErrno(int e, Error missing = kFileNotFound);
// Opens without blocking on a FIFO or device, then insists on a regular file. An open that may
// write never follows a symbolic link.
Error OpenNative(const std::string& path, int flags, int& fd);
inline Error CheckOpen(const File& f) { return f.fd < 0 ? kNotOpen : kOk; }
// Reads or writes the whole count of bytes, stopping early at the end of the file or an error.
ssize_t ReadFull(int fd, void* buffer, size_t bytes);
ssize_t WriteFull(int fd, const void* buffer, size_t bytes, int& err);

// Locks (dos_locks.cpp).
// A whole-file write lock held by the open file description, both as a POSIX-style lock and as a
// flock, so a second open in this process conflicts as well as another process does, whichever
// kind it takes.
bool LockWhole(int fd);
void UnlockWhole(int fd);
bool TryFlock(int fd);
// A file opened for its flock, the mark of a running program's work file: the descriptor, or -1
// when it is no plain file or another open holds the lock (a running program).
int HoldUnheldFile(const std::string& path);

// Entries (dos_entries.cpp).
// Gives the file from a second name to (which must not exist): a link, or a copy where the disk
// has no links.
Error SecondName(const std::string& from, const std::string& to);
// True when path is the file fd has open.
bool NamesOpenFile(const std::string& path, int fd);
// Removes the entry of dir only while it is still the file fd has open: a name another program
// took since is left alone.
Error RemoveHeld(const std::string& dir, const std::string& name, int fd);
// The same for the file of that device and inode.
Error RemoveSame(const std::string& dir, const std::string& name, dev_t device, ino_t inode);
// Flushes a directory's entries after a rename that lands a file in it, so that the file keeps
// its name through a crash. A failure is not the rename's: the file is in place whatever it says.
void SyncDirectory(const std::string& dir);

// Packed DOS date and time of a modification time (dos_file_time.cpp).
uint32_t PackTime(time_t t);

} // namespace dos::internal
