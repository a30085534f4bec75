#include "platform/dos.h"

#include "platform/fault_seam.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

namespace {

// Drive roots, index 0 = A:. An empty entry is a drive that does not exist; "." is the working
// directory (C: when QLM_DRIVES is unset), kept relative so that it follows a change of it. The
// current directory is the working directory's place below the current drive's root, as its
// components are spelt on disk.
struct DriveTable {
    bool loaded = false;
    std::string root[26];
    int current = 3; // 1 = A:
    std::vector<std::string> currentDir;
    std::string error;
    bool homeOnNoDrive = false; // the error is only that the working directory is on no drive
};
DriveTable drives;

std::string Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// The canonical form of an existing directory (symbolic links resolved); empty when it has none.
std::string Canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

// The components of canonical path below canonical root, or false when it lies outside.
bool Below(const std::string& root, const std::string& path, std::vector<std::string>& comps) {
    comps.clear();
    if (path.compare(0, root.size(), root) != 0) return false;
    std::string_view rest = std::string_view(path).substr(root.size());
    if (root != "/" && !rest.empty() && rest.front() != '/') return false;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '/') {
            if (i > start) comps.emplace_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }
    return true;
}

// One entry "L=/dir" into the table; the reason it is malformed, or empty.
std::string TakeEntry(std::string_view item, bool (&named)[26]) {
    size_t eq = item.find('=');
    if (eq == std::string_view::npos) return "no \"=\" between a drive letter and a directory";
    std::string letter = Trimmed(item.substr(0, eq));
    char l = letter.size() == 1 ? letter[0] : 0;
    if (l >= 'a' && l <= 'z') l = char(l - 32);
    if (l < 'A' || l > 'Z') return "\"" + letter + "\" is not a drive letter A-Z";
    std::string dir = Trimmed(item.substr(eq + 1));
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    int index = l - 'A';
    if (named[index]) return std::string("drive ") + l + ": is named twice";
    named[index] = true;
    drives.root[index] = dir;
    if (dir.empty()) return "the directory is empty";
    if (dir.front() != '/') return "the directory " + dir + " is not an absolute path";
    struct stat s;
    if (::stat(dir.c_str(), &s) != 0) return "the directory " + dir + " does not exist";
    if (!S_ISDIR(s.st_mode)) return dir + " is not a directory";
    return {};
}

// Reads QLM_DRIVES. A malformed entry, or a working directory on none of the drives, is kept as
// the table's error (the programs refuse to start on it); the well-formed entries still count,
// and relative names then resolve from the root of C:.
void LoadDrives() {
    drives = DriveTable{};
    drives.loaded = true;
    const char* env = std::getenv("QLM_DRIVES");
    std::string value = Trimmed(env ? env : "");
    if (value.empty()) {
        drives.root[2] = ".";
        return;
    }
    bool named[26] = {};
    std::string_view table = value;
    for (;;) {
        size_t comma = table.find(',');
        std::string item = Trimmed(table.substr(0, comma));
        std::string why =
            item.empty() ? "an empty entry (two commas, or one at an end)" : TakeEntry(item, named);
        if (!why.empty() && drives.error.empty())
            drives.error = item.empty() ? "QLM_DRIVES has " + why
                                        : "QLM_DRIVES entry \"" + item + "\": " + why;
        if (comma == std::string_view::npos) break;
        table.remove_prefix(comma + 1);
    }
    if (!drives.error.empty()) return;
    // The current drive is the one whose directory holds the working directory (the deepest,
    // when drives nest), compared with symbolic links resolved.
    std::string cwd;
    if (char* here = ::getcwd(nullptr, 0)) {
        cwd = Canonical(here);
        std::free(here);
    }
    size_t best = 0;
    for (int d = 0; d < 26; ++d) {
        if (drives.root[d].empty()) continue;
        std::string root = Canonical(drives.root[d]);
        std::vector<std::string> comps;
        if (root.empty() || cwd.empty() || !Below(root, cwd, comps)) continue;
        if (best == 0 || root.size() > best) {
            best = root.size();
            drives.current = d + 1;
            drives.currentDir = std::move(comps);
        }
    }
    if (best == 0) {
        drives.error = "QLM_DRIVES \"" + value + "\": the working directory " +
                       (cwd.empty() ? std::string("(unknown)") : cwd) +
                       " lies on none of its drives";
        drives.homeOnNoDrive = true;
    }
}

const DriveTable& Table() {
    if (!drives.loaded) LoadDrives();
    return drives;
}

const std::string& DriveRoot(int letterIndex) { return Table().root[letterIndex]; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool IsLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'Z'; }

