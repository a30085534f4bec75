// DOS names: a name resolved to a Linux path without regard to case (through the drive table),
// what it names, Linux path names, and the valid 8.3 names.
#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_internal.h"

namespace dos {

using namespace internal;

namespace {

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

// The kind of a path, from a look-up's lstat of it when that had one and it is no link (a stat
// would tell the same), else from a stat.
Kind KindFrom(const std::string& path, const struct stat& looked, struct stat* st = nullptr) {
    if (looked.st_mode == 0 || S_ISLNK(looked.st_mode)) return KindOf(path, st);
    if (st) *st = looked;
    if (S_ISREG(looked.st_mode)) return Kind::kFile;
    if (S_ISDIR(looked.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

} // namespace

namespace internal {

Kind KindOf(const std::string& path, struct stat* st) {
    struct stat s;
    if (::stat(path.c_str(), &s) != 0) return Kind::kNone;
    if (st) *st = s;
    if (S_ISREG(s.st_mode)) return Kind::kFile;
    if (S_ISDIR(s.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

// The kind of a file itself: a symbolic link is kOther whatever it points at, so nothing is
// created or written through one. Directories on the way may still be links.
Kind FileKindOf(const std::string& path, struct stat* st) {
    struct stat s;
    if (::lstat(path.c_str(), &s) != 0) return Kind::kNone;
    if (st) *st = s;
    if (S_ISREG(s.st_mode)) return Kind::kFile;
    if (S_ISDIR(s.st_mode)) return Kind::kDir;
    return Kind::kOther;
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
    if (const std::vector<std::string>* names = KeptNamesOf(d)) {
        ::close(fd);
        return LeastMatch(*names, comp);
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
    best = LeastMatch(names, comp);
    NoteDirectoryRead(d, std::move(names));
    return best;
}

Kind KindOf(const Resolved& r, struct stat* st) {
    struct stat none;
    none.st_mode = 0;
    return KindFrom(r.native, r.statKnown ? r.st : none, st);
}

// The kind of a resolved file itself (a link is kOther), from the look-up's own lstat when it
// had one.
Kind FileKindOf(const Resolved& r, struct stat* st) {
    if (!r.statKnown) return FileKindOf(r.native, st);
    if (st) *st = r.st;
    if (S_ISREG(r.st.st_mode)) return Kind::kFile;
    if (S_ISDIR(r.st.st_mode)) return Kind::kDir;
    return Kind::kOther;
}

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
    if (!fromRoot && r.drive != 0 && r.drive == TableCurrentDrive())
        for (const std::string& c : TableCurrentDir()) comps.push_back(c);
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

} // namespace internal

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
