// qlmtool's upkeep commands as a nightly event runs them, whole processes on a scratch host laid
// out as real ones are (C: a directory of its own, the home C:\QLM, the area C:\QLM\BIG with
// 65,535 entries and their files, bench/rebuild_area.h):
//  - pack with every tenth entry marked, and sort of the entries in the order they came in, each
//    beside cp of the same DIR.QLM (goals: pack within 2x, sort within 5x) and beside the
//    durable copy of it; paired rounds, alternating, the median of the per-round ratios;
//  - import of 1,000 new files, 500 of them ARC archives made by arc with a FILE_ID.DIZ and 500
//    described in FILES.BBS, beside arc printing the 500 FILE_ID.DIZ members (no goal).
// Run: build/bench/upkeep_bench [ROUNDS]; QLM_BENCH_QLMTOOL=PATH measures another qlmtool.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_util.h"
#include "bench/rebuild_area.h"
#include "records/file_record.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArchives = 500;
constexpr int kListed = 500;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The command and its two peers on the same starting DIR.QLM, each round from a fresh copy of
// it; false when a run failed or left DIR.QLM of another size.
bool Compare(const char* what, const std::string& tool, const char* command, const fs::path& area,
             const std::string& start, double cpGoal, size_t expectedBytes, int rounds) {
    const fs::path dirQlm = area / "DIR.QLM", copy = area / "COPY.QLM";
    bool failed = false;
    auto fresh = [&] {
        std::error_code ec;
        fs::remove(area / "DIR.BAK", ec);
        bench::WriteFile(dirQlm, start);
        bench::FlushFile(dirQlm);
    };
    auto ours = [&] {
        fresh();
        int code = 0;
        const double s = bench::Run({tool, command, "C:\\QLM\\BIG"}, area, {}, &code);
        if (code != 0 || fs::file_size(dirQlm) != expectedBytes) failed = true;
        return s;
    };
    auto cp = [&] {
        fresh();
        return bench::CopyWithCp({dirQlm}, copy, area);
    };
    auto durable = [&] {
        fresh();
        return bench::DurableCopy(dirQlm, copy);
    };
    const std::vector<bench::Paired> p = bench::RunAgainst(rounds, ours, {cp, durable});
    if (failed) {
        std::printf("%s: a run failed or left DIR.QLM of another size\n", what);
        return false;
    }
    bench::ReportRebuild(what, p[0], cpGoal, p[1], 0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::Rounds(argc, argv);
    bench::Scratch scratch("qlm-upkeep-bench");
    if (scratch.root.empty()) return 1;
    const fs::path root = scratch.root;
    const fs::path home = root / "QLM";
    const fs::path big = home / "BIG";
    const fs::path imports = home / "IMPORT";
    fs::create_directories(big);
    fs::create_directories(imports);
    ::setenv("QLM_DRIVES", ("C=" + root.string()).c_str(), 1);
    bench::WriteAreaList(home, {"C:\\QLM\\BIG", "C:\\QLM\\IMPORT"});
    const char* other = std::getenv("QLM_BENCH_QLMTOOL");
    const std::string tool = other != nullptr ? other : QLMTOOL_PATH;

    std::mt19937 rng(7);
    const std::vector<bench::AreaEntry> entries = bench::AreaEntries(rng);
    if (!bench::WriteAreaFiles(big, entries)) {
        std::printf("the area's files could not be written\n");
        return 1;
    }
    const std::string marked = bench::AreaDirectory(entries, true);
    const std::string unsorted = bench::AreaDirectory(entries, false);
    const size_t kept = bench::KeptOf(entries.size()) * rec::kFileRecordSize;
    std::printf("area of %zu entries with their files over %d days; medians of %d rounds\n",
                entries.size(), bench::kAreaDays, rounds);
    bool ok = Compare("qlmtool pack, 65,535 entries, a tenth marked", tool, "pack", big, marked, 2,
                      kept, rounds);
    ok = Compare("qlmtool sort, 65,535 entries", tool, "sort", big, unsorted, 5, unsorted.size(),
                 rounds) &&
         ok;

    // 1,000 new files: archives from 50 made by arc (each copied under ten names), and files
    // that FILES.BBS describes.
    const fs::path work = root / "ARCWORK";
    fs::create_directories(work);
    for (int k = 0; k < 50; ++k) {
        std::string diz;
        for (int line = 0; line < 1 + k % 8; ++line)
            diz += "  Archive " + std::to_string(k) + ", description line " + std::to_string(line) +
                   " of the bench.  \r\n";
        bench::WriteFile(work / "FILE_ID.DIZ", diz);
        std::string body;
        for (int w = 0; w < 4000; ++w) body += "word" + std::to_string((w * 31 + k) % 977) + " ";
        bench::WriteFile(work / "PROGRAM.DOC", body);
        std::string cmd = "cd " + Quote(work.string()) + " && rm -f A.ARC && arc a A.ARC " +
                          "FILE_ID.DIZ PROGRAM.DOC >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("arc is not installed; no import figures\n");
            return ok ? 0 : 1;
        }
        const std::string archive = bench::ReadFile(work / "A.ARC");
        for (int copy = 0; copy < kArchives / 50; ++copy) {
            char name[13];
            std::snprintf(name, sizeof name, "A%03d%03d.ARC", k, copy);
            bench::WriteFile(imports / name, archive);
        }
    }
    std::string filesBbs;
    for (int i = 0; i < kListed; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "L%06d.ZIP", i);
        bench::WriteFile(imports / name, std::string(size_t(1000 + i), 'z'));
        filesBbs += std::string(name) + "  Listed file " + std::to_string(i) +
                    " of the bench\r\n    | with a second line\r\n";
    }
    bench::WriteFile(imports / "FILES.BBS", filesBbs);
    std::vector<double> mine, peer;
    for (int run = 0; run < 7; ++run) {
        bench::WriteFile(imports / "DIR.QLM", "");
        int code = 0;
        mine.push_back(bench::Run({tool, "import", "C:\\QLM\\IMPORT"}, home, {}, &code));
        if (code != 0 || fs::file_size(imports / "DIR.QLM") !=
                             size_t(kArchives + kListed) * rec::kFileRecordSize) {
            std::printf("import: a run failed\n");
            return 1;
        }
    }
    for (int run = 0; run < 3; ++run) {
        const auto start = bench::Clock::now();
        for (const auto& e : fs::directory_iterator(imports)) {
            if (e.path().extension() != ".ARC") continue;
            int code = 0;
            bench::Run({"arc", "p", e.path().string(), "FILE_ID.DIZ"}, imports, {}, &code);
            if (code != 0) {
                std::printf("arc p failed\n");
                return 1;
            }
        }
        peer.push_back(std::chrono::duration<double>(bench::Clock::now() - start).count());
    }
    std::printf("%-44s %9.2f ms  arc p of the 500 FILE_ID.DIZ %9.2f ms (no goal)\n",
                "import of 1,000 files", bench::Median(mine) * 1e3, bench::Median(peer) * 1e3);
    return ok ? 0 : 1;
}
