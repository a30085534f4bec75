// Catalog.new for 50 areas of 1000 entries each, timed beside one buffered write of the same
// bytes (the floor: what the catalog cannot beat). Target: within 2x of the floor. The catalog
// replaces Catalog.new only once it is on disk, so the same write flushed to disk and renamed
// into place is shown too: the floor of a durable replace.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileeditor/areas/area_record.h"
#include "fileeditor/areas/catalog.h"
#include "fileeditor/directory/file_record.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "screen/screen.h"

namespace {

constexpr int kAreas = 50;
constexpr int kEntries = 1000;
// Odd, so that after sorting one sample stands exactly in the middle: index 15 / 2 = 7 has seven
// runs on each side.
constexpr int kRuns = 15;

// Writes one fixed-size record per area to FILEAREA.QLM and, beside it, one directory per area
// whose DIR.QLM holds kEntries records. The content depends only on the loop counters, so each
// start of the bench works on the same input. Both streams close by scope, so everything is handed
// to the system before the function returns and the timing begins.
void MakeHost(const std::filesystem::path& root) {
    std::ofstream list(root / "FILEAREA.QLM", std::ios::binary);
    for (int a = 1; a <= kAreas; ++a) {
        std::string dir = "AREA" + std::to_string(a);
        std::filesystem::create_directories(root / dir);
        fe::areas::AreaRecord r;
        r.Description = "Benchmark area " + std::to_string(a);
        // A DOS path on drive C, which main points at the scratch root through QLM_DRIVES; the
        // directory name must match the one created above.
        r.AreaPath = "C:\\" + dir;
        r.AccessLevel = 10;
        uint8_t bytes[fe::areas::kAreaRecordSize];
        fe::areas::EncodeAreaRecord(r, bytes);
        list.write(reinterpret_cast<const char*>(bytes), sizeof bytes);

        std::ofstream dirFile(root / dir / "DIR.QLM", std::ios::binary);
        for (int e = 1; e <= kEntries; ++e) {
            fe::dir::FileRecord f;
            f.FileName = std::to_string(e);
            f.FileName.insert(0, 1, 'F');
            f.FileName += ".ARC";
            f.Description = "Entry " + std::to_string(e) + " of area " + std::to_string(a) +
                            ", a description of some length for the catalog";
            f.Uploader = "SYSOP";
            // Digits are year, two-digit month, two-digit day and a last digit from 0 to 6. Entry
            // 1 gives 198700000 + 2000 + 20 + 1 = 198702021. Days stop at 28, so each date exists
            // in whichever month it falls.
            f.DateAdded = 198700000 + (1 + e % 12) * 1000 + (1 + e % 28) * 10 + e % 7;
            f.DownloadCount = static_cast<int16_t>(e);
            uint8_t fb[fe::dir::kFileRecordSize];
            fe::dir::EncodeFileRecord(f, fb);
            dirFile.write(reinterpret_cast<const char*>(fb), sizeof fb);
        }
    }
}

double Millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main() {
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/qlm-catalog-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::filesystem::path root = pattern;
    std::filesystem::current_path(root);
    // Set before ReloadDrives, so that the new mapping is in the environment when the drives are
    // reloaded.
    setenv("QLM_DRIVES", ("C=" + root.string()).c_str(), 1);
    dos::ReloadDrives();
    headless::Reset();
    scr::ScreenInit();
    MakeHost(root);

    std::vector<double> catalog, plain, durable, reading;
    std::string bytes;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        if (fe::areas::BuildCatalog(256) != 0) return 1;
        auto t1 = std::chrono::steady_clock::now();
        catalog.push_back(Millis(t1 - t0));

        // Loaded once, after the first build and between the timed spans, so the read costs no
        // measurement and each run writes identical bytes.
        if (bytes.empty()) {
            std::ifstream in(root / "CATALOG.NEW", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        auto t2 = std::chrono::steady_clock::now();
        {
            // The inner scope closes the stream before t3 is taken, so handing over the last
            // buffered bytes counts. Nothing here waits for the disk.
            std::ofstream out(root / "PLAIN.NEW", std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        auto t3 = std::chrono::steady_clock::now();
        plain.push_back(Millis(t3 - t2));
        {
            FILE* out = std::fopen((root / "DURABLE.TMP").c_str(), "wb");
            if (!out) return 1;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            // fsync covers only what the kernel already holds, so stdio's own buffer must be
            // emptied first.
            std::fflush(out);
            fsync(fileno(out));
            std::fclose(out);
            // Replaces the DURABLE.NEW of the previous run, as a durable replace would.
            std::filesystem::rename(root / "DURABLE.TMP", root / "DURABLE.NEW");
        }
        durable.push_back(Millis(std::chrono::steady_clock::now() - t3));

        // The input the catalog must read, for scale.
        std::vector<char> block(fe::dir::kFileRecordSize * kEntries);
        // The buffer, sized for one whole DIR.QLM, is allocated before the clock starts, so only
        // opening, reading and closing the files is timed.
        auto t4 = std::chrono::steady_clock::now();
        for (int a = 1; a <= kAreas; ++a) {
            std::ifstream in(root / ("AREA" + std::to_string(a)) / "DIR.QLM", std::ios::binary);
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
        }
        auto t5 = std::chrono::steady_clock::now();
        reading.push_back(Millis(t5 - t4));
    }
    // Each list is sorted by itself, so the medians may come from different runs, and the ratios
    // below are ratios of medians, not medians of per-run ratios.
    std::sort(catalog.begin(), catalog.end());
    std::sort(plain.begin(), plain.end());
    std::sort(reading.begin(), reading.end());
    std::sort(durable.begin(), durable.end());
    double c = catalog[kRuns / 2], p = plain[kRuns / 2], d = durable[kRuns / 2];
    std::printf("catalog of %d areas x %d entries: %zu bytes\n", kAreas, kEntries, bytes.size());
    std::printf("BuildCatalog        median %8.2f ms\n", c);
    std::printf("one buffered write  median %8.2f ms\n", p);
    std::printf("reading the 50 DIR.QLM median %8.2f ms (part of the catalog's time)\n",
                reading[kRuns / 2]);
    std::printf("the same write flushed and renamed median %8.2f ms\n", d);
    // A catalog of 30 ms over a write of 12 ms prints 2.50x and "short"; exactly 2 still passes. A
    // missed target changes only the text, not the exit code.
    std::printf("ratio %.2fx to the buffered write (target 2x)%s\n", c / p,
                c / p > 2 ? " short" : "");
    std::printf("ratio %.2fx to the flushed write (target 2x)%s\n", c / d,
                c / d > 2 ? " short" : "");
    // Steps out of the scratch directory before deleting it, so the process is not left in a
    // removed working directory.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(root);
    return 0;
}
