// Drives: the table that maps drive letters to Linux directories, the current drive and
// directory, and the drives' space.
#include "platform/dos_drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_internal.h"

namespace dos {

using namespace internal;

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

} // namespace

namespace internal {

const std::string& DriveRoot(int letterIndex) { return Table().root[letterIndex]; }
int TableCurrentDrive() { return Table().current; }
const std::vector<std::string>& TableCurrentDir() { return Table().currentDir; }

int DriveNumber(std::string_view& name) {
    if (name.size() >= 2 && name[1] == ':') {
        char c = Upper(name[0]);
        name.remove_prefix(2);
        if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
        return -1;
    }
    return Table().current;
}

} // namespace internal

const std::string& ReloadDrives() {
    LoadDrives();
    return drives.error;
}

const std::string& DriveTableError() { return Table().error; }

bool HomeOnNoDrive() { return Table().homeOnNoDrive; }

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

} // namespace dos
