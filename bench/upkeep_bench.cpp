// qlmtool's upkeep commands as a nightly event runs them, whole processes on a scratch host laid
// out as real ones are (C: a directory of its own, the home C:\QLM, the area C:\QLM\BIG):
//  - pack of a 65,535-entry DIR.QLM (every tenth entry marked) beside cp of the same file
//    (goal: within 2x);
//  - sort of a 65,535-entry DIR.QLM in random order beside cp of the same file (goal: 5x);
//  - import of 1,000 new files, 500 of them ARC archives made by arc with a FILE_ID.DIZ and 500
//    described in FILES.BBS, beside arc printing the 500 FILE_ID.DIZ members (no goal).
// Each figure is the median of several runs; each run starts from the same DIR.QLM.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <ratio>
#include <string>
#include <system_error>
#include <vector>

#include "records/area_record.h"
#include "records/file_record.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 65535;
constexpr int kRuns = 7;
constexpr int kArchives = 500;
constexpr int kListed = 500;

using Clock = std::chrono::steady_clock;

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program to its end, its output thrown away; milliseconds, or -1 when it failed.
double TimeRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Directory(bool marks, std::mt19937& rng) {
    std::string bytes;
    bytes.reserve(size_t(kEntries) * rec::kFileRecordSize);
    for (int i = 0; i < kEntries; ++i) {
        rec::FileRecord r;
        char name[13];
        std::snprintf(name, sizeof name, "F%07u.ZIP", unsigned(rng() % 10000000));
        r.FileName = marks && i % 10 == 3 ? "DELETED" : name;
        r.Description = "A file of the benchmark directory, number " + std::to_string(i);
        r.Uploader = "BENCH CALLER";
        r.DateAdded = 198712211;
        r.TimeAdded = 140509;
        r.DownloadCount = int16_t(i % 300);
        r.Cost = 1;
        uint8_t raw[rec::kFileRecordSize];
        rec::EncodeFileRecord(r, raw);
        bytes.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    return bytes;
}

// Times the command and cp on the same starting DIR.QLM, alternating, and prints the ratio.
bool Compare(const char* what, const std::string& tool, const char* command, const fs::path& area,
             const std::string& start, double goal, size_t expectedBytes) {
    std::vector<double> mine, peer;
    for (int run = 0; run < kRuns; ++run) {
        WriteBytes(area / "DIR.QLM", start);
        fs::remove(area / "COPY.QLM");
        peer.push_back(TimeRun({"cp", (area / "DIR.QLM").string(), (area / "COPY.QLM").string()}));
        mine.push_back(TimeRun({tool, command, "C:\\QLM\\BIG"}));
        if (mine.back() < 0 || peer.back() < 0) {
            std::printf("%s: a run failed\n", what);
            return false;
        }
        if (fs::file_size(area / "DIR.QLM") != expectedBytes) {
            std::printf("%s: DIR.QLM has %ju bytes, not %zu\n", what,
                        uintmax_t(fs::file_size(area / "DIR.QLM")), expectedBytes);
            return false;
        }
    }
    const double ratio = Median(mine) / Median(peer);
    std::printf("%-34s %8.2f ms   cp %7.2f ms   ratio %5.2f (goal %.0fx) %s\n", what, Median(mine),
                Median(peer), ratio, goal, ratio <= goal ? "ok" : "short");
    return true;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

} // namespace

int main() {
    char tmpl[] = "/tmp/qlm-upkeep-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl;
    const fs::path home = root / "QLM";
    const fs::path big = home / "BIG";
    const fs::path imports = home / "IMPORT";
    fs::create_directories(big);
    fs::create_directories(imports);
    ::setenv("QLM_DRIVES", ("C=" + root.string()).c_str(), 1);
    std::string list;
    for (const char* path : {"C:\\QLM\\BIG", "C:\\QLM\\IMPORT"}) {
        rec::AreaRecord a;
        a.Description = "Bench area";
        a.AreaPath = path;
        uint8_t raw[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(a, raw);
        list.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    WriteBytes(home / "FILEAREA.QLM", list);
    if (::chdir(home.c_str()) != 0) return 1;
    const std::string tool = QLMTOOL_PATH;

    std::mt19937 rng(7);
    const std::string marked = Directory(true, rng);
    const std::string random = Directory(false, rng);
    const size_t kept = size_t(kEntries - (kEntries + 6) / 10) * rec::kFileRecordSize;
    bool ok = Compare("pack of 65,535 entries", tool, "pack", big, marked, 2, kept);
    ok = Compare("sort of 65,535 entries", tool, "sort", big, random, 5, random.size()) && ok;

    // 1,000 new files: archives from 50 made by arc (each copied under ten names), and files
    // that FILES.BBS describes.
    const fs::path work = root / "ARCWORK";
    fs::create_directories(work);
    for (int k = 0; k < 50; ++k) {
        std::string diz;
        for (int line = 0; line < 1 + k % 8; ++line)
            diz += "  Archive " + std::to_string(k) + ", description line " + std::to_string(line) +
                   " of the bench.  \r\n";
        WriteBytes(work / "FILE_ID.DIZ", diz);
        std::string body;
        for (int w = 0; w < 4000; ++w) body += "word" + std::to_string((w * 31 + k) % 977) + " ";
        WriteBytes(work / "PROGRAM.DOC", body);
        std::string cmd = "cd " + Quote(work.string()) + " && rm -f A.ARC && arc a A.ARC " +
                          "FILE_ID.DIZ PROGRAM.DOC >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("arc is not installed; no import figures\n");
            return ok ? 0 : 1;
        }
        const std::string archive = ReadBytes(work / "A.ARC");
        for (int copy = 0; copy < kArchives / 50; ++copy) {
            char name[13];
            std::snprintf(name, sizeof name, "A%03d%03d.ARC", k, copy);
            WriteBytes(imports / name, archive);
        }
    }
    std::string filesBbs;
    for (int i = 0; i < kListed; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "L%06d.ZIP", i);
        WriteBytes(imports / name, std::string(size_t(1000 + i), 'z'));
        filesBbs += std::string(name) + "  Listed file " + std::to_string(i) +
                    " of the bench\r\n    | with a second line\r\n";
    }
    WriteBytes(imports / "FILES.BBS", filesBbs);
    std::vector<double> mine, peer;
    for (int run = 0; run < kRuns; ++run) {
        WriteBytes(imports / "DIR.QLM", "");
        mine.push_back(TimeRun({tool, "import", "C:\\QLM\\IMPORT"}));
        if (mine.back() < 0 || fs::file_size(imports / "DIR.QLM") !=
                                   size_t(kArchives + kListed) * rec::kFileRecordSize) {
            std::printf("import: a run failed\n");
            return 1;
        }
    }
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        for (const auto& e : fs::directory_iterator(imports)) {
            if (e.path().extension() != ".ARC") continue;
            if (TimeRun({"arc", "p", e.path().string(), "FILE_ID.DIZ"}) < 0) {
                std::printf("arc p failed\n");
                return 1;
            }
        }
        peer.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%-34s %8.2f ms   arc p of the 500 FILE_ID.DIZ %8.2f ms (no goal)\n",
                "import of 1,000 files", Median(mine), Median(peer));

    std::error_code ec;
    fs::remove_all(root, ec);
    return ok ? 0 : 1;
}
