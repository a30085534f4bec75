// Extraction throughput: ExtractAll on a ~20 MB archive of mixed content made by arc (methods 8
// and 9), beside nomarch and arc extracting the same archive, in one run. Every extractor's
// output is compared with the originals. Prints MB/s of uncompressed output and the ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fileeditor/arc/archive_extract.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "screen/screen.h"

namespace fs = std::filesystem;

namespace {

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

void Write(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

int Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

struct Original {
    std::string name, data;
};

// Every original present with the same bytes (the name in any case).
bool Same(const fs::path& dir, const std::vector<Original>& originals) {
    for (const Original& o : originals) {
        std::string found;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            for (auto& c : n) c = char(std::toupper(c));
            if (n == o.name) found = Read(e.path());
        }
        if (found != o.data) return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    char tmpl[] = "/tmp/qlm-arc-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl;
    setenv("QLM_DRIVES", ("C=" + root.string()).c_str(), 1);
    dos::ReloadDrives();
    headless::Reset();
    scr::ScreenInit();

    std::vector<Original> originals;
    const size_t kPart = 1600 * 1024;
    for (uint32_t k = 0; k < 12; ++k) {
        std::string data = k % 3 == 0   ? Text(k, kPart)
                           : k % 3 == 1 ? Records(k, kPart)
                                        : Code(k, kPart);
        char name[16];
        std::snprintf(name, sizeof name, "PART%02u.DAT", k);
        originals.push_back({name, data});
    }
    fs::create_directories(root / "src");
    std::string crunched, squashed;
    size_t total = 0;
    for (size_t k = 0; k < originals.size(); ++k) {
        Write(root / "src" / originals[k].name, originals[k].data);
        (k % 2 == 0 ? crunched : squashed) += " " + originals[k].name;
        total += originals[k].data.size();
    }
    const std::string src = "cd " + (root / "src").string() + " && ";
    if (Shell(src + "arc a ../BENCH.ARC" + crunched) != 0 ||
        Shell(src + "arc aq ../BENCH.ARC" + squashed) != 0) {
        std::fprintf(stderr, "arc could not make the archive\n");
        return 1;
    }
    const std::string archive = Read(root / "BENCH.ARC");
    int methods[10] = {};
    for (size_t at = 0; at + 29 <= archive.size() && archive[at] == 26 && archive[at + 1] != 0;) {
        const auto* h = reinterpret_cast<const uint8_t*>(archive.data() + at);
        uint32_t size = h[15] | h[16] << 8 | h[17] << 16 | uint32_t(h[18]) << 24;
        if (h[1] < 10) ++methods[h[1]];
        at += (h[1] == 1 ? 25 : 29) + size;
    }
    std::printf("archive: %zu members (%d crunched-8, %d squashed-9), %.1f MB packed, %.1f MB "
                "unpacked\n",
                originals.size(), methods[8], methods[9], archive.size() / 1e6, total / 1e6);

    struct Tool {
        const char* name;
        double best = 1e9;
        bool same = false;
    };
    Tool ours{"ExtractAll"}, nomarch{"nomarch"}, arc{"arc"};
    for (int r = 0; r < rounds; ++r) {
        for (Tool* t : {&ours, &nomarch, &arc}) {
            const fs::path out = root / "out";
            fs::remove_all(out);
            fs::create_directories(out);
            auto start = Clock::now();
            if (t == &ours) {
                fe::arc::SetExtractDirectory("C:\\OUT");
                fe::arc::ExtractAllFrom("C:\\BENCH.ARC");
            } else if (t == &nomarch) {
                Shell("cd " + out.string() + " && nomarch ../BENCH.ARC");
            } else {
                Shell("cd " + out.string() + " && arc xo ../BENCH.ARC");
            }
            double s = std::chrono::duration<double>(Clock::now() - start).count();
            if (s < t->best) t->best = s;
            t->same = Same(out, originals);
        }
    }
    for (const Tool* t : {&ours, &nomarch, &arc})
        std::printf("%-10s %7.3f s  %7.1f MB/s  output %s\n", t->name, t->best,
                    total / 1e6 / t->best, t->same ? "matches" : "DIFFERS");
    std::printf("ExtractAll throughput: %.2fx nomarch, %.2fx arc\n", nomarch.best / ours.best,
                arc.best / ours.best);
    fs::remove_all(root);
    return ours.same ? 0 : 1;
}
