// Directory benchmarks on a scratch host in /tmp (C: a directory of its own, the home C:\QLM):
//  - drawing a page of an area whose directory holds 10,000 files and whose DIR.QLM lists them
//    (target: under 10 ms a page), in this process;
//  - F7 (the sort) and compaction (F10 after a deletion) of an area of 65,535 entries with
//    their files (bench/rebuild_area.h), done by the real qlmfe on a pseudo-terminal read by a
//    terminal emulator: each figure runs from the key to the screen that follows the work
//    (the sorted page; the area list), beside cp and the durable copy of the same DIR.QLM in
//    alternating rounds, the median of the per-round ratios. Goals: F7 within 5x cp and within
//    2x the durable copy; compaction within 2x cp and within 1.1x the durable copy.
// Run: build/bench/directory_bench [ROUNDS]; QLM_BENCH_QLMFE=PATH measures another qlmfe.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

extern "C" {
#include <vterm.h>
}

#include "bench/bench_util.h"
#include "bench/rebuild_area.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/file_list_page.h"
#include "platform/dos.h"
#include "records/file_record.h"
#include "screen/screen.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 25, kCols = 80;
constexpr int kWaitSeconds = 60;

// qlmfe on a pseudo-terminal, its output fed to libvterm as it comes.
class Terminal {
public:
    Terminal() : vt_(vterm_new(kRows, kCols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        vterm_free(vt_);
    }

    bool Start(const std::string& program, const fs::path& dir, const std::string& drives) {
        winsize size{kRows, kCols, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(2);
            setenv("TERM", "xterm-256color", 1);
            setenv("QLM_DRIVES", drives.c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // Row r (1-based) as shown, non-ASCII cells as '?'.
    std::string Row(int r) const {
        std::string t;
        for (int c = 0; c < kCols; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
            const uint32_t ch = cell.chars[0];
            t += ch == 0 ? ' ' : ch < 128 ? char(ch) : '?';
        }
        return t;
    }

    bool Shows(const std::string& text) const {
        for (int r = 1; r <= kRows; ++r)
            if (Row(r).find(text) != std::string::npos) return true;
        return false;
    }

    // Reads what the program sends until done() holds after a read; false when the program
    // ended or the deadline passed first.
    bool WaitUntil(const std::function<bool()>& done) {
        const auto end = bench::Clock::now() + std::chrono::seconds(kWaitSeconds);
        char buf[65536];
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - bench::Clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) return false;
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            vterm_input_write(vt_, buf, size_t(n));
        }
        return true;
    }

    bool WaitFor(const std::string& text) {
        return WaitUntil([&] { return Shows(text); });
    }

    void Send(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != ssize_t(keys.size())) std::perror("write");
    }

private:
    VTerm* vt_;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t pid_ = -1;
};

// xterm's keys, as terminfo gives them for xterm-256color.
const std::string kHome = "\x1bOH", kF5 = "\x1b[15~", kF7 = "\x1b[18~", kF10 = "\x1b[21~";

uint8_t Fold(char c) { return uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c); }

bool NameBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

// True when the first entry's row of the list shows the name: its base at column 5, its
// extension at column 14.
bool FirstRowShows(const Terminal& t, const std::string& name) {
    const std::string row = t.Row(5);
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    return row.rfind("1   ", 0) == 0 && row.compare(4, base.size() + 1, base + " ") == 0 &&
           row.compare(13, ext.size(), ext) == 0;
}

