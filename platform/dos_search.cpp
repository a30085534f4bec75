// Directory search: FindFirst and FindNext with DOS 8.3 patterns and attribute masks.
#include "platform/dos_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_internal.h"

namespace dos {

using namespace internal;

namespace {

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

namespace {

// A found name as the search orders it: upper-cased, then as spelt, each padded with NULs (a
// valid 8.3 name has at most 12 characters and none of them NUL), so that one memcmp orders them
// as the two strings would, without a string of its own for each.
struct FoundName {
    char upper[13];
    char spelt[13];
    static FoundName Of(std::string_view n) {
        FoundName f;
        std::memset(&f, 0, sizeof f);
        for (size_t i = 0; i < n.size(); ++i) {
            f.spelt[i] = n[i];
            f.upper[i] = Upper(n[i]);
        }
        return f;
    }
    bool operator<(const FoundName& o) const { return std::memcmp(this, &o, sizeof o) < 0; }
};

Error Search(std::string_view mask, uint8_t attr, SearchRec& rec,
             std::vector<std::string>* unseen) {
    rec = SearchRec{};
    if (unseen) unseen->clear();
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
    std::vector<FoundName> names;
    DIR* d = ::opendir(rec.dir.c_str());
    if (!d) return kPathNotFound;
    // Kept open for the search: FindNext looks its names up in it, not by their whole paths.
    rec.open = std::shared_ptr<void>(d, [](void* p) { ::closedir(static_cast<DIR*>(p)); });
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (!IsValid83(n)) {
            if (unseen && n != "." && n != "..") unseen->emplace_back(n);
            continue;
        }
        if (!Matches(rec.pattern, n)) continue;
        names.push_back(FoundName::Of(n));
    }
    // Sorted by the upper-cased name; two spellings of one name are reported once.
    std::sort(names.begin(), names.end());
    rec.entries.reserve(names.size() * 13);
    const FoundName* last = nullptr;
    for (const FoundName& n : names) {
        if (last && std::memcmp(n.upper, last->upper, sizeof n.upper) == 0) continue;
        last = &n;
        rec.entries += n.spelt;
        rec.entries += '\n';
    }
    return FindNext(rec);
}

} // namespace

Error FindFirst(std::string_view mask, uint8_t attr, SearchRec& rec) {
    return Search(mask, attr, rec, nullptr);
}

Error FindFirst(std::string_view mask, uint8_t attr, SearchRec& rec,
                std::vector<std::string>& unseen) {
    return Search(mask, attr, rec, &unseen);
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

} // namespace dos
