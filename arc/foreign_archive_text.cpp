#include "arc/foreign_archive_text.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "arc/arc_format.h"
#include "arc/arc_methods.h"
#include "arc/foreign_archive_text_testing.h"
#include "platform/dos.h"

namespace arc {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReadBytes = 64 * 1024;
constexpr uint8_t kArcMarker = 26;

// The library's functions called here, by their own names. The library is loaded on first use
// rather than linked, so that no program pays for loading it (and the dozen libraries it
// needs) at every start.
#define QLM_FOREIGN_ARCHIVE_FUNCTIONS(X)                                                           \
    X(archive_entry_filetype)                                                                      \
    X(archive_entry_is_data_encrypted)                                                             \
    X(archive_entry_pathname)                                                                      \
    X(archive_entry_size)                                                                          \
    X(archive_entry_size_is_set)                                                                   \
    X(archive_filter_bytes)                                                                        \
    X(archive_filter_count)                                                                        \
    X(archive_format)                                                                              \
    X(archive_read_data)                                                                           \
    X(archive_read_free)                                                                           \
    X(archive_read_has_encrypted_entries)                                                          \
    X(archive_read_new)                                                                            \
    X(archive_read_next_header)                                                                    \
    X(archive_read_open1)                                                                          \
    X(archive_read_set_callback_data)                                                              \
    X(archive_read_set_read_callback)                                                              \
    X(archive_read_set_seek_callback)                                                              \
    X(archive_read_support_filter_bzip2)                                                           \
    X(archive_read_support_filter_compress)                                                        \
    X(archive_read_support_filter_gzip)                                                            \
    X(archive_read_support_filter_lz4)                                                             \
    X(archive_read_support_filter_lzip)                                                            \
    X(archive_read_support_filter_lzma)                                                            \
    X(archive_read_support_filter_rpm)                                                             \
    X(archive_read_support_filter_uu)                                                              \
    X(archive_read_support_filter_xz)                                                              \
    X(archive_read_support_filter_zstd)                                                            \
    X(archive_read_support_format_7zip)                                                            \
    X(archive_read_support_format_ar)                                                              \
    X(archive_read_support_format_cab)                                                             \
    X(archive_read_support_format_cpio)                                                            \
    X(archive_read_support_format_iso9660)                                                         \
    X(archive_read_support_format_lha)                                                             \
    X(archive_read_support_format_rar)                                                             \
    X(archive_read_support_format_rar5)                                                            \
    X(archive_read_support_format_tar)                                                             \
    X(archive_read_support_format_warc)                                                            \
    X(archive_read_support_format_xar)                                                             \
    X(archive_read_support_format_zip_streamable)                                                  \
    X(archive_set_error)

// The table of those functions; loaded false, and every pointer null, where the library or
// one of them is missing.
struct ArchiveLibrary {
#define QLM_POINTER(name) decltype(&::name) name = nullptr;
    QLM_FOREIGN_ARCHIVE_FUNCTIONS(QLM_POINTER)
#undef QLM_POINTER
    bool loaded = false;
};

template <typename Function> bool Take(void* handle, const char* name, Function& to) {
    void* found = dlsym(handle, name);
    to = reinterpret_cast<Function>(found);
    return found != nullptr;
}

// By soname only, so that the dynamic loader looks where it looks for linked libraries.
ArchiveLibrary Load(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return {};
    ArchiveLibrary lib;
    bool all = true;
#define QLM_TAKE(name) all = Take(handle, #name, lib.name) && all;
    QLM_FOREIGN_ARCHIVE_FUNCTIONS(QLM_TAKE)
#undef QLM_TAKE
    if (!all) {
        dlclose(handle);
        return {};
    }
    // Kept open to the process's end: the pointers are into it.
    lib.loaded = true;
    return lib;
}

ArchiveLibrary& LoadedLibrary() {
    static ArchiveLibrary lib = Load(QLM_LIBARCHIVE_SONAME);
    return lib;
}

const ArchiveLibrary& Library() { return LoadedLibrary(); }

// What libarchive reads through: the open file, by DOS file services.
struct Source {
    dos::File file;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kReadBytes);
    Clock::time_point deadline;
    bool timedOut = false;
    int dosError = 0;
};

