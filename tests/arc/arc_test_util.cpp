/*
 * Supplies the tests with seeded inputs, a scratch directory with shell commands run in it, and
 * one loop that decodes a whole archive from memory. The generators take raw mt19937 values with
 * plain remainders, so a seed and size give the same bytes on every run and a failing case can be
 * repeated. DecodeAll touches no files and reports failures as values, leaving the judgement to
 * the caller.
 */
#include "tests/arc/arc_test_util.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "platform/dos.h"
#include "platform/headless.h"

namespace arctest {

Scratch::Scratch() {
    host.Make({.prefix = "qlm-arc", .homeAtDriveRoot = true, .cdrom = false});
    // Stops here so that no test goes on to build paths from an empty root.
    if (host.Root().empty()) throw std::runtime_error("no scratch directory");
    root = host.DriveC().string();
}

Scratch::~Scratch() = default;

void WriteFile(const std::string& path, std::string_view bytes) {
    testsupport::WriteFile(path, bytes);
}

std::string ReadFile(const std::string& path) { return testsupport::ReadFile(path); }

bool FileThere(const std::string& path) { return std::filesystem::exists(path); }

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

// If the cd fails the command is not run and the status is nonzero. Input comes from /dev/null, so
// a tool that prompts meets end of file instead of waiting. The command goes to the shell
// unquoted; -1 means no normal exit.
int RunIn(const std::string& dir, const std::string& command) {
    std::string full = "cd '" + dir + "' && " + command + " >/dev/null 2>&1 </dev/null";
    int rc = std::system(full.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool HaveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Words(uint32_t seed, size_t size) {
    static const char* const kWords[] = {"the ",  "quick ", "brown ", "fox\r\n", "jumps ",
                                         "over ", "lazy ",  "dog. ",  "ARC ",    "member\r\n"};
    std::mt19937 g(seed);
    std::string s;
    while (s.size() < size) s += kWords[g() % 10];
    s.resize(size);
    return s;
}

// Letters are drawn evenly from the first few of the alphabet: 5 gives 'a' to 'e'. alphabet must
// be at least 1, as it is the divisor.
std::string Skewed(uint32_t seed, size_t size, int alphabet) {
    std::mt19937 g(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = char('a' + g() % unsigned(alphabet));
    return s;
}

// Runs are 1 to 300 long, so some pass the 255 that one run-length count can hold, and at least a
// quarter are expected to be of the marker 0x90, which needs escaping.
std::string Runs(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::string s;
    while (s.size() < size) {
        char c = char(g() % 4 == 0 ? 0x90 : g() % 256);
        s.append(1 + g() % 300, c);
    }
    s.resize(size);
    return s;
}

std::string Noise(uint32_t seed, size_t size) {
    std::mt19937 g(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = char(g());
    return s;
}

std::string BoxText() {
    std::string row = headless::RowText(12);
    size_t left = row.find('\xBA'), right = row.rfind('\xBA');
    if (left == std::string::npos || right == left) return "<no box>";
    std::string text = row.substr(left + 1, right - left - 1);
    // The explicit length keeps the zero byte in the set; as a plain C string it would end after
    // the space.
    size_t a = text.find_first_not_of(std::string(" \0", 2));
    size_t b = text.find_last_not_of(std::string(" \0", 2));
    if (a == std::string::npos) return "";
    text = text.substr(a, b - a + 1);
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text;
}

Decoded DecodeAll(std::string_view archive) {
    using namespace arc;
    // Static, so calls share one reader and one writer and must not overlap.
    static ByteReader r;
    static ByteWriter w;
    Decoded out;
    OpenMemoryReader(r, reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
    Decoder d;
    for (;;) {
        HeaderRead h = ReadHeaderBytes(r);
        if (h.result != HeaderResult::kMember) {
            // Whatever ended the walk is kept, be it the end marker or a broken header.
            out.end = int(h.result);
            break;
        }
        Extracted e;
        e.name = ArcName(h.header);
        e.method = h.method;
        OpenMemoryWriter(w, &e.data);
        d.in = &r;
        d.out = &w;
        uint64_t start = r.position;
        e.result = int(UnpackData(d, h.method, ArcSize(h.header)));
        (void)CloseWriter(w);
        e.crcOk = d.crc == ArcCrc(h.header);
        // Moves to the stated end of the data however much the decoder took, so a member that
        // fails early does not throw off the next header.
        SeekReader(r, start + ArcSize(h.header));
        out.members.push_back(e);
    }
    CloseReader(r);
    return out;
}

} // namespace arctest
