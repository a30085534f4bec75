// qlmtool's batch work as whole processes on a host shaped like a real one: 50 areas of 1,000
// entries with their files on disk and about 7,000 distinct dates, and 32,767 users. Each row
// runs beside its peer, in alternating order, and prints the median of the per-round ratios,
// with the goal where there is one:
//   catalog 255  against cp of the same bytes (the Catalog.new it wrote), no goal; and against
//                their durable copy (copied, flushed, renamed, directory flushed)  within 1.1x
//   slist        against a C-locale sort of the user names                         within 1.2x
//                and against the durable copy of SList.qlm, no goal
//   bulletins, dupes  against cp and the durable copy of the reports they write, no goal
//   check        against reading every data file and a stat of every file         within 1.5x
// and the peak resident size of each command beside the 25 MB it must stay under.
// Run: build/bench/qlmtool_bench [ROUNDS]; QLM_BENCH_QLMTOOL=PATH times another qlmtool.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "records/user_record.h"

namespace {

using bench::fs::path;

constexpr int kAreas = 50;
constexpr int kEntries = 1000;
constexpr int kUsers = 32767;

// A DateNumber (YYYYMMDDW) of day k counted from 1 January 1987, a Thursday.
double DateOfDay(int k) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 1987, month = 1, day = 1 + k;
    const int weekday = (4 + k) % 7;
    for (;;) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int inYear = leap ? 366 : 365;
        if (day <= inYear) break;
        day -= inYear;
        ++year;
    }
    for (;;) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int inMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
        if (day <= inMonth) break;
        day -= inMonth;
        ++month;
    }
    return double(year) * 100000 + month * 1000 + day * 10 + weekday;
}

struct Host {
    std::vector<path> dataFiles; // the files check reads whole
    std::vector<path> allFiles;  // every file of the host
    size_t dates = 0;
};