la_ssize_t ReadSome(struct archive* a, void* data, const void** out) {
    Source& s = *static_cast<Source*>(data);
    if (Clock::now() > s.deadline) {
        s.timedOut = true;
        Library().archive_set_error(a, ETIMEDOUT, "time limit");
        return -1;
    }
    uint32_t done = 0;
    if (dos::Error rc = dos::ReadBlock(s.file, s.buffer.data(), uint32_t(s.buffer.size()), done)) {
        s.dosError = rc;
        Library().archive_set_error(a, EIO, "read failed");
        return -1;
    }
    *out = s.buffer.data();
    return la_ssize_t(done);
}

la_int64_t SeekTo(struct archive*, void* data, la_int64_t offset, int whence) {
    Source& s = *static_cast<Source*>(data);
    int64_t base = 0;
    if (whence == SEEK_CUR && dos::Position(s.file, base) != dos::kOk) return ARCHIVE_FATAL;
    if (whence == SEEK_END && dos::ByteSize(s.file, base) != dos::kOk) return ARCHIVE_FATAL;
    const int64_t to = base + offset;
    if (to < 0 || dos::Seek(s.file, to) != dos::kOk) return ARCHIVE_FATAL;
    return to;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// The index of the name among names, or -1.
int NameIndex(const char* name, const std::vector<std::string>& names) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(name, names[i])) return int(i);
    return -1;
}

// A file that no format reads is damaged when its name says it is an archive of one.
bool NamedAsArchive(std::string_view path) {
    static const char* const kExtensions[] = {".ZIP", ".LZH", ".LHA", ".RAR", ".7Z",
                                              ".CAB", ".TAR", ".TGZ", ".ISO"};
    for (const char* e : kExtensions) {
        std::string_view ext(e);
        if (path.size() > ext.size() && SameName(path.substr(path.size() - ext.size()), ext))
            return true;
    }
    return false;
}

// Every format but mtree (whose lists name files on disk to read) and raw (which would take any
// file for an archive of one member); every filter built into the library, none that runs a
// program.
void SupportFormats(struct archive* a) {
    const ArchiveLibrary& lib = Library();
    lib.archive_read_support_format_7zip(a);
    lib.archive_read_support_format_ar(a);
    lib.archive_read_support_format_cab(a);
    lib.archive_read_support_format_cpio(a);
    lib.archive_read_support_format_iso9660(a);
    lib.archive_read_support_format_lha(a);
    lib.archive_read_support_format_rar(a);
    lib.archive_read_support_format_rar5(a);
    lib.archive_read_support_format_tar(a);
    lib.archive_read_support_format_warc(a);
    lib.archive_read_support_format_xar(a);
    // The streaming reader keeps one member's state; the seeking one would hold the whole
    // central directory, as large as the archive makes it.
    lib.archive_read_support_format_zip_streamable(a);
    lib.archive_read_support_filter_bzip2(a);
    lib.archive_read_support_filter_compress(a);
    lib.archive_read_support_filter_gzip(a);
    lib.archive_read_support_filter_lz4(a);
    lib.archive_read_support_filter_lzip(a);
    lib.archive_read_support_filter_lzma(a);
    lib.archive_read_support_filter_xz(a);
    lib.archive_read_support_filter_zstd(a);
    lib.archive_read_support_filter_uu(a);
    lib.archive_read_support_filter_rpm(a);
}

// One read of an archive: the library's handle, the source and the bound.
struct Reading {
    struct archive* a = nullptr;
    Source source;
    ForeignTextLimits limits;
    ForeignText out;
    std::vector<uint8_t> scrap = std::vector<uint8_t>(kReadBytes);
};

bool TimeUp(Reading& r) {
    if (Clock::now() > r.source.deadline) r.source.timedOut = true;
    return r.source.timedOut;
}

ForeignText Finish(Reading& r, ForeignTextStatus status, std::string_view member = {}) {
    r.out.status = status;
    if (!member.empty()) r.out.member = std::string(member);
    // Nothing to tell of an archive without the members, or of a file that is none.
    if (status == ForeignTextStatus::kNoMember || status == ForeignTextStatus::kArc ||
        status == ForeignTextStatus::kNotArchive)
        r.out.member.clear();
    r.out.dosError = r.source.dosError;
    if (status != ForeignTextStatus::kRead) {
        r.out.bytes.clear();
        r.out.cut = false;
    }
    return r.out;
}

