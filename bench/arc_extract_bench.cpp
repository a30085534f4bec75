// ARC extraction as whole processes: `qlmtool arc extract` beside `arc x` and `nomarch` on the
// same archives: the 20 MB archive of 8 members crunched (method 8) and squashed (method 9), one
// archive of a 3 MB member for each method 1 to 9, and a large archive mixing the methods arc
// writes. arc makes the archives of methods 2, 3, 4, 8 and 9; the test encoder makes those of
// methods 1, 5, 6 and 7, which arc reads but does not write. Every output is compared with the
// originals. Our extraction flushes each member before it takes its name, so each peer's time
// includes an fsync of every file it wrote. Goals: at least 4x faster than `arc x` on the 20 MB
// archive, at least 2x on the others (nomarch is shown beside it against the same goal).
// Run: build/bench/arc_extract_bench [ROUNDS]; QLM_BENCH_QLMTOOL=PATH times another qlmtool,
// QLM_BENCH_ONLY=TEXT runs only the rows whose label holds TEXT.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "tests/arc/arc_test_encoder.h"

namespace {

using bench::fs::path;

struct Member {
    std::string name, data;
};

std::string Text(uint32_t seed, size_t size) {
    static const char* const kWords[] = {
        "file ",   "area ",  "sysop ",   "upload ",    "download\r\n", "the ",   "of ",
        "caller ", "board ", "message ", "quillmere ", "archive ",     "12345 ", "bulletin\r\n"};
    std::mt19937 g(seed);
    std::string s;
    while (s.size() < size) s += kWords[g() % 14];
    s.resize(size);
    return s;
}

// Records with counters and small fields, like a data file.
std::string Records(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::string s;
    for (uint32_t n = 0; s.size() < size; ++n) {
        char rec[64] = {};
        std::snprintf(rec, sizeof rec, "%08u", n);
        rec[20] = char(g() % 4);
        rec[21] = char(g() % 256);
        for (int i = 30; i < 40; ++i) rec[i] = char('A' + g() % 26);
        s.append(rec, sizeof rec);
    }
    s.resize(size);
    return s;
}

// Bytes with a skewed distribution and short repeats, like program code.
std::string Code(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::string s;
    while (s.size() < size) {
        if (s.size() > 64 && g() % 3 == 0) {
            size_t back = 1 + g() % 64, len = 3 + g() % 20;
            for (size_t i = 0; i < len; ++i) s += s[s.size() - back];
        } else {
            s += char((g() % 64) * (g() % 4));
        }
    }
    s.resize(size);
    return s;
}

// Already compressed data: arc stores it (method 2).
std::string Noise(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::string s(size, '\0');
    for (char& c : s) c = char(g());
    return s;
}

// Noise broken by long runs: the run-length pass alone is best (method 3).
std::string NoiseWithRuns(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::string s;
    while (s.size() < size) {
        for (size_t n = 100 + g() % 200; n > 0; --n) {
            char c = char(g());
            s += c == '\x90' ? '\x91' : c;
        }
        s.append(3 + g() % 253, char(g()));
    }
    s.resize(size);
    return s;
}

// A skewed alphabet with no repeats to speak of: Huffman codes win (method 4).
std::string Skewed(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::geometric_distribution<int> d(0.12);
    std::string s(size, '\0');
    for (char& c : s) c = char(std::min(d(g), 63));
    return s;
}

struct Archive {
    const char* label;
    std::string file;
    std::vector<Member> members;
    double goal = 2.0;        // times faster than the peer
    bool nomarchReads = true; // nomarch has no decoder of method 7
    size_t bytes = 0;
};

// The archive of the methods arc does not write, made by the test encoder.
void EncodeArchive(const path& root, Archive& a, const std::vector<int>& methods) {
    std::string bytes;
    for (size_t k = 0; k < a.members.size(); ++k) {
        bytes += arctest::EncodeMember(a.members[k].name, methods[k], a.members[k].data);
        a.bytes += a.members[k].data.size();
    }
    bench::WriteFile(root / a.file, bytes + arctest::EndMarker());
}

// Every file in dir flushed to disk, as our extraction flushes each member: seconds.
double FlushFiles(const path& dir) {
    const auto start = bench::Clock::now();
    for (const auto& e : bench::fs::directory_iterator(dir)) {
        const int fd = open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)fsync(fd);
        close(fd);
    }
    return std::chrono::duration<double>(bench::Clock::now() - start).count();
}

