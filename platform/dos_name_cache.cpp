// The names of directories read whole, kept while a NameScope lives, so that one operation reads
// a directory at most once to match names without regard to case.
#include "platform/dos_names.h"
#include "platform/dos_names_testing.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_internal.h"

namespace dos {

using namespace internal;

namespace {

// A list is found by the directory's device and inode (two paths to one directory share it) and
// holds while the directory's change time is the one noted, so that a change another process
// makes, as far as the time shows it, has the directory read again. Each change this layer
// makes updates the list from the disk (EntryChange).
struct KeptNames {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec changed = {};
    std::vector<std::string> names;
};

// The cache: the scopes alive, the lists they keep, and the whole reads made so far.
struct NameCache {
    int scopes = 0;
    std::vector<KeptNames> kept;
    uint64_t passes = 0;
};

NameCache& Cache() {
    static NameCache cache;
    return cache;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The kept list of the directory whose stat is d; a list that is no longer current goes.
KeptNames* KeptFor(const struct stat& d) {
    std::vector<KeptNames>& kept = Cache().kept;
    for (size_t k = 0; k < kept.size(); ++k) {
        if (kept[k].dev != d.st_dev || kept[k].ino != d.st_ino) continue;
        if (SameTime(kept[k].changed, d.st_ctim)) return &kept[k];
        kept.erase(kept.begin() + std::ptrdiff_t(k));
        return nullptr;
    }
    return nullptr;
}

} // namespace

namespace internal {

const std::vector<std::string>* KeptNamesOf(const struct stat& d) {
    if (Cache().scopes == 0) return nullptr;
    const KeptNames* k = KeptFor(d);
    return k ? &k->names : nullptr;
}

void NoteDirectoryRead(const struct stat& d, std::vector<std::string>&& names) {
    NameCache& cache = Cache();
    ++cache.passes;
    if (cache.scopes > 0) cache.kept.push_back({d.st_dev, d.st_ino, d.st_ctim, std::move(names)});
}

EntryChange::EntryChange(std::string parent, std::string name)
    : parent_(std::move(parent)), name_(std::move(name)) {
    struct stat d;
    if (!Cache().kept.empty() && ::stat(parent_.c_str(), &d) == 0) list_ = KeptFor(d) != nullptr;
}

EntryChange::~EntryChange() {
    if (!list_) return;
    struct stat d;
    if (::stat(parent_.c_str(), &d) != 0) return;
    for (KeptNames& k : Cache().kept) {
        if (k.dev != d.st_dev || k.ino != d.st_ino) continue;
        std::erase(k.names, name_);
        struct stat s;
        if (::lstat(Join(parent_, name_).c_str(), &s) == 0) k.names.push_back(name_);
        k.changed = d.st_ctim;
    }
}

} // namespace internal

uint64_t DirectoryPasses() { return Cache().passes; }

NameScope::NameScope() { ++Cache().scopes; }
NameScope::NameScope(const NameScope&) { ++Cache().scopes; }
NameScope::~NameScope() {
    NameCache& cache = Cache();
    if (--cache.scopes == 0) cache.kept.clear();
}

} // namespace dos