void PageDraw(const fs::path& big) {
    std::mt19937 rng(7);
    std::string dir;
    for (int i = 0; i < 10000; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "F%07d.ZIP", i);
        bench::WriteFile(big / name, std::string(static_cast<size_t>(i % 97), 'z'));
        rec::FileRecord r;
        r.FileName = name;
        r.Description = "Listed file " + std::to_string(i);
        r.Uploader = "BENCH CALLER";
        r.Cost = 1;
        uint8_t raw[rec::kFileRecordSize];
        rec::EncodeFileRecord(r, raw);
        dir.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    bench::WriteFile(big / "DIR.QLM", dir);
    if (fe::dir::OpenDirectory("C:\\QLM\\BIG") != 0) return;
    const int pages = 300;
    const auto start = bench::Clock::now();
    for (int p = 0; p < pages; ++p) {
        int top = 1 + static_cast<int>(rng() % (10000 - 8));
        fe::dir::DrawPage("Bench area", "C:\\QLM\\BIG", top, top + 8);
    }
    const double perPage =
        std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count() / pages;
    std::printf("%-44s %9.3f ms a page (target under 10 ms) %s\n", "page of 10,000-file area",
                perPage, perPage < 10 ? "met" : "short");
    fe::dir::CloseDirectory();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::Rounds(argc, argv);
    const char* other = std::getenv("QLM_BENCH_QLMFE");
    const std::string qlmfe = other != nullptr ? other : QLMFE_PATH;
    bench::Scratch scratch("qlm-dirbench");
    if (scratch.root.empty()) return 1;
    const fs::path root = scratch.root, home = root / "QLM";
    const fs::path huge = home / "HUGE", big = home / "BIG";
    fs::create_directories(huge);
    fs::create_directories(big);
    const std::string drives = "C=" + root.string();
    ::setenv("QLM_DRIVES", drives.c_str(), 1);
    if (::chdir(home.c_str()) != 0) return 1; // the area list is read from the home
    dos::ReloadDrives();
    scr::ScreenInit();
    bench::WriteAreaList(home, {"C:\\QLM\\HUGE", "C:\\QLM\\BIG"});
    fe::areas::ReloadAreaTable();
    PageDraw(big);

    std::mt19937 rng(11);
    const std::vector<bench::AreaEntry> entries = bench::AreaEntries(rng);
    if (!bench::WriteAreaFiles(huge, entries)) {
        std::printf("the area's files could not be written\n");
        return 1;
    }
    const std::string sortBytes = bench::AreaDirectory(entries, false);
    const std::string compactBytes = bench::AreaDirectory(entries, true);
    const std::string& firstIn = entries[0].name;
    const std::string& firstSorted =
        std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return NameBefore(a.name, b.name);
        })->name;
    const fs::path dirQlm = huge / "DIR.QLM", bak = huge / "DIR.BAK";
    // DIR.QLM written over in place: qlmfe holds the file it opened, whose bytes these become.
    auto fresh = [&](const std::string& bytes) {
        std::error_code ec;
        fs::remove(bak, ec);
        bench::WriteFile(dirQlm, bytes);
        bench::FlushFile(dirQlm);
    };
    auto cp = [&](const std::string& bytes) {
        return [&] {
            fresh(bytes);
            return bench::CopyWithCp({dirQlm}, root / "COPY.QLM", root);
        };
    };
    auto durable = [&](const std::string& bytes) {
        return [&] {
            fresh(bytes);
            return bench::DurableCopy(dirQlm, huge / "COPY.QLM");
        };
    };
    auto since = [](bench::Clock::time_point start) {
        return std::chrono::duration<double>(bench::Clock::now() - start).count();
    };

    fresh(sortBytes);
    Terminal t;
    if (!t.Start(qlmfe, home, drives) || !t.WaitFor("[ File Areas ]")) {
        std::fprintf(stderr, "qlmfe did not show its area list\n");
        return 1;
    }
    t.Send("\r");
    if (!t.WaitUntil([&] { return FirstRowShows(t, firstIn); })) {
        std::fprintf(stderr, "qlmfe did not show the area's file list\n");
        return 1;
    }
    std::printf("qlmfe on a pseudo-terminal, area of %zu entries with their files over %d days; "
                "medians of %d rounds\n",
                entries.size(), bench::kAreaDays, rounds);
    bool lost = false;
    auto sort = [&] {
        fresh(sortBytes);
        t.Send(kHome); // the page read again: the unsorted one
        lost = lost || !t.WaitUntil([&] { return FirstRowShows(t, firstIn); });
        const auto start = bench::Clock::now();
        t.Send(kF7);
        lost = lost || !t.WaitUntil([&] { return FirstRowShows(t, firstSorted); });
        const double s = since(start);
        lost = lost || !fs::exists(bak);
        return s;
    };
    const std::vector<bench::Paired> sorted =
        bench::RunAgainst(rounds, sort, {cp(sortBytes), durable(sortBytes)});
    if (lost) {
        std::fprintf(stderr, "qlmfe did not show the sorted list\n");
        return 1;
    }
    bench::ReportRebuild("F7 sort of 65,535 entries, files present", sorted[0], 5, sorted[1], 2);

    t.Send(kF10);
    if (!t.WaitFor("[ File Areas ]")) {
        std::fprintf(stderr, "qlmfe did not go back to its area list\n");
        return 1;
    }
    auto compact = [&] {
        fresh(compactBytes);
        t.Send("\r");
        lost = lost || !t.WaitUntil([&] { return FirstRowShows(t, firstIn); });
        t.Send(kF5);
        lost = lost || !t.WaitFor("File Number to DELETE:");
        t.Send("1\r");
        lost = lost || !t.WaitFor("DELETE  " + firstIn + "  [Y,n]");
        t.Send("Y");
        lost = lost || !t.WaitFor("DELETE  File from the disk  [Y,n]");
        t.Send("N");
        lost = lost || !t.WaitUntil([&] { return t.Row(5).rfind("1   DELETED", 0) == 0; });
        const auto start = bench::Clock::now();
        t.Send(kF10);
        lost = lost || !t.WaitFor("[ File Areas ]");
        const double s = since(start);
        lost = lost || fs::file_size(dirQlm) !=
                           (bench::KeptOf(entries.size()) - 1) * rec::kFileRecordSize;
        return s;
    };
    const std::vector<bench::Paired> compacted =
        bench::RunAgainst(rounds, compact, {cp(compactBytes), durable(compactBytes)});
    if (lost) {
        std::fprintf(stderr, "qlmfe did not compact the directory as it should\n");
        return 1;
    }
    bench::ReportRebuild("compaction of 65,535 entries, files present", compacted[0], 2,
                         compacted[1], 1.1);
    t.Send(kF10);
    return 0;
}