// Makes NAME with arc from the members, each added with its arc command letters, and checks
// that arc picked the method the set asks for (0: any).
bool MakeArchive(const path& root, Archive& a,
                 const std::vector<std::pair<const char*, int>>& commands) {
    const path src = root / "src";
    bench::fs::remove_all(src);
    bench::fs::create_directories(src);
    for (size_t k = 0; k < a.members.size(); ++k) {
        bench::WriteFile(src / a.members[k].name, a.members[k].data);
        a.bytes += a.members[k].data.size();
        int code = 0;
        bench::Run({"arc", commands[k].first, "../" + a.file, a.members[k].name}, src, {}, &code);
        if (code != 0) {
            std::fprintf(stderr, "arc could not add %s to %s\n", a.members[k].name.c_str(),
                         a.file.c_str());
            return false;
        }
    }
    const std::string bytes = bench::ReadFile(root / a.file);
    size_t at = 0;
    for (size_t k = 0; k < a.members.size(); ++k) {
        if (at + 29 > bytes.size() || bytes[at] != 26) return false;
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const uint32_t size = h[15] | h[16] << 8 | h[17] << 16 | uint32_t(h[18]) << 24;
        if (commands[k].second != 0 && h[1] != commands[k].second) {
            std::fprintf(stderr, "%s: arc packed %s with method %d, not %d\n", a.file.c_str(),
                         a.members[k].name.c_str(), h[1], commands[k].second);
            return false;
        }
        at += (h[1] == 1 ? 25 : 29) + size;
    }
    return true;
}