// A file that no format takes.
ForeignTextStatus NoFormatTakes(std::string_view path) {
    return NamedAsArchive(path) ? ForeignTextStatus::kDamaged : ForeignTextStatus::kNotArchive;
}

// The status of a failed library call; formatKnown once a member header has been read.
ForeignTextStatus Failure(Reading& r, std::string_view path, bool formatKnown) {
    if (r.source.dosError != 0) return ForeignTextStatus::kUnreadable;
    if (TimeUp(r)) return ForeignTextStatus::kTimedOut;
    // Before a format has taken the file, the library cannot be asked about encryption.
    if (!formatKnown && Library().archive_format(r.a) == 0) return NoFormatTakes(path);
    if (Library().archive_read_has_encrypted_entries(r.a) > 0) return ForeignTextStatus::kEncrypted;
    return ForeignTextStatus::kDamaged;
}

// Opens the library's reading of the file from its start; false with the status.
bool OpenArchive(Reading& r, std::string_view path, ForeignTextStatus& status) {
    if (dos::Error rc = dos::Seek(r.source.file, 0)) {
        r.source.dosError = rc;
        status = ForeignTextStatus::kUnreadable;
        return false;
    }
    // Without the library no format takes the file.
    if (!Library().loaded) {
        status = NoFormatTakes(path);
        return false;
    }
    r.a = Library().archive_read_new();
    if (r.a == nullptr) {
        status = ForeignTextStatus::kOverLimit; // no memory for even the handle
        return false;
    }
    SupportFormats(r.a);
    Library().archive_read_set_read_callback(r.a, ReadSome);
    Library().archive_read_set_seek_callback(r.a, SeekTo);
    Library().archive_read_set_callback_data(r.a, &r.source);
    if (Library().archive_read_open1(r.a) == ARCHIVE_OK) return true;
    status = Failure(r, path, false);
    return false;
}

void CloseArchive(Reading& r) {
    if (r.a != nullptr) Library().archive_read_free(r.a);
    r.a = nullptr;
}

// What the bound leaves of the bytes that may still be decoded.
uint64_t Room(const Reading& r) {
    return r.limits.decodeBytes - std::min(r.limits.decodeBytes, r.out.decoded);
}

// Counts bytes that moving on will decode; false, and nothing counted, past the bound.
bool Charge(Reading& r, uint64_t bytes) {
    if (bytes > Room(r)) return false;
    r.out.decoded += bytes;
    return true;
}

uint64_t ClaimOf(struct archive_entry* e) {
    return uint64_t(std::max<la_int64_t>(0, Library().archive_entry_size(e)));
}

// The next piece of the member's data into scrap, never more than the bound leaves room for:
// its size, 0 at the member's end, negative on failure. Room must be left.
la_ssize_t NextPiece(Reading& r) {
    const size_t want = size_t(std::min<uint64_t>(r.scrap.size(), Room(r)));
    la_ssize_t n = Library().archive_read_data(r.a, r.scrap.data(), want);
    if (n > 0) r.out.decoded += uint64_t(n);
    return n;
}

// Decodes a member that is passed over, counted, where moving past it would decode it all the
// same. The status on trouble.
bool DecodePassed(Reading& r, std::string_view path, ForeignTextStatus& status) {
    for (;;) {
        if (Room(r) == 0) {
            status = ForeignTextStatus::kOverLimit;
            return false;
        }
        const la_ssize_t n = NextPiece(r);
        if (n == 0) return true;
        if (n < 0) {
            status = Failure(r, path, true);
            return false;
        }
        if (TimeUp(r)) {
            status = ForeignTextStatus::kTimedOut;
            return false;
        }
    }
}

bool IsPrintable(uint8_t b) { return b > ' ' && b != 127; }