std::string UpperText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// DOS cuts a name to 8 characters and its extension to 3 when it makes an entry.
std::string Cut83(std::string_view comp) {
    size_t dot = comp.find('.');
    std::string_view base = comp.substr(0, dot);
    std::string out(base.substr(0, 8));
    if (dot != std::string_view::npos) {
        std::string_view ext = comp.substr(dot + 1);
        size_t dot2 = ext.find('.');
        ext = ext.substr(0, std::min<size_t>(dot2, 3));
        if (!ext.empty()) out += "." + std::string(ext);
    }
    return out;
}

std::string Join(const std::string& dir, std::string_view name) {
    if (dir == ".") return std::string(name);
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

enum class Kind { kNone, kFile, kDir, kOther };

Kind KindOf(const std::string& path, struct stat* st = nullptr) {
    struct stat s;
    if (::stat(path.c_str(), &s) != 0) return Kind::kNone;
    if (st) *st = s;
    if (S_ISREG(s.st_mode)) return Kind::kFile;
    if (S_ISDIR(s.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

// The kind of a file itself: a symbolic link is kOther whatever it points at, so nothing is
// created or written through one. Directories on the way may still be links.
Kind FileKindOf(const std::string& path, struct stat* st = nullptr) {
    struct stat s;
    if (::lstat(path.c_str(), &s) != 0) return Kind::kNone;
    if (st) *st = s;
    if (S_ISREG(s.st_mode)) return Kind::kFile;
    if (S_ISDIR(s.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

// The names of directories read whole, kept while a NameScope lives so that one operation reads
// a directory at most once. A list is found by the directory's device and inode (two paths to
// one directory share it) and holds while the directory's change time is the one noted, so that
// a change another process makes, as far as the time shows it, has the directory read again.
// Each change this layer makes updates the list from the disk (EntryChange).
struct KeptNames {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec changed = {};
    std::vector<std::string> names;
};
int nameScopes = 0;
std::vector<KeptNames> kept;
uint64_t directoryPasses = 0;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The kept list of the directory whose stat is d; a list that is no longer current goes.
KeptNames* KeptFor(const struct stat& d) {
    for (size_t k = 0; k < kept.size(); ++k) {
        if (kept[k].dev != d.st_dev || kept[k].ino != d.st_ino) continue;
        if (SameTime(kept[k].changed, d.st_ctim)) return &kept[k];
        kept.erase(kept.begin() + std::ptrdiff_t(k));
        return nullptr;
    }
    return nullptr;
}

// Around one change this layer makes to the entry name of directory parent: the kept list of
// parent is checked before (another process's change drops it) and brought up to date after, from
// what the disk then holds under that name, with the directory's new change time.
class EntryChange {
public:
    EntryChange(std::string parent, std::string name)
        : parent_(std::move(parent)), name_(std::move(name)) {
        struct stat d;
        if (!kept.empty() && ::stat(parent_.c_str(), &d) == 0) list_ = KeptFor(d) != nullptr;
    }
    EntryChange(const EntryChange&) = delete;
    EntryChange& operator=(const EntryChange&) = delete;
    ~EntryChange() {
        if (!list_) return;
        struct stat d;
        if (::stat(parent_.c_str(), &d) != 0) return;
        for (KeptNames& k : kept) {
            if (k.dev != d.st_dev || k.ino != d.st_ino) continue;
            std::erase(k.names, name_);
            struct stat s;
            if (::lstat(Join(parent_, name_).c_str(), &s) == 0) k.names.push_back(name_);
            k.changed = d.st_ctim;
        }
    }

private:
    std::string parent_, name_;
    bool list_ = false;
};

// Of the names equal to comp without regard to case, the first in name order; empty when none.
std::string LeastMatch(const std::vector<std::string>& names, std::string_view comp) {
    std::string best;
    for (const std::string& n : names)
        if (EqualNoCase(n, comp) && (best.empty() || n < best)) best = n;
    return best;
}

// A read of a whole directory costs about a third of a microsecond an entry (some 32 bytes of
// its size), a look-up of one name about a microsecond. A name with few letters is therefore
// looked up in every spelling of its letters when the directory is larger than this many bytes
// for each spelling: a missing DIR.TMP in an area of 65,535 files takes 64 look-ups, not a pass
// over 2 MB of directory.
constexpr int64_t kDirBytesPerSpelling = 96;
constexpr int kMostProbedLetters = 14;

// The first in name order of the spellings that exist; false when a look-up failed for another
// reason than a missing name (no search permission), which only reading the directory answers.
bool LeastSpelling(int dirFd, std::string_view comp, std::string& best) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < comp.size(); ++i)
        if (IsLetter(comp[i])) letters.push_back(i);
    std::string spelling(comp);
    best.clear();
    for (uint32_t pick = 0; pick < (1u << letters.size()); ++pick) {
        for (size_t k = 0; k < letters.size(); ++k) {
            char c = Upper(comp[letters[k]]);
            spelling[letters[k]] = pick >> k & 1 ? c : char(c + 32);
        }
        struct stat s;
        if (::fstatat(dirFd, spelling.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return false;
        } else if (best.empty() || spelling < best) {
            best = spelling;
        }
    }
    return true;
}

// Finds the entry of dir whose name equals comp without regard to case: the exact spelling
// first, then the upper-case one, then the first match in name order. Empty when none. When the
// look-up itself had the entry's lstat, it is left in *found; otherwise found->st_mode is 0.
std::string MatchEntry(const std::string& dir, std::string_view comp, struct stat* found) {
    found->st_mode = 0;
    std::string exact(comp);
    if (::lstat(Join(dir, exact).c_str(), found) == 0) return exact;
    std::string upper = UpperText(comp);
    if (upper != exact && ::lstat(Join(dir, upper).c_str(), found) == 0) return upper;
    found->st_mode = 0;
    if (comp.find('\0') != std::string_view::npos) return {}; // no entry holds a NUL
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat d;
    if (::fstat(fd, &d) != 0) {
        ::close(fd);
        return {};
    }
    if (nameScopes > 0)
        if (const KeptNames* k = KeptFor(d)) {
            ::close(fd);
            return LeastMatch(k->names, comp);
        }
    size_t letters = size_t(std::count_if(comp.begin(), comp.end(), IsLetter));
    std::string best;
    if (letters <= kMostProbedLetters &&
        (int64_t(1) << letters) * kDirBytesPerSpelling <= int64_t(d.st_size) &&
        LeastSpelling(fd, comp, best)) {
        if (best.empty() || ::fstatat(fd, best.c_str(), found, AT_SYMLINK_NOFOLLOW) != 0)
            found->st_mode = 0;
        ::close(fd);
        return best;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return {};
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(listing)) names.emplace_back(e->d_name);
    ::closedir(listing);
    ++directoryPasses;
    best = LeastMatch(names, comp);
    if (nameScopes > 0) kept.push_back({d.st_dev, d.st_ino, d.st_ctim, std::move(names)});
    return best;
}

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

// The kind of a path, from a look-up's lstat of it when that had one and it is no link (a stat
// would tell the same), else from a stat.
Kind KindFrom(const std::string& path, const struct stat& looked, struct stat* st = nullptr) {
    if (looked.st_mode == 0 || S_ISLNK(looked.st_mode)) return KindOf(path, st);
    if (st) *st = looked;
    if (S_ISREG(looked.st_mode)) return Kind::kFile;
    if (S_ISDIR(looked.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

Kind KindOf(const Resolved& r, struct stat* st = nullptr) {
    struct stat none;
    none.st_mode = 0;
    return KindFrom(r.native, r.statKnown ? r.st : none, st);
}

// The kind of a resolved file itself (a link is kOther), from the look-up's own lstat when it
// had one.
Kind FileKindOf(const Resolved& r, struct stat* st = nullptr) {
    if (!r.statKnown) return FileKindOf(r.native, st);
    if (st) *st = r.st;
    if (S_ISREG(r.st.st_mode)) return Kind::kFile;
    if (S_ISDIR(r.st.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

int DriveNumber(std::string_view& name) {
    if (name.size() >= 2 && name[1] == ':') {
        char c = Upper(name[0]);
        name.remove_prefix(2);
        if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
        return -1;
    }
    return Table().current;
}

// A Linux path name (LinuxPathName): the path between two NUL bytes, which neither a Linux
// path nor a DOS name holds, then the DOS name below it.
constexpr char kLinuxPathMark = '\0';

Resolved Resolve(std::string_view name) {
    Resolved r;
    std::string linuxPath;
    const std::string* rootOf = &linuxPath;
    if (IsLinuxPathName(name)) {
        const size_t end = name.find(kLinuxPathMark, 1);
        linuxPath = name.substr(1, end == std::string_view::npos ? end : end - 1);
        name = end == std::string_view::npos ? std::string_view{} : name.substr(end + 1);
    } else {
        r.drive = DriveNumber(name);
        if (r.drive < 1) return r;
        rootOf = &DriveRoot(r.drive - 1);
    }
    const std::string& root = *rootOf;
    if (root.empty()) return r;
    r.driveOk = true;

    // Components; "." stays, ".." goes up but never above the drive's root (or the Linux path).
    // A name that does not start at the root starts in the drive's current directory (the root,
    // but for the current drive).
    std::vector<std::string_view> comps;
    bool fromRoot = !name.empty() && (name.front() == '\\' || name.front() == '/');
    if (!fromRoot && r.drive != 0 && r.drive == Table().current)
        for (const std::string& c : Table().currentDir) comps.push_back(c);
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            std::string_view c = name.substr(start, i - start);
            start = i + 1;
            if (c.empty() || c == ".") continue;
            if (c == "..") {
                if (!comps.empty()) comps.pop_back();
                continue;
            }
            comps.push_back(c);
        }
    }
    std::string dir = root;
    // A Linux path alone names what it names, a file or a directory.
    if (comps.empty() && r.drive == 0) {
        const size_t end = root.find_last_not_of('/');
        const size_t slash = end == std::string::npos ? 0 : root.find_last_of('/', end);
        r.parent = slash == std::string::npos ? "." : root.substr(0, slash == 0 ? 1 : slash);
        r.last = end == std::string::npos || slash == std::string::npos
                     ? root.substr(0, end + 1)
                     : root.substr(slash + 1, end - slash);
        r.isRoot = end == std::string::npos;
        r.native = root;
        r.found = FileKindOf(root) != Kind::kNone;
        r.parentOk = r.found || KindOf(r.parent) == Kind::kDir;
        return r;
    }
    // A drive whose directory is missing (an unmounted disk) has no paths at all. An entry
    // found in it shows that it is there; only a first component not found asks.
    if (comps.empty()) {
        r.isRoot = true;
        r.parentOk = r.found = KindOf(dir) == Kind::kDir;
        r.parent = dir;
        r.native = dir;
        return r;
    }
    r.parentOk = true;
    for (size_t k = 0; k < comps.size(); ++k) {
        bool lastComp = k + 1 == comps.size();
        std::string entry;
        struct stat looked;
        looked.st_mode = 0;
        if (r.parentOk) {
            entry = MatchEntry(dir, comps[k], &looked);
            if (entry.empty() && k == 0) r.parentOk = KindOf(dir) == Kind::kDir;
            if (entry.empty() && r.parentOk) {
                std::string cut = Cut83(comps[k]);
                if (cut.size() != comps[k].size()) entry = MatchEntry(dir, cut, &looked);
            }
        }
        bool exists = !entry.empty();
        if (!exists) entry = UpperText(Cut83(comps[k]));
        if (lastComp) {
            r.parent = dir;
            r.last = entry;
            r.found = exists;
            r.statKnown = exists && looked.st_mode != 0 && !S_ISLNK(looked.st_mode);
            if (r.statKnown) r.st = looked;
        } else if (!exists || KindFrom(Join(dir, entry), looked) != Kind::kDir) {
            r.parentOk = false;
        }
        dir = Join(dir, entry);
    }
    r.native = dir;
    return r;
}

Error FromErrno(int e, Error missing = kFileNotFound) {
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

bool NoWriteBits(const struct stat& s) { return (s.st_mode & 0222) == 0; }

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

// A whole-file write lock held by the open file description, both as a POSIX-style lock and as a
// flock, so a second open in this process conflicts as well as another process does, whichever
// kind it takes.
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

// Opens without blocking on a FIFO or device, then insists on a regular file. An open that may
// write never follows a symbolic link.
Error OpenNative(const std::string& path, int flags, int& fd) {
    const int noFollow = (flags & O_ACCMODE) == O_RDONLY ? 0 : O_NOFOLLOW;
    fd = seam::Open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | noFollow, 0666);
    if (fd < 0) return FromErrno(errno);
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        seam::Close(fd);
        fd = -1;
        return kAccessDenied;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return kOk;
}

// Reads or writes the whole count of bytes, stopping early at the end of the file or an error.
ssize_t ReadFull(int fd, void* buffer, size_t bytes) {
    size_t got = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (got < bytes) {
        ssize_t n = ::read(fd, p + got, bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return got > 0 ? ssize_t(got) : -1;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

ssize_t WriteFull(int fd, const void* buffer, size_t bytes, int& err) {
    size_t put = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    err = 0;
    while (put < bytes) {
        ssize_t n = seam::Write(fd, p + put, bytes - put);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        put += size_t(n);
    }
    return ssize_t(put);
}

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

// Gives the file from a second name to (which must not exist): a link, or a copy where the disk
// has no links.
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

Error CheckOpen(const File& f) { return f.fd < 0 ? kNotOpen : kOk; }

// Moves the position back to the end of the last whole record after a short transfer.
void BackToWhole(File& f, size_t bytes) {
    size_t partial = bytes % f.recordSize;
    if (partial) (void)::lseek(f.fd, -off_t(partial), SEEK_CUR);
}

uint32_t PackLocalTime(time_t t);

uint32_t PackTime(time_t t) {
    // The files of a directory are often made in one second: the last answer is kept.
    static thread_local time_t lastTime = -1;
    static thread_local uint32_t lastPacked = 0;
    if (t == lastTime && t != -1) return lastPacked;
    lastPacked = PackLocalTime(t);
    lastTime = t;
    return lastPacked;
}

uint32_t PackLocalTime(time_t t) {
    struct tm tm;
    if (!::localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 5 | 1u) << 16; // 1 Jan 1980, the first date DOS holds
    if (year > 2107) year = 2107;
    uint32_t date = uint32_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    uint32_t tod = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | std::min(tm.tm_sec, 59) / 2);
    return date << 16 | tod;
}

// DOS 8.3 pattern match: both sides are laid out as 8 + 3 blank-padded fields, "*" fills its
// field with "?", and "?" matches any character, the padding included.
void Fields(std::string_view n, char out[11], bool pattern) {
    std::memset(out, ' ', 11);
    size_t dot = n.find('.');
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    auto fill = [&](std::string_view s, char* f, size_t width) {
        for (size_t i = 0; i < width && i < s.size(); ++i) {
            if (pattern && s[i] == '*') {
                for (size_t k = i; k < width; ++k) f[k] = '?';
                return;
            }
            f[i] = Upper(s[i]);
        }
    };
    fill(base, out, 8);
    fill(ext, out + 8, 3);
}

bool Matches(std::string_view pattern, std::string_view name) {
    char p[11], n[11];
    Fields(pattern, p, true);
    Fields(name, n, false);
    for (int i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

} // namespace

const std::string& ReloadDrives() {
    LoadDrives();
    return drives.error;
}

const std::string& DriveTableError() { return Table().error; }

bool HomeOnNoDrive() { return Table().homeOnNoDrive; }

std::string LinuxPathName(std::string_view linuxPath) {
    std::string name(1, kLinuxPathMark);
    name += linuxPath;
    name += kLinuxPathMark;
    return name;
}

bool IsLinuxPathName(std::string_view name) {
    return !name.empty() && name.front() == kLinuxPathMark;
}

std::string NameText(std::string_view name) {
    if (!IsLinuxPathName(name)) return std::string(name);
    const size_t end = name.find(kLinuxPathMark, 1);
    std::string out(name.substr(1, end == std::string_view::npos ? end : end - 1));
    std::string_view below = end == std::string_view::npos ? "" : name.substr(end + 1);
    while (!below.empty() && (below.front() == '\\' || below.front() == '/'))
        below.remove_prefix(1);
    if (below.empty()) return out;
    if (out.empty() || out.back() != '/') out += '/';
    for (char c : below) out += c == '\\' ? '/' : c;
    return out;
}

int CurrentDrive() { return Table().current; }

std::string CurrentDirectory() {
    std::string out(1, char('A' + Table().current - 1));
    out += ":\\";
    for (size_t i = 0; i < Table().currentDir.size(); ++i) {
        if (i) out += '\\';
        out += UpperText(Table().currentDir[i]);
    }
    return out;
}

uint64_t DirectoryPasses() { return directoryPasses; }

NameScope::NameScope() { ++nameScopes; }
NameScope::NameScope(const NameScope&) { ++nameScopes; }
NameScope::~NameScope() {
    if (--nameScopes == 0) kept.clear();
}

// The lock lives on the open file description, so it goes with the descriptor; closing it lets go
// of both kinds. No explicit unlock: a child forked meanwhile that closes its copy must not take
// the parent's lock away.
File::File(File&& other) noexcept
    : fd(std::exchange(other.fd, -1)), recordSize(std::exchange(other.recordSize, 128)),
      access(std::exchange(other.access, Access::kReadWrite)), name(std::move(other.name)) {
    other.name.clear();
}

File& File::operator=(File&& other) noexcept {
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
    if (fd >= 0) (void)Close(*this);
}

bool IsOpen(const File& f) { return f.fd >= 0; }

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
        rc = OpenNative(r.native, O_RDWR | O_CREAT | (lock ? 0 : O_TRUNC), fd);
    }
    if (rc != kOk) return rc == kFileNotFound ? kPathNotFound : rc;
    if (lock) {
        if (!LockWhole(fd)) {
            seam::Close(fd);
            return kAccessDenied;
        }
        if (seam::Ftruncate(fd, 0) != 0) {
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
    f.fd = -1;
    return rc;
}

Error Seek(File& f, int64_t record) {
    if (Error rc = CheckOpen(f)) return rc;
    if (record < 0) return kSeekError;
    if (::lseek(f.fd, off_t(record) * off_t(f.recordSize), SEEK_SET) < 0) return kSeekError;
    return kOk;
}

Error Read(File& f, void* buffer, uint32_t records) {
    if (Error rc = CheckOpen(f)) return rc;
    size_t bytes = size_t(records) * f.recordSize;
    ssize_t got = ReadFull(f.fd, buffer, bytes);
    if (got < 0) return FromErrno(errno);
    if (size_t(got) < bytes) {
        BackToWhole(f, size_t(got));
        return kReadPastEnd;
    }
    return kOk;
}

Error Write(File& f, const void* buffer, uint32_t records) {
    if (Error rc = CheckOpen(f)) return rc;
    if (f.access == Access::kRead) return kNotOpenForOutput;
    size_t bytes = size_t(records) * f.recordSize;
    int err = 0;
    ssize_t put = WriteFull(f.fd, buffer, bytes, err);
    if (size_t(put) < bytes)
        return err && err != ENOSPC && err != EDQUOT ? FromErrno(err) : kWriteFailed;
    return kOk;
}

Error ReadBlock(File& f, void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (Error rc = CheckOpen(f)) return rc;
    ssize_t got = ReadFull(f.fd, buffer, size_t(count) * f.recordSize);
    if (got < 0) return FromErrno(errno);
    done = uint32_t(size_t(got) / f.recordSize);
    BackToWhole(f, size_t(got));
    return kOk;
}

Error WriteBlock(File& f, const void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (Error rc = CheckOpen(f)) return rc;
    if (f.access == Access::kRead) return kNotOpenForOutput;
    int err = 0;
    ssize_t put = WriteFull(f.fd, buffer, size_t(count) * f.recordSize, err);
    done = uint32_t(size_t(put) / f.recordSize);
    if (put == 0 && err && err != ENOSPC && err != EDQUOT) return FromErrno(err);
    return kOk;
}

Error RecordCount(File& f, int64_t& records) {
    records = 0;
    int64_t bytes = 0;
    if (Error rc = ByteSize(f, bytes)) return rc;
    records = bytes / f.recordSize;
    return kOk;
}

Error ByteSize(File& f, int64_t& bytes) {
    bytes = 0;
    if (Error rc = CheckOpen(f)) return rc;
    struct stat s;
    if (::fstat(f.fd, &s) != 0) return FromErrno(errno);
    bytes = int64_t(s.st_size);
    return kOk;
}

Error Position(File& f, int64_t& record) {
    record = 0;
    if (Error rc = CheckOpen(f)) return rc;
    off_t at = ::lseek(f.fd, 0, SEEK_CUR);
    if (at < 0) return FromErrno(errno);
    record = int64_t(at) / f.recordSize;
    return kOk;
}

Error Truncate(File& f) {
    if (Error rc = CheckOpen(f)) return rc;
    if (f.access == Access::kRead) return kNotOpenForOutput;
    off_t at = ::lseek(f.fd, 0, SEEK_CUR);
    if (at < 0 || seam::Ftruncate(f.fd, at) != 0) return FromErrno(errno);
    return kOk;
}

Error Sync(File& f) {
    if (Error rc = CheckOpen(f)) return rc;
    if (seam::Fsync(f.fd) != 0 && errno != EINVAL) return FromErrno(errno);
    return kOk;
}

Error Lock(File& f) {
    if (Error rc = CheckOpen(f)) return rc;
    return LockWhole(f.fd) ? kOk : kAccessDenied;
}

void Unlock(File& f) {
    if (f.fd >= 0) UnlockWhole(f.fd);
}

Error GetFileTime(File& f, uint32_t& packed) {
    packed = 0;
    if (Error rc = CheckOpen(f)) return rc;
    struct stat s;
    if (::fstat(f.fd, &s) != 0) return FromErrno(errno);
    packed = PackTime(s.st_mtime);
    return kOk;
}

Error SetFileTime(File& f, uint32_t packed) {
    if (Error rc = CheckOpen(f)) return rc;
    uint32_t date = packed >> 16, tod = packed & 0xFFFF;
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = int(date >> 9) + 80;
    tm.tm_mon = int((date >> 5) & 15) - 1;
    tm.tm_mday = int(date & 31);
    tm.tm_hour = int(tod >> 11);
    tm.tm_min = int((tod >> 5) & 63);
    tm.tm_sec = int(tod & 31) * 2;
    tm.tm_isdst = -1;
    time_t t = ::mktime(&tm);
    if (t == time_t(-1)) return kAccessDenied;
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = t;
    ts[1].tv_nsec = 0;
    if (::futimens(f.fd, ts) != 0) return FromErrno(errno);
    return kOk;
}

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

namespace {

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

} // namespace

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
    EntryChange gone(a.parent, a.last), made(b.parent, b.last);
    if (seam::Rename(a.native.c_str(), b.native.c_str()) != 0)
        return FromErrno(errno, kFileNotFound);
    return kOk;
}

namespace {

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

Error CreateWorkFile(WorkFile& w, std::string_view target, std::string_view workName,
                     uint32_t recordSize) {
    w.target = std::string(target);
    w.name = std::string(workName);
    w.error = IsReadOnly(target) ? kAccessDenied : Create(w.file, workName, recordSize);
    return w.error;
}

Error WriteWork(WorkFile& w, const void* buffer, uint32_t count) {
    if (w.error != kOk) return w.error;
    uint32_t done = 0;
    Error rc = WriteBlock(w.file, buffer, count, done);
    if (rc == kOk && done != count) rc = kWriteFailed;
    w.error = rc;
    w.written += int64_t(done) * w.file.recordSize;
    // Only a start: the flush at the commit is what makes the file durable, and reports.
    constexpr int64_t kWritebackBytes = 1 << 20;
    if (rc == kOk && w.written - w.sentToDisk >= kWritebackBytes) {
        (void)seam::SyncFileRange(w.file.fd, w.sentToDisk, w.written - w.sentToDisk,
                                  SYNC_FILE_RANGE_WRITE);
        w.sentToDisk = w.written;
    }
    return rc;
}

Error CommitWorkFile(WorkFile& w, std::string_view backup) {
    if (w.error == kOk) w.error = Sync(w.file);
    if (IsOpen(w.file)) {
        Error rc = Close(w.file);
        if (w.error == kOk) w.error = rc;
    }
    if (w.error == kOk && !backup.empty()) w.error = KeepBackup(w.target, backup);
    if (w.error == kOk) w.error = Replace(w.name, w.target);
    if (w.error != kOk) (void)Erase(w.name);
    return w.error;
}

void DiscardWorkFile(WorkFile& w) {
    if (IsOpen(w.file)) (void)Close(w.file);
    (void)Erase(w.name);
}

namespace {

constexpr std::string_view kArrivingPrefix = ".QLM-ARRIVING.";
constexpr std::string_view kReplacedPrefix = ".QLM-REPLACED.";
constexpr int kMostArrivalNames = 1000;

bool IsArrivalName(std::string_view name) {
    return name.starts_with(kArrivingPrefix) || name.starts_with(kReplacedPrefix);
}

bool TryFlock(int fd) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0;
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
    const std::string path = Join(dir, name);
    if (!NamesOpenFile(path, fd)) return kFileNotFound;
    EntryChange gone(dir, name);
    return seam::Unlink(path.c_str()) == 0 ? kOk : FromErrno(errno);
}

// An arrival's file opened for its flock: the descriptor, or -1 when it is no plain file or
// another open holds the lock (a running program).
int HoldArrivalFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || !TryFlock(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> TakeLeftArrivals(std::string_view directory, bool remove) {
    std::vector<std::string> left;
    Resolved r = Resolve(directory);
    if (!r.driveOk || !r.parentOk || !r.found || KindOf(r) != Kind::kDir) return left;
    DIR* d = ::opendir(r.native.c_str());
    if (!d) return left;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        if (IsArrivalName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        int fd = HoldArrivalFile(Join(r.native, name));
        if (fd < 0) continue;
        if (!remove || RemoveHeld(r.native, name, fd) == kOk) left.push_back(name);
        ::close(fd);
    }
    return left;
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
        int fd = HoldArrivalFile(path);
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

void RemoveLeftArrivals(std::string_view directory) { (void)TakeLeftArrivals(directory, true); }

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

bool Exists(std::string_view name) {
    Resolved r = Resolve(name);
    return r.driveOk && r.parentOk && r.found && FileKindOf(r) == Kind::kFile;
}

bool IsOtherThanFile(std::string_view name) {
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk || !r.found || r.isRoot) return false;
    Kind kind = FileKindOf(r);
    return kind != Kind::kNone && kind != Kind::kFile;
}

bool IsReadOnly(std::string_view name) {
    Resolved r = Resolve(name);
    struct stat s;
    return r.driveOk && r.parentOk && r.found && FileKindOf(r, &s) == Kind::kFile && NoWriteBits(s);
}

bool DirectoryExists(std::string_view name) {
    Resolved r = Resolve(name);
    return r.driveOk && r.parentOk && r.found && KindOf(r) == Kind::kDir;
}

bool SameFile(std::string_view a, std::string_view b) {
    Resolved ra = Resolve(a), rb = Resolve(b);
    if (!ra.found || !rb.found || !ra.parentOk || !rb.parentOk) return false;
    struct stat sa, sb;
    if (::stat(ra.native.c_str(), &sa) != 0 || ::stat(rb.native.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsHomeDirectory(std::string_view name) {
    Resolved r = Resolve(name);
    if (!r.driveOk || !r.parentOk || !r.found) return false;
    struct stat dir, home;
    if (::stat(r.native.c_str(), &dir) != 0 || ::stat(".", &home) != 0) return false;
    return S_ISDIR(dir.st_mode) && dir.st_dev == home.st_dev && dir.st_ino == home.st_ino;
}

Error FindFirst(std::string_view mask, uint8_t attr, SearchRec& rec) {
    rec = SearchRec{};
    std::string_view m = mask;
    std::string prefix;
    const bool linuxPath = IsLinuxPathName(m);
    if (!linuxPath && m.size() >= 2 && m[1] == ':') {
        prefix = std::string(m.substr(0, 2));
        m.remove_prefix(2);
    }
    size_t cut = m.find_last_of("\\/");
    // A Linux path is the directory as a whole, whatever it holds: the pattern comes after it.
    if (const size_t end = linuxPath ? m.find(kLinuxPathMark, 1) : std::string_view::npos;
        end != std::string_view::npos && (cut == std::string_view::npos || cut < end))
        cut = end;
    std::string_view dirPart =
        cut == std::string_view::npos ? std::string_view{} : m.substr(0, cut + 1);
    std::string_view pattern = cut == std::string_view::npos ? m : m.substr(cut + 1);
    Resolved r = Resolve(prefix + std::string(dirPart));
    if (!r.driveOk || !r.parentOk || !r.found || KindOf(r) != Kind::kDir) return kPathNotFound;
    rec.dir = r.native;
    rec.pattern = UpperText(pattern.empty() ? std::string_view("*.*") : pattern);
    rec.mask = attr;

    // A plain name (the file list's date look-up) needs no pass over the whole directory.
    if (rec.pattern.find_first_of("*?") == std::string::npos) {
        struct stat looked;
        std::string n = MatchEntry(rec.dir, rec.pattern, &looked);
        if (!n.empty() && IsValid83(n)) rec.entries = n + '\n';
        return FindNext(rec);
    }
    std::vector<std::pair<std::string, std::string>> names; // upper-cased, as spelt
    DIR* d = ::opendir(rec.dir.c_str());
    if (!d) return kPathNotFound;
    // Kept open for the search: FindNext looks its names up in it, not by their whole paths.
    rec.open = std::shared_ptr<void>(d, [](void* p) { ::closedir(static_cast<DIR*>(p)); });
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (!IsValid83(n) || !Matches(rec.pattern, n)) continue;
        names.emplace_back(UpperText(n), std::string(n));
    }
    // Sorted by the upper-cased name; two spellings of one name are reported once.
    std::sort(names.begin(), names.end());
    const std::string* last = nullptr;
    for (const auto& [upper, n] : names) {
        if (last && upper == *last) continue;
        last = &upper;
        rec.entries += n;
        rec.entries += '\n';
    }
    return FindNext(rec);
}

Error FindNext(SearchRec& rec) {
    while (rec.next < rec.entries.size()) {
        size_t end = rec.entries.find('\n', rec.next);
        if (end == std::string::npos) end = rec.entries.size();
        std::string n = rec.entries.substr(rec.next, end - rec.next);
        rec.next = end + 1;
        struct stat s;
        Kind kind = Kind::kNone;
        if (!rec.open) {
            kind = FileKindOf(Join(rec.dir, n), &s);
        } else if (::fstatat(::dirfd(static_cast<DIR*>(rec.open.get())), n.c_str(), &s,
                             AT_SYMLINK_NOFOLLOW) == 0) {
            kind = S_ISREG(s.st_mode)   ? Kind::kFile
                   : S_ISDIR(s.st_mode) ? Kind::kDir
                                        : Kind::kOther;
        }
        if (kind == Kind::kNone || kind == Kind::kOther) continue;
        if (kind == Kind::kDir && !(rec.mask & kDirectory)) continue;
        rec.name = UpperText(n);
        rec.attr = kind == Kind::kDir ? uint8_t(kDirectory)
                   : NoWriteBits(s)   ? uint8_t(kReadOnly)
                                      : 0;
        rec.time = PackTime(s.st_mtime);
        rec.size = kind == Kind::kDir ? 0 : int64_t(s.st_size);
        return kOk;
    }
    return kNoMoreFiles;
}

int64_t DiskFree(int drive) {
    if (drive == 0) drive = CurrentDrive();
    if (!DriveExists(drive)) return -1;
    struct statvfs v;
    if (::statvfs(DriveRoot(drive - 1).c_str(), &v) != 0) return -1;
    return int64_t(v.f_bavail) * int64_t(v.f_frsize);
}

int64_t DiskSize(int drive) {
    if (drive == 0) drive = CurrentDrive();
    if (!DriveExists(drive)) return -1;
    struct statvfs v;
    if (::statvfs(DriveRoot(drive - 1).c_str(), &v) != 0) return -1;
    return int64_t(v.f_blocks) * int64_t(v.f_frsize);
}

bool DriveExists(int drive) {
    if (drive == 0) drive = CurrentDrive();
    if (drive < 1 || drive > 26) return false;
    return !DriveRoot(drive - 1).empty();
}

int DriveOf(std::string_view path) {
    int d = DriveNumber(path);
    return d < 1 ? 0 : d;
}

std::string NativePath(std::string_view name) {
    Resolved r = Resolve(name);
    if (!r.driveOk) return {};
    return r.native;
}

bool IsValid83(std::string_view name) {
    static constexpr std::string_view kBad = "\\/:*?\"<>|+,;=[] .";
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (std::string_view part : {base, ext})
        for (char c : part)
            if (uint8_t(c) < 32 || uint8_t(c) == 127 || kBad.find(c) != std::string_view::npos)
                return false;
    return true;
}

} // namespace dos
