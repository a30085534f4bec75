// Directory benchmarks on a scratch host in /tmp:
//  - drawing a page of an area whose directory holds 10,000 files and whose DIR.QLM lists them
//    (target: under 10 ms a page);
//  - F7 (the sort) and compaction (F10) of an area of 65,535 entries whose files are all
//    present, each run in a process of its own beside a `cp` of the same DIR.QLM, in alternating
//    order; medians of the paired runs (goals: F7 within 5x the copy, compaction within 2x).
// Run: build/bench/directory_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <ratio>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_util.h"

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/sort_keys.h"
#include "fileeditor/directory/file_list_page.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/dos.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "screen/screen.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::Rounds(argc, argv);
    char tmpl[] = "/tmp/qlm-dirbench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    fs::path root = tmpl;
    fs::create_directories(root / "BIG");
    fs::create_directories(root / "HUGE");
    ::setenv("QLM_DRIVES", ("C=" + root.string()).c_str(), 1);
    dos::ReloadDrives();
    scr::ScreenInit();

    std::string areas;
    for (const char* path : {"C:\\BIG", "C:\\HUGE"}) {
        rec::AreaRecord a;
        a.Description = "Bench area";
        a.AreaPath = path;
        uint8_t raw[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(a, raw);
        areas.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    WriteBytes(root / "FILEAREA.QLM", areas);
    fe::areas::ReloadAreaTable();

    // 10,000 files, all listed.
    std::mt19937 rng(7);
    std::string dir;
    for (int i = 0; i < 10000; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "F%07d.ZIP", i);
        WriteBytes(root / "BIG" / name, std::string(static_cast<size_t>(i % 97), 'z'));
        rec::FileRecord r;
        r.FileName = name;
        r.Description = "Listed file " + std::to_string(i);
        r.Uploader = "BENCH CALLER";
        r.Cost = 1;
        uint8_t raw[rec::kFileRecordSize];
        rec::EncodeFileRecord(r, raw);
        dir.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    WriteBytes(root / "BIG" / "DIR.QLM", dir);
    if (fe::dir::OpenDirectory("C:\\BIG") != 0) return 1;
    const int pages = 300;
    auto start = Clock::now();
    for (int p = 0; p < pages; ++p) {
        int top = 1 + static_cast<int>(rng() % (10000 - 8));
        fe::dir::DrawPage("Bench area", "C:\\BIG", top, top + 8);
    }
    double perPage = MillisSince(start) / pages;
    std::printf("%-32s %9.3f ms a page (target under 10 ms) %s\n", "page of 10,000-file area",
                perPage, perPage < 10 ? "met" : "short");
    fe::dir::CloseDirectory();

    // 65,535 entries in random order, every one with its file in the directory; for the
    // compaction every tenth is marked.
    const int entries = 65535;
    std::vector<std::string> names;
    for (int i = 0; i < entries; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "F%07d.ZIP", i);
        names.push_back(name);
        WriteBytes(root / "HUGE" / name, std::string(static_cast<size_t>(16 + i % 61), 'h'));
    }
    std::shuffle(names.begin(), names.end(), rng);
    auto directoryBytes = [&](bool marks) {
        std::string bytes;
        for (int i = 0; i < entries; ++i) {
            rec::FileRecord r;
            r.FileName = marks && i % 10 == 3 ? "DELETED" : names[i];
            r.Description = "A file of the benchmark directory, number " + std::to_string(i);
            r.Uploader = "BENCH CALLER";
            r.DateAdded = 198712211;
            r.TimeAdded = 140509;
            r.DownloadCount = static_cast<int16_t>(i % 300);
            r.Cost = 1;
            uint8_t raw[rec::kFileRecordSize];
            rec::EncodeFileRecord(r, raw);
            bytes.append(reinterpret_cast<char*>(raw), sizeof raw);
        }
        return bytes;
    };
    const std::string compactBytes = directoryBytes(true);
    const std::string sortBytes = directoryBytes(false);
    const fs::path dirQlm = root / "HUGE" / "DIR.QLM";
    const fs::path copy = root / "COPY.QLM";
    auto copyDirectory = [&] { return bench::Run({"cp", dirQlm.string(), copy.string()}, root); };
    // What the file list screen runs: the directory open, the operation, the directory closed.
    auto inChild = [&](bool (*operation)(const std::string&)) {
        return bench::InChild([operation] {
            if (fe::dir::OpenDirectory("C:\\HUGE") != 0) return 1;
            const bool done = operation("C:\\HUGE");
            fe::dir::CloseDirectory();
            return done ? 0 : 1;
        });
    };
    auto fresh = [&](const std::string& bytes) {
        fs::remove(root / "HUGE" / "DIR.BAK");
        WriteBytes(dirQlm, bytes);
    };
    std::printf("area of %d entries with their files; medians of %d paired runs\n", entries,
                rounds);
    bench::Paired sort = bench::RunPaired(
        rounds,
        [&] {
            fresh(sortBytes);
            return inChild(fe::dir::SortDirectory);
        },
        [&] {
            fresh(sortBytes);
            return copyDirectory();
        });
    bench::ReportWithin("F7 sort of 65,535 entries, files present", "cp", sort, 5);
    bench::ReportFlushedCopy(rounds, dirQlm, root);
    bench::Paired compact = bench::RunPaired(
        rounds,
        [&] {
            fresh(compactBytes);
            return inChild(fe::dir::CompactDirectory);
        },
        [&] {
            fresh(compactBytes);
            return copyDirectory();
        });
    bench::ReportWithin("compaction of 65,535 entries, files present", "cp", compact, 2);
    bench::ReportFlushedCopy(rounds, dirQlm, root);
    fresh(compactBytes);
    if (fe::dir::OpenDirectory("C:\\HUGE") == 0) {
        if (!fe::dir::CompactDirectory("C:\\HUGE")) std::printf("compaction refused\n");
        if (fe::dir::EntryCount() != entries - (entries + 6) / 10)
            std::printf("compaction kept %d entries\n", fe::dir::EntryCount());
        fe::dir::CloseDirectory();
    }

    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
