// libFuzzer target over the description reader for archives of other formats than ARC, with
// the limits import gives it: the input is the upload, written as C:\UPLOAD.ZIP in a scratch
// directory (in memory where the machine has a tmpfs). Whatever the input:
// - the reading returns within its time limit (twice it, for a loaded machine);
// - a text read holds at most 72 characters that are no blanks or control characters, and no
//   more than the bound was decoded for it;
// - every other outcome comes with no bytes; a file that starts as an ARC archive does is left
//   to the ARC reader, and only such a file; one that no format reads is damaged (its name says
//   it is an archive), and the same file under a name that does not say so is no archive;
// - the file can always be read, nothing is written beside it, it is unchanged, and no file is
//   left open;
// - the resident size grows by a bounded amount during the reading (where the kernel can reset
//   its peak); tools/fuzz.sh bounds the whole process and its largest allocation besides, by
//   libFuzzer's -rss_limit_mb and -malloc_limit_mb.
#include <dirent.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "arc/arc_format.h"
#include "arc/arc_methods.h"
#include "arc/foreign_archive_text.h"
#include "tests/arc/fuzz/fuzz_host.h"
#include "tests/support/resident_size.h"

namespace {

namespace fs = std::filesystem;
using arc::ForeignText;
using arc::ForeignTextLimits;
using arc::ForeignTextStatus;
using namespace fuzzhost;
using testsupport::ResetPeak;
using testsupport::StatusKb;

const std::vector<std::string> kNames = {"FILE_ID.DIZ", "DESC.SDI"};

// What one reading may add to the resident size: the few megabytes it costs, a few times over,
// and the sanitizer's shadow of what the library reserves (an eighth: 8 MB for the 64 MiB window
// of xz -9, reserved whole and touched only as far as decoded).
constexpr long kResidentKb = 32 * 1024;

// What import passes (upkeep/import_files.cpp).
ForeignTextLimits ImportLimits() {
    ForeignTextLimits limits;
    limits.fullAt = 72;
    limits.decodeBytes = 1 << 20;
    limits.milliseconds = 5000;
    return limits;
}

// The open file descriptors, this count's own included.
int OpenFiles() {
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    int n = 0;
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
}

size_t Characters(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if (c > ' ' && c != 127) ++n;
    return n;
}

bool IsName(const std::string& member) {
    for (const std::string& n : kNames)
        if (member == n) return true;
    return false;
}

const char* StatusName(ForeignTextStatus s) {
    switch (s) {
    case ForeignTextStatus::kRead:
        return "read";
    case ForeignTextStatus::kNoMember:
        return "no member";
    case ForeignTextStatus::kArc:
        return "ARC";
    case ForeignTextStatus::kNotArchive:
        return "not an archive";
    case ForeignTextStatus::kDamaged:
        return "damaged";
    case ForeignTextStatus::kEncrypted:
        return "encrypted";
    case ForeignTextStatus::kTooLarge:
        return "too large";
    case ForeignTextStatus::kOverLimit:
        return "over the limit";
    case ForeignTextStatus::kTimedOut:
        return "timed out";
    case ForeignTextStatus::kUnreadable:
        return "unreadable";
    }
    return "unknown";
}

// The reading of path, timed, with the checks that hold for any file.
ForeignText Read(const std::string& path) {
    const ForeignTextLimits limits = ImportLimits();
    const int filesBefore = OpenFiles();
    const bool peak = ResetPeak();
    const long residentBefore = peak ? StatusKb("VmRSS:") : -1;
    const auto start = std::chrono::steady_clock::now();
    ForeignText t = arc::ReadForeignText(path, kNames, limits);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    const long grown = peak ? StatusKb("VmHWM:") - residentBefore : 0;
    const std::string what = std::string(StatusName(t.status)) + ": ";
    if (took > 2 * limits.milliseconds) Fail(what + "took " + std::to_string(took) + " ms");
    if (grown > kResidentKb)
        Fail(what + "the resident size grew by " + std::to_string(grown) + " KB");
    if (OpenFiles() != filesBefore) Fail(what + "a file was left open");
    if (t.status == ForeignTextStatus::kUnreadable)
        Fail("a file in memory unreadable, DOS error " + std::to_string(t.dosError));
    if (t.status != ForeignTextStatus::kOverLimit && t.decoded > limits.decodeBytes)
        Fail(what + std::to_string(t.decoded) + " bytes decoded");
    switch (t.status) {
    case ForeignTextStatus::kRead:
        if (!IsName(t.member)) Fail("read a member named \"" + t.member + "\"");
        if (Characters(t.bytes) > limits.fullAt)
            Fail(std::to_string(Characters(t.bytes)) + " characters read");
        if (t.bytes.size() > t.decoded) Fail("more bytes read than decoded");
        break;
    case ForeignTextStatus::kNoMember:
    case ForeignTextStatus::kArc:
    case ForeignTextStatus::kNotArchive:
        if (!t.member.empty()) Fail(what + "tells of member \"" + t.member + "\"");
        break;
    default:
        if (!IsName(t.member)) Fail(what + "tells of member \"" + t.member + "\"");
    }
    if (t.status != ForeignTextStatus::kRead && (!t.bytes.empty() || t.cut))
        Fail(what + std::to_string(t.bytes.size()) + " bytes given");
    return t;
}

struct Host {
    fs::path root = MakeScratch("foreign");
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path file = host.root / "UPLOAD.ZIP";
    Put(file, input);
    const Snapshot before = Take(host.root);

    const ForeignText t = Read("C:\\UPLOAD.ZIP");
    const bool arcStart = size >= 2 && data[0] == 26 && data[1] <= arc::HighestMethod();
    if (arcStart != (t.status == ForeignTextStatus::kArc))
        Fail(std::string(StatusName(t.status)) +
             " where the file starts as ARC: " + (arcStart ? "yes" : "no"));
    if (t.status == ForeignTextStatus::kNotArchive)
        Fail("a file named as an archive taken for none");
    if (Take(host.root) != before) Fail("the reading wrote beside the input or changed it");

    // Only the name tells a file no format reads from a damaged archive.
    if (t.status == ForeignTextStatus::kDamaged) {
        const fs::path other = host.root / "UPLOAD.DAT";
        fs::rename(file, other);
        const ForeignText again = Read("C:\\UPLOAD.DAT");
        if (again.status != ForeignTextStatus::kDamaged &&
            again.status != ForeignTextStatus::kNotArchive)
            Fail(std::string("damaged as UPLOAD.ZIP, ") + StatusName(again.status) +
                 " as UPLOAD.DAT");
        fs::rename(other, file);
    }
    std::error_code ec;
    fs::remove(file, ec);
    return 0;
}

// A small quarantine, so that the resident size follows what the readings hold.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