Host MakeHost(const path& root) {
    Host host;
    std::mt19937 g(17);
    std::set<double> dates;
    std::string list;
    for (int a = 1; a <= kAreas; ++a) {
        const std::string dir = "AREA" + std::to_string(a);
        bench::fs::create_directories(root / dir);
        rec::AreaRecord r;
        r.Description = "File area number " + std::to_string(a);
        r.AreaPath = "C:\\" + dir;
        r.AccessLevel = uint8_t(10 + a % 5);
        uint8_t area[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(r, area);
        list.append(reinterpret_cast<const char*>(area), sizeof area);
        std::string entries;
        for (int e = 1; e <= kEntries; ++e) {
            rec::FileRecord f;
            char name[16];
            std::snprintf(name, sizeof name, "F%02d%04d.%s", a, e, e % 3 ? "ZIP" : "ARC");
            f.FileName = name;
            f.Description = "Uploaded file " + std::to_string(e) + " of area " + std::to_string(a) +
                            ", with a description a caller would write";
            f.Uploader = "CALLER " + std::to_string(g() % 3000);
            f.DateAdded = DateOfDay(int(g() % 7000));
            f.TimeAdded = double((g() % 24) * 10000 + (g() % 60) * 100 + g() % 60);
            f.DownloadCount = int16_t(g() % 500);
            f.Cost = uint8_t(g() % 10);
            dates.insert(f.DateAdded);
            uint8_t entry[rec::kFileRecordSize];
            rec::EncodeFileRecord(f, entry);
            entries.append(reinterpret_cast<const char*>(entry), sizeof entry);
            bench::WriteFile(root / dir / name, std::string(64 + g() % 512, 'x'));
            host.allFiles.push_back(root / dir / name);
        }
        bench::WriteFile(root / dir / "DIR.QLM", entries);
        host.dataFiles.push_back(root / dir / "DIR.QLM");
    }
    bench::WriteFile(root / "FILEAREA.QLM", list);
    std::string users;
    for (int u = 1; u <= kUsers; ++u) {
        rec::UserRecord r;
        std::string name;
        for (int k = 3 + int(g() % 6); k > 0; --k) name += char('A' + g() % 26);
        name += ' ';
        for (int k = 4 + int(g() % 8); k > 0; --k) name += char('a' + g() % 26);
        r.Name = name;
        r.Phone = "(555)" + std::to_string(100 + g() % 900) + "-" + std::to_string(1000 + u % 9000);
        r.Password = "PW" + std::to_string(g() % 100000);
        r.IdNumber = int16_t(u);
        r.LastLogDate = DateOfDay(int(g() % 7000));
        uint8_t user[rec::kUserRecordSize] = {};
        rec::EncodeUserRecord(r, user);
        users.append(reinterpret_cast<const char*>(user), sizeof user);
    }
    bench::WriteFile(root / "USERLIST.QLM", users);
    host.dataFiles.push_back(root / "FILEAREA.QLM");
    host.dataFiles.push_back(root / "USERLIST.QLM");
    for (const path& p : host.dataFiles) host.allFiles.push_back(p);
    host.dates = dates.size();
    return host;
}

// The upper-cased names one a line, as the sorted list orders them.
void WriteNames(const path& from, const path& to) {
    const std::string users = bench::ReadFile(from);
    std::string names;
    for (size_t at = 0; at + rec::kUserRecordSize <= users.size(); at += rec::kUserRecordSize) {
        const size_t n = std::min<size_t>(uint8_t(users[at]), 30);
        for (size_t i = 0; i < n; ++i) {
            char c = users[at + 1 + i];
            names += c >= 'a' && c <= 'z' ? char(c - 32) : c;
        }
        names += '\n';
    }
    bench::WriteFile(to, names);
}

// What cat and stat would do, as the same system calls from a child process: every data file
// read whole in 128 KiB blocks, every file of the host given a stat.
int ReadAndStat(const Host& host) {
    static char block[128 * 1024];
    for (const path& p : host.dataFiles) {
        int fd = open(p.c_str(), O_RDONLY);
        if (fd < 0) return 1;
        while (read(fd, block, sizeof block) > 0) {
        }
        close(fd);
    }
    struct stat st;
    for (const path& p : host.allFiles)
        if (stat(p.c_str(), &st) != 0) return 1;
    return 0;
}

double RunTool(const std::string& qlmtool, const std::vector<std::string>& args, const path& root,
               const std::vector<std::string>& env, int* code = nullptr) {
    std::vector<std::string> argv = {qlmtool};
    argv.insert(argv.end(), args.begin(), args.end());
    return bench::Run(argv, root, env, code);
}

// The peak resident size of one run, in KiB, as GNU time reports it (0 without it). Not from
// wait4 here: a child spawned by this bench keeps the bench's own peak from before its exec.
long PeakKiB(const std::string& qlmtool, const std::vector<std::string>& args, const path& root,
             const std::vector<std::string>& env) {
    const path report = root / "peak.txt";
    std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", report.string(), qlmtool};
    argv.insert(argv.end(), args.begin(), args.end());
    int code = 0;
    bench::Run(argv, root, env, &code);
    const long kib = code == 0 ? std::atol(bench::ReadFile(report).c_str()) : 0;
    bench::fs::remove(report);
    return kib;
}

// One command beside cp of the files it wrote and beside their durable copies (a child process
// each, as a rebuild lands its files one by one), in rounds of all three.
void Rebuild(int rounds, const char* work, const std::function<double()>& ours,
             const std::vector<path>& written, const path& root, double durableGoal = 0) {
    const path copies = root / "copies";
    bench::fs::create_directories(copies);
    const std::vector<bench::Paired> p = bench::RunAgainst(
        rounds, ours,
        {[&] { return bench::CopyWithCp(written, copies, root); },
         [&] {
             double seconds = 0;
             for (const path& f : written) seconds += bench::DurableCopy(f, copies / f.filename());
             return seconds;
         }});
    bench::ReportRebuild(work, p[0], 0, p[1], durableGoal);
    bench::fs::remove_all(copies);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::Rounds(argc, argv);
    const char* other = std::getenv("QLM_BENCH_QLMTOOL");
    const std::string qlmtool = other != nullptr ? other : QLMTOOL_PATH;
    bench::Scratch scratch("qlmtool-bench");
    const path root = scratch.root;
    const std::vector<std::string> env = {"QLM_DRIVES=C=" + root.string()};
    const Host host = MakeHost(root);
    sync(); // the host's files on disk before the first round: no writing of them left behind
    std::printf("host: %d areas x %d entries with their files, %zu distinct dates, %d users; "
                "medians of %d paired runs\n",
                kAreas, kEntries, host.dates, kUsers, rounds);

    int code = 0;
    RunTool(qlmtool, {"catalog", "255"}, root, env, &code);
    const path catalog = root / "CATALOG.NEW";
    if (code != 0 || !bench::fs::exists(catalog)) {
        std::fprintf(stderr, "qlmtool catalog failed (exit %d)\n", code);
        return 1;
    }
    std::printf("Catalog.new: %.1f MB\n", bench::fs::file_size(catalog) / 1e6);
    Rebuild(
        rounds, "qlmtool catalog 255, 50 x 1,000",
        [&] { return RunTool(qlmtool, {"catalog", "255"}, root, env); }, {catalog}, root, 1.1);
    bench::fs::remove(catalog);

    const path names = root / "names.txt";
    WriteNames(root / "USERLIST.QLM", names);
    const auto slist = [&] { return RunTool(qlmtool, {"slist"}, root, env); };
    const std::vector<bench::Paired> sorted = bench::RunAgainst(
        rounds, slist,
        {[&] {
             const double seconds =
                 bench::Run({"sort", "-o", (root / "sorted.txt").string(), names.string()}, root,
                            {"LC_ALL=C"});
             bench::FlushFile(root / "sorted.txt"); // after the timing, as cp's copies
             return seconds;
         },
         [&] { return bench::DurableCopy(root / "SLIST.QLM", root / "COPY.QLM"); }});
    bench::ReportWithin("qlmtool slist, 32,767 users", "sort", sorted[0], 1.2);
    std::printf("  %-42s %9.2f ms  %6.2fx its time   no goal\n", "against the durable copy",
                sorted[1].Peer() * 1e3, sorted[1].Ratio());
    for (const char* made : {"COPY.QLM", "names.txt", "sorted.txt", "SLIST.QLM"})
        bench::fs::remove(root / made);

    RunTool(qlmtool, {"bulletins"}, root, env);
    Rebuild(
        rounds, "qlmtool bulletins, 32,767 users, 3 files",
        [&] { return RunTool(qlmtool, {"bulletins"}, root, env); },
        {root / "POSTERS.TXT", root / "UPLOADS.TXT", root / "DNLOADS.TXT"}, root);
    RunTool(qlmtool, {"dupes"}, root, env);
    Rebuild(
        rounds, "qlmtool dupes, 32,767 users",
        [&] { return RunTool(qlmtool, {"dupes"}, root, env); }, {root / "DUPES.TXT"}, root);
    for (const char* made : {"POSTERS.TXT", "UPLOADS.TXT", "DNLOADS.TXT", "DUPES.TXT"})
        bench::fs::remove(root / made);

    const bench::Paired p = bench::RunPaired(
        rounds, [&] { return RunTool(qlmtool, {"check"}, root, env); },
        [&] { return bench::InChild([&] { return ReadAndStat(host); }); });
    bench::ReportWithin("qlmtool check, 50 x 1,000 + 32,767 users", "cat+stat", p, 1.5);
    constexpr long kMostKiB = 25 * 1024;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"catalog", "255"}, {"slist"}, {"bulletins"}, {"dupes"}, {"check"}}) {
        const long kib = PeakKiB(qlmtool, args, root, env);
        std::printf("peak resident size of qlmtool %-10s %6ld KiB   goal under %ld KiB  %s\n",
                    args[0].c_str(), kib, kMostKiB,
                    kib == 0 ? "not measured (no /usr/bin/time)" : kib < kMostKiB ? "met" : "short");
    }
    return 0;
}
