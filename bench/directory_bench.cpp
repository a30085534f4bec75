// Directory benchmarks on a scratch host in /tmp:
//  - drawing a page of an area whose directory holds 10,000 files and whose DIR.QLM lists them
//    (target: under 10 ms a page);
//  - compacting and sorting a 65,535-entry DIR.QLM, each beside copying the same file
//    (targets: compaction within 3x of the copy, sort within 10x).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/areas/area_record.h"
#include "fileeditor/directory/directory_file.h"
#include "fileeditor/directory/directory_sort.h"
#include "fileeditor/directory/file_list_page.h"
#include "fileeditor/directory/file_record.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/dos.h"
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

std::string DirectoryBytes(int count, bool marks, std::mt19937& rng) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * fe::dir::kFileRecordSize);
    for (int i = 0; i < count; ++i) {
        fe::dir::FileRecord r;
        char name[13];
        std::snprintf(name, sizeof name, "F%07u.ZIP", static_cast<unsigned>(rng() % 10000000));
        r.FileName = (marks && i % 10 == 3) ? "DELETED" : name;
        r.Description = "A file of the benchmark directory, number " + std::to_string(i);
        r.Uploader = "BENCH CALLER";
        r.DateAdded = 198712211;
        r.TimeAdded = 140509;
        r.DownloadCount = static_cast<int16_t>(i % 300);
        r.Cost = 1;
        uint8_t raw[fe::dir::kFileRecordSize];
        fe::dir::EncodeFileRecord(r, raw);
        bytes.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    return bytes;
}

void Report(const char* what, double ms, double copyMs, double target) {
    double ratio = ms / copyMs;
    std::printf("%-32s %9.2f ms   copy %8.2f ms   ratio %5.2f (target %.0fx) %s\n", what, ms,
                copyMs, ratio, target, ratio <= target ? "ok" : "OVER");
}

double TimeCopy(const std::string& from, const std::string& to) {
    (void)dos::Erase(to);
    auto start = Clock::now();
    int rc = fe::dir::CopyFile(from, to, false);
    double ms = MillisSince(start);
    if (rc != 0) std::printf("copy failed: %d\n", rc);
    return ms;
}

} // namespace

int main() {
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
        fe::areas::AreaRecord a;
        a.Description = "Bench area";
        a.AreaPath = path;
        uint8_t raw[fe::areas::kAreaRecordSize];
        fe::areas::EncodeAreaRecord(a, raw);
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
        fe::dir::FileRecord r;
        r.FileName = name;
        r.Description = "Listed file " + std::to_string(i);
        r.Uploader = "BENCH CALLER";
        r.Cost = 1;
        uint8_t raw[fe::dir::kFileRecordSize];
        fe::dir::EncodeFileRecord(r, raw);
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
                perPage, perPage < 10 ? "ok" : "OVER");
    fe::dir::CloseDirectory();

    // 65,535 entries, every tenth marked, for compaction; unmarked for the sort.
    const int entries = 65535;
    const std::string compactBytes = DirectoryBytes(entries, true, rng);
    const std::string sortBytes = DirectoryBytes(entries, false, rng);
    const int runs = 3;
    double compactMs = 0, sortMs = 0, copyCompact = 0, copySort = 0;
    for (int run = 0; run < runs; ++run) {
        WriteBytes(root / "HUGE" / "DIR.QLM", compactBytes);
        copyCompact += TimeCopy("C:\\HUGE\\DIR.QLM", "C:\\HUGE\\COPY.BIN");
        if (fe::dir::OpenDirectory("C:\\HUGE") != 0) return 1;
        start = Clock::now();
        if (!fe::dir::CompactDirectory("C:\\HUGE")) return 1;
        compactMs += MillisSince(start);
        if (fe::dir::EntryCount() != entries - (entries + 6) / 10)
            std::printf("compaction kept %d entries\n", fe::dir::EntryCount());
        fe::dir::CloseDirectory();

        WriteBytes(root / "HUGE" / "DIR.QLM", sortBytes);
        copySort += TimeCopy("C:\\HUGE\\DIR.QLM", "C:\\HUGE\\COPY.BIN");
        if (fe::dir::OpenDirectory("C:\\HUGE") != 0) return 1;
        start = Clock::now();
        if (!fe::dir::SortDirectory("C:\\HUGE")) return 1;
        sortMs += MillisSince(start);
        if (fe::dir::EntryCount() != entries)
            std::printf("sort kept %d entries\n", fe::dir::EntryCount());
        fe::dir::CloseDirectory();
    }
    Report("compaction of 65,535 entries", compactMs / runs, copyCompact / runs, 3);
    Report("F7 sort of 65,535 entries", sortMs / runs, copySort / runs, 10);

    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