// Every member present in dir with its bytes (the name in any case).
bool Same(const path& dir, const std::vector<Member>& members) {
    for (const Member& m : members) {
        std::string found = "\x01missing";
        for (const auto& e : bench::fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            for (auto& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (n == m.name) found = bench::ReadFile(e.path());
        }
        if (found != m.data) return false;
    }
    return true;
}

void Empty(const path& dir) {
    bench::fs::remove_all(dir);
    bench::fs::create_directories(dir);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::Rounds(argc, argv);
    const char* other = std::getenv("QLM_BENCH_QLMTOOL");
    const std::string qlmtool = other != nullptr ? other : QLMTOOL_PATH;
    bench::Scratch scratch("qlm-arc-bench");
    const path root = scratch.root;
    const std::string drives = "QLM_DRIVES=C=" + root.string();

    const size_t kPart = 2500 * 1000; // 8 x 2.5 MB: the 20 MB archive
    std::vector<Archive> sets;
    // Per archive: the arc command letters and method of each member (none: encoded).
    std::vector<std::vector<std::pair<const char*, int>>> commands;
    std::vector<std::vector<int>> encoded;
    auto add = [&](const char* label, const char* file, double goal = 2.0) -> Archive& {
        sets.push_back({label, file, {}, goal});
        commands.emplace_back();
        encoded.emplace_back();
        return sets.back();
    };
    auto member = [&](Archive& a, const std::string& data, const char* cmd, int method) {
        char name[16];
        std::snprintf(name, sizeof name, "PART%02zu.DAT", a.members.size());
        a.members.push_back({name, data});
        if (cmd != nullptr)
            commands.back().push_back({cmd, method});
        else
            encoded.back().push_back(method);
    };
    {
        Archive& a = add("20 MB, methods 8 and 9, 8 members", "BIG89.ARC", 4.0);
        for (uint32_t k = 0; k < 8; ++k) {
            std::string data = k % 3 == 0   ? Text(k, kPart)
                               : k % 3 == 1 ? Records(k, kPart)
                                            : Code(k, kPart);
            member(a, data, k % 2 ? "aq" : "a", k % 2 ? 9 : 8);
        }
    }
    struct Kind {
        const char* label;
        const char* file;
        std::string (*make)(uint32_t, size_t);
        const char* cmd; // null: the test encoder writes it
        int method;
    };
    const Kind kinds[] = {
        {"method 1 (stored, old header), 3 MB", "M1.ARC", Noise, nullptr, 1},
        {"method 2 (stored), 3 MB", "M2.ARC", Noise, "a", 2},
        {"method 3 (packed), 3 MB", "M3.ARC", NoiseWithRuns, "a", 3},
        {"method 4 (squeezed), 3 MB", "M4.ARC", Skewed, "a", 4},
        {"method 5 (crunched, old hash), 3 MB", "M5.ARC", Text, nullptr, 5},
        {"method 6 (crunched, runs), 3 MB", "M6.ARC", Records, nullptr, 6},
        {"method 7 (crunched, new hash), 3 MB", "M7.ARC", Text, nullptr, 7},
        {"method 8 (crunched), 3 MB", "M8.ARC", Text, "a", 8},
        {"method 9 (squashed), 3 MB", "M9.ARC", Text, "aq", 9},
    };
    const size_t kEach = 3000 * 1000;
    for (const Kind& k : kinds) {
        Archive& a = add(k.label, k.file);
        a.nomarchReads = k.method != 7;
        member(a, k.make(100, kEach), k.cmd, k.method);
    }
    {
        Archive& a = add("large mixed, methods 2 3 4 8 9, 15 members", "MIXED.ARC");
        for (uint32_t n = 0; n < 3; ++n)
            for (const Kind& k : kinds)
                if (k.cmd != nullptr) member(a, k.make(200 + n, 2000 * 1000), k.cmd, k.method);
    }
    for (size_t s = 0; s < sets.size(); ++s) {
        if (!encoded[s].empty())
            EncodeArchive(root, sets[s], encoded[s]);
        else if (!MakeArchive(root, sets[s], commands[s]))
            return 1;
    }
    bench::fs::remove_all(root / "src");

    std::printf("ARC extraction, whole processes, medians of %d paired runs; each peer's time "
                "includes an fsync of every file it wrote\n",
                rounds);
    const path out = root / "OUT";
    bool allSame = true;
    const char* only = std::getenv("QLM_BENCH_ONLY"); // rows whose label holds this text
    for (const Archive& a : sets) {
        if (only != nullptr && std::string(a.label).find(only) == std::string::npos) continue;
        const std::string archive = (root / a.file).string();
        bool ourSame = true, arcSame = true, nomarchSame = true;
        auto ours = [&] {
            Empty(out);
            int code = 0;
            double t = bench::Run({qlmtool, "arc", "extract", "C:\\" + a.file, "C:\\OUT"}, root,
                                  {drives}, &code);
            ourSame = ourSame && code == 0 && Same(out, a.members);
            return t;
        };
        auto arc = [&] {
            Empty(out);
            double t = bench::Run({"arc", "x", archive}, out) + FlushFiles(out);
            arcSame = arcSame && Same(out, a.members);
            return t;
        };
        auto nomarch = [&] {
            Empty(out);
            double t = bench::Run({"nomarch", archive}, out) + FlushFiles(out);
            nomarchSame = nomarchSame && Same(out, a.members);
            return t;
        };
        std::printf("%s: %.1f MB unpacked, %.1f MB packed\n", a.label, a.bytes / 1e6,
                    bench::fs::file_size(root / a.file) / 1e6);
        bench::Paired vsArc = bench::RunPaired(rounds, ours, arc);
        bench::ReportFaster("  qlmtool arc extract, arc x + flush", "arc x", vsArc, a.goal);
        if (a.nomarchReads) {
            bench::Paired vsNomarch = bench::RunPaired(rounds, ours, nomarch);
            bench::ReportFaster("  qlmtool arc extract, nomarch + flush", "nomarch", vsNomarch,
                                a.goal);
        }
        std::printf("  output: qlmtool %s, arc %s, nomarch %s\n", ourSame ? "matches" : "DIFFERS",
                    arcSame ? "matches" : "differs",
                    !a.nomarchReads ? "not run"
                    : nomarchSame   ? "matches"
                                    : "differs");
        allSame = allSame && ourSame;
    }
    return allSame ? 0 : 1;
}