// Reads the member into text, until the description is full, the member ends or the bound is
// reached (what came so far decoded well; the rest is never looked at). The status on trouble.
bool ReadMember(Reading& r, struct archive_entry* e, std::string_view path, std::string& text,
                bool& cut, ForeignTextStatus& status) {
    text.clear();
    cut = false;
    const bool sized = Library().archive_entry_size_is_set(e);
    const uint64_t claim = sized ? ClaimOf(e) : 0;
    size_t printable = 0;
    uint64_t read = 0;
    for (;;) {
        if (Room(r) == 0) {
            cut = !sized || read < claim;
            return true;
        }
        const la_ssize_t n = NextPiece(r);
        if (n == 0) break;
        if (n < 0) {
            status = Failure(r, path, true);
            return false;
        }
        read += uint64_t(n);
        if (sized && read > claim) {
            status = ForeignTextStatus::kDamaged; // more than it claims: a bomb
            return false;
        }
        // This piece up to the byte that fills the description.
        size_t keep = 0;
        while (keep < size_t(n) && printable < r.limits.fullAt)
            if (IsPrintable(r.scrap[keep++])) ++printable;
        text.append(reinterpret_cast<const char*>(r.scrap.data()), keep);
        if (printable >= r.limits.fullAt) {
            cut = keep < size_t(n) || !sized || read < claim;
            return true;
        }
        if (TimeUp(r)) {
            status = ForeignTextStatus::kTimedOut;
            return false;
        }
    }
    if (sized && read < claim) {
        status = ForeignTextStatus::kDamaged; // less than it claims
        return false;
    }
    return true;
}

// The member to read, by its place in the archive, found by a first walk that reads no data.
struct Target {
    int ordinal = -1;
    int which = -1;      // its index among the names
    uint64_t before = 0; // the bytes of the members before it
};

// A plain file, or a member whose archive records no file type (ar as binutils writes it by
// default: the mode's permission bits only); never a folder, link or device.
bool IsWanted(struct archive_entry* e, int which, int bestIndex) {
    const auto type = Library().archive_entry_filetype(e);
    return which >= 0 && (bestIndex < 0 || which < bestIndex) && (type == AE_IFREG || type == 0);
}

// How a walk goes.
enum class Walking {
    kOnce,    // reads the description members as they come
    kListing, // 7-Zip, first walk: only finds the target
    kToTarget // 7-Zip, second walk: decodes each member up to the target, then reads it
};

// One walk through the members. A 7-Zip archive holds its list of members whole up front, and
// moving past a member there only notes its bytes, to be decoded at the next read of its
// block (the library fails on some of those reads, a member passed of 128 KiB among them). So
// its first walk lists the names, and the second decodes the members before the target in turn.
ForeignText Walk(Reading& r, std::string_view path, const std::vector<std::string>& names,
                 Walking how, Target& target) {
    std::string best;
    bool bestCut = false;
    int bestIndex = -1;
    bool formatKnown = false;
    bool passingDecodes = false; // moving past a member decodes it
    // The member a trouble met between members is told of.
    const std::string first = names.empty() ? std::string() : names[0];
    for (int ordinal = 0;; ++ordinal) {
        struct archive_entry* e = nullptr;
        const int rc = Library().archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return Finish(r, Failure(r, path, formatKnown), first);
        if (!formatKnown) {
            formatKnown = true;
            const int format = Library().archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK;
            if (how == Walking::kOnce && format == ARCHIVE_FORMAT_7ZIP) how = Walking::kListing;
            // Solid archives and those compressed whole. RAR counts as solid: the library does
            // not say which archives are.
            passingDecodes = Library().archive_filter_count(r.a) > 1 ||
                             format == ARCHIVE_FORMAT_RAR || format == ARCHIVE_FORMAT_RAR_V5 ||
                             format == ARCHIVE_FORMAT_CAB;
        }
        if (TimeUp(r)) return Finish(r, ForeignTextStatus::kTimedOut, first);
        if (Library().archive_filter_count(r.a) > 1) {
            // A compressed tar and the like: everything up to here has been decoded.
            const uint64_t stream =
                uint64_t(std::max<la_int64_t>(0, Library().archive_filter_bytes(r.a, 0)));
            r.out.decoded = std::max(r.out.decoded, stream);
            if (r.out.decoded > r.limits.decodeBytes)
                return Finish(r, ForeignTextStatus::kOverLimit, first);
        }
        const int which = NameIndex(Library().archive_entry_pathname(e), names);
        if (how == Walking::kListing) {
            if (IsWanted(e, which, target.which)) {
                target.ordinal = ordinal;
                target.which = which;
                if (which == 0) break;
            } else if (target.which < 0) {
                target.before += ClaimOf(e);
            }
            continue;
        }
        const bool wanted =
            how == Walking::kToTarget ? ordinal == target.ordinal : IsWanted(e, which, bestIndex);
        if (!wanted) {
            ForeignTextStatus status = ForeignTextStatus::kRead;
            if (how == Walking::kToTarget || !Library().archive_entry_size_is_set(e)) {
                if (!DecodePassed(r, path, status)) return Finish(r, status, first);
            } else if (passingDecodes && !Charge(r, ClaimOf(e))) {
                return Finish(r, ForeignTextStatus::kOverLimit, first);
            }
            continue;
        }
        r.out.member = names[size_t(which)];
        if (Library().archive_entry_is_data_encrypted(e))
            return Finish(r, ForeignTextStatus::kEncrypted);
        if (Library().archive_entry_size_is_set(e) && ClaimOf(e) > r.limits.decodeBytes)
            return Finish(r, ForeignTextStatus::kTooLarge);
        std::string text;
        bool cut = false;
        ForeignTextStatus status = ForeignTextStatus::kRead;
        if (!ReadMember(r, e, path, text, cut, status)) return Finish(r, status);
        best = std::move(text);
        bestCut = cut;
        bestIndex = which;
        if (which == 0 || how == Walking::kToTarget) break;
    }
    if (how == Walking::kListing) {
        if (target.which >= 0 && target.before > r.limits.decodeBytes) {
            r.out.member = names[size_t(target.which)];
            return Finish(r, ForeignTextStatus::kOverLimit);
        }
        return Finish(r, ForeignTextStatus::kNoMember);
    }
    if (bestIndex < 0) return Finish(r, ForeignTextStatus::kNoMember);
    r.out.member = names[size_t(bestIndex)];
    r.out.bytes = std::move(best);
    r.out.cut = bestCut;
    return Finish(r, ForeignTextStatus::kRead);
}

