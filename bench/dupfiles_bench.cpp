// qlmtool dupfiles as a whole process on a host shaped like a real one: 50 areas of 1,000
// entries with their files on disk (256 bytes to 8 KiB each, so that nearly every size is
// shared and nearly every file is read for its CRC), some copies of other areas' files under new
// names, some names that other areas have too, marked entries and entries whose file is gone.
// Its peak resident size (the child's own, from wait4) is printed beside the goal of 25 MB, text
// and JSON output alike, with the time for the reader.
// Run: build/bench/dupfiles_bench; QLM_BENCH_QLMTOOL=PATH measures another qlmtool.
#include <sys/resource.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "records/area_record.h"
#include "records/file_record.h"

namespace {

using bench::fs::path;

constexpr int kAreas = 50;
constexpr int kEntries = 1000;
constexpr double kGoalMb = 25;

struct Host {
    int files = 0;
    int64_t bytes = 0;
    int copies = 0; // files with the bytes of another area's file, under another name
    int shared = 0; // names of another area's file, with other bytes
};

struct Made {
    std::string name;
    std::string bytes;
};

Host MakeHost(const path& home) {
    Host host;
    std::mt19937 g(26);
    std::vector<Made> earlier; // a sample of the files made so far, for copies and names
    std::string list;
    for (int a = 1; a <= kAreas; ++a) {
        char dir[16];
        std::snprintf(dir, sizeof dir, "AREA%02d", a);
        const path native = home / "FILES" / dir;
        bench::fs::create_directories(native);
        rec::AreaRecord r;
        r.Description = "Uploads, shelf " + std::to_string(a);
        r.AreaPath = std::string("C:\\QLM\\FILES\\") + dir;
        r.AccessLevel = 10;
        uint8_t area[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(r, area);
        list.append(reinterpret_cast<const char*>(area), sizeof area);
        std::string entries;
        const size_t fromOthers = earlier.size();
        for (int e = 1; e <= kEntries; ++e) {
            char name[16];
            std::snprintf(name, sizeof name, "U%02d%05d.%s", a, e, e % 3 ? "ZIP" : "ARC");
            rec::FileRecord f;
            f.FileName = name;
            f.Description = "Upload " + std::to_string(e) + " of shelf " + std::to_string(a) +
                            ", as a caller described it";
            f.Uploader = "CALLER " + std::to_string(g() % 3000);
            f.DateAdded = 198806011;
            f.TimeAdded = 120000;
            std::string bytes;
            const unsigned kind = g() % 100;
            if (kind < 3 && fromOthers > 0) { // a copy under this name
                bytes = earlier[g() % fromOthers].bytes;
                ++host.copies;
            } else {
                bytes.resize(256 + g() % (8192 - 256));
                for (char& c : bytes) c = char(g());
                if (kind < 5 && fromOthers > 0) { // another area's name
                    f.FileName = earlier[g() % fromOthers].name;
                    ++host.shared;
                }
            }
            if (kind == 5) f.FileName = e % 2 ? "DELETED" : "MOVED";
            const bool gone = kind == 6;
            uint8_t entry[rec::kFileRecordSize];
            rec::EncodeFileRecord(f, entry);
            entries.append(reinterpret_cast<const char*>(entry), sizeof entry);
            if (kind == 5 || gone) continue;
            bench::WriteFile(native / f.FileName, bytes);
            ++host.files;
            host.bytes += int64_t(bytes.size());
            if (g() % 20 == 0) earlier.push_back({f.FileName, bytes});
        }
        bench::WriteFile(native / "DIR.QLM", entries);
    }
    bench::WriteFile(home / "FILEAREA.QLM", list);
    return host;
}

} // namespace

int main() {
    const char* other = std::getenv("QLM_BENCH_QLMTOOL");
    const std::string qlmtool = other != nullptr ? other : QLMTOOL_PATH;
    bench::Scratch scratch("dupfiles-bench");
    const path root = scratch.root;
    const path home = root / "c" / "QLM";
    bench::fs::create_directories(home);
    const std::vector<std::string> env = {"QLM_DRIVES=C=" + (root / "c").string()};
    const Host host = MakeHost(home);
    std::printf("host: %d areas x %d entries, %d files (%.0f MB), %d copies under other names, "
                "%d names shared with other bytes\n",
                kAreas, kEntries, host.files, host.bytes / 1e6, host.copies, host.shared);

    for (const char* json : {"", "--json"}) {
        std::vector<std::string> args = {qlmtool, "dupfiles"};
        if (*json) args.push_back(json);
        const path out = root / "dupfiles.out";
        int code = 0;
        rusage usage{};
        const double seconds = bench::Run(args, home, env, &code, out.string(), &usage);
        if (code != 1) {
            std::fprintf(stderr, "qlmtool dupfiles %s: exit %d, expected 1 (found)\n", json, code);
            return 1;
        }
        const std::string text = bench::ReadFile(out);
        int groups = 0;
        for (size_t at = 0;
             (at = text.find(*json ? "{\"Same\"" : "same ", at)) != std::string::npos; ++at)
            ++groups;
        const double mb = usage.ru_maxrss * 1024 / 1e6; // ru_maxrss is in KiB
        const bool ok = mb < kGoalMb;
        std::printf(
            "%-44s %6.1f MB peak resident  %8.0f ms  %5d groups   goal under %.0f MB  %s\n",
            (std::string("qlmtool dupfiles") + (*json ? " " : "") + json + ", 50 x 1,000").c_str(),
            mb, seconds * 1e3, groups, kGoalMb, ok ? "met" : "short");
    }
    return 0;
}