bool IsArcStart(const uint8_t* start, uint32_t got) {
    return got == 2 && start[0] == kArcMarker && start[1] <= HighestMethod();
}

} // namespace

void LoadForeignArchiveLibrary(const char* soname) {
    LoadedLibrary() = Load(soname != nullptr ? soname : QLM_LIBARCHIVE_SONAME);
}

bool StartsAsArc(std::string_view path) {
    dos::File f;
    if (dos::Open(f, path, 1, dos::Access::kRead) != dos::kOk) return false;
    uint8_t start[2] = {0, 0};
    uint32_t got = 0;
    const bool arc = dos::ReadBlock(f, start, 2, got) == dos::kOk && IsArcStart(start, got);
    (void)dos::Close(f);
    return arc;
}

ForeignText ReadForeignText(std::string_view archivePath, const std::vector<std::string>& names,
                            const ForeignTextLimits& limits) {
    Reading r;
    r.limits = limits;
    r.source.deadline = Clock::now() + std::chrono::milliseconds(limits.milliseconds);
    if (dos::Error rc = dos::Open(r.source.file, archivePath, 1, dos::Access::kRead)) {
        r.source.dosError = rc;
        return Finish(r, ForeignTextStatus::kUnreadable);
    }
    uint8_t start[2] = {0, 0};
    uint32_t got = 0;
    ForeignText out;
    ForeignTextStatus status = ForeignTextStatus::kRead;
    if (dos::Error rc = dos::ReadBlock(r.source.file, start, 2, got)) {
        r.source.dosError = rc;
        out = Finish(r, ForeignTextStatus::kUnreadable);
    } else if (IsArcStart(start, got)) {
        // ARC first (method 0 ends an empty archive).
        out = Finish(r, ForeignTextStatus::kArc);
    } else if (!OpenArchive(r, archivePath, status)) {
        out = Finish(r, status, names.empty() ? std::string() : names[0]);
    } else {
        Target target;
        out = Walk(r, archivePath, names, Walking::kOnce, target);
        CloseArchive(r);
        if (target.ordinal >= 0 && out.status == ForeignTextStatus::kNoMember) {
            if (!OpenArchive(r, archivePath, status)) {
                out = Finish(r, status, names[size_t(target.which)]);
            } else {
                out = Walk(r, archivePath, names, Walking::kToTarget, target);
            }
        }
    }
    CloseArchive(r);
    (void)dos::Close(r.source.file);
    return out;
}

} // namespace arc
