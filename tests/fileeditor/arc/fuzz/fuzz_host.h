// What the fuzz targets over the file paths share: a scratch host on a drive table, a snapshot
// of every file under it, the output of a call captured, and the checks that must hold
// whatever the input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "fileeditor/arc/arc_decode.h"
#include "fileeditor/arc/arc_format.h"
#include "platform/dos.h"

namespace fuzzhost {

namespace fs = std::filesystem;

// A scratch directory mapped as drive C:, in memory where the machine has a tmpfs; removed
// when the run ends (a crash leaves it for a look).
inline fs::path MakeScratch(const char* tag) {
    static std::string made;
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    made = base + "/qlm-fuzz-" + tag + "-XXXXXX";
    if (mkdtemp(made.data()) == nullptr) std::abort();
    setenv("QLM_DRIVES", ("C=" + made).c_str(), 1);
    dos::ReloadDrives();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(made, ec);
    });
    return made;
}

inline void Put(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry under root, links not followed: "F" + bytes for a file, "L" + target for a link,
// "D" for a directory, "O" for anything else.
using Snapshot = std::map<std::string, std::string>;
inline Snapshot Take(const fs::path& root) {
    Snapshot s;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& p = it->path();
        std::string key = p.lexically_relative(root).string(); // a link's own name
        if (it->is_symlink()) {
            s[key] = "L" + fs::read_symlink(p).string();
        } else if (it->is_regular_file()) {
            s[key] = "F" + Get(p);
        } else if (it->is_directory()) {
            s[key] = "D";
        } else {
            s[key] = "O";
        }
    }
    return s;
}

inline void Fail(const std::string& why) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", why.c_str());
    std::abort();
}

// Text that a terminal may be given: line ends but no other C0 control, no DEL, valid UTF-8
// with no C1 control.
inline bool CleanText(std::string_view t) {
    for (size_t i = 0; i < t.size();) {
        unsigned char c = t[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
            ++i;
            continue;
        }
        int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + size_t(n) > t.size()) return false;
        uint32_t cp = c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            unsigned char d = t[i + size_t(k)];
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if (cp >= 0x80 && cp <= 0x9F) return false;
        i += size_t(n);
    }
    return true;
}

// Runs f with standard output and error going to memory; both texts come back.
template <typename F> std::pair<std::string, std::string> Captured(F f) {
    char *out = nullptr, *err = nullptr;
    size_t outSize = 0, errSize = 0;
    FILE* o = open_memstream(&out, &outSize);
    FILE* e = open_memstream(&err, &errSize);
    FILE* savedOut = stdout;
    FILE* savedErr = stderr;
    stdout = o;
    stderr = e;
    f();
    stdout = savedOut;
    stderr = savedErr;
    std::fclose(o);
    std::fclose(e);
    std::pair<std::string, std::string> texts{std::string(out, outSize), std::string(err, errSize)};
    std::free(out);
    std::free(err);
    return texts;
}

// The name DOS gives a new file: upper-cased, cut to 8 + 3.
inline std::string DosName(std::string_view name) {
    size_t dot = name.find('.');
    std::string out(name.substr(0, dot).substr(0, 8));
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1);
        ext = ext.substr(0, std::min(ext.find('.'), size_t{3}));
        if (!ext.empty()) out += "." + std::string(ext);
    }
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

// Each member of an archive decoded in memory: its name, where its data starts, and what it
// decodes to when its decoding reaches the end of its data.
struct Member {
    std::string name;
    bool whole = false;
    std::string data;
    int method = 0;
    uint64_t start = 0; // of its data in the archive
    uint32_t size = 0;
};

inline bool DecodeData(const uint8_t* bytes, size_t size, Member& m, uint8_t rleLast) {
    using namespace fe::arc;
    static ByteReader r;
    static ByteWriter w;
    static Decoder d;
    OpenMemoryReader(r, bytes, size);
    SeekReader(r, m.start);
    m.data.clear();
    OpenMemoryWriter(w, &m.data);
    d.in = &r;
    d.out = &w;
    d.rleLast = rleLast;
    m.whole = UnpackData(d, m.method, m.size) == UnpackResult::kOk;
    (void)CloseWriter(w);
    CloseReader(r);
    return m.whole;
}

inline std::vector<Member> DecodeMembers(const uint8_t* bytes, size_t size) {
    using namespace fe::arc;
    static ByteReader r;
    std::vector<Member> out;
    OpenMemoryReader(r, bytes, size);
    for (;;) {
        HeaderRead h = ReadHeaderBytes(r);
        if (h.result != HeaderResult::kMember) break;
        Member m;
        m.name = ArcName(h.header);
        m.method = h.method;
        m.start = r.position;
        m.size = ArcSize(h.header);
        out.push_back(m);
        SkipBytes(r, m.size);
    }
    CloseReader(r);
    for (Member& m : out) DecodeData(bytes, size, m, 0);
    return out;
}

// Whether a member decodes to the text. The run-length pass starts from the last byte of the
// member decoded before it, which depends on which members the extraction wrote: any start
// byte will do.
inline bool DecodesTo(const uint8_t* bytes, size_t size, const Member& m,
                      std::string_view content) {
    if (!m.whole) return false;
    if (m.data == content) return true;
    Member again = m;
    for (int last = 0; last < 256; ++last)
        if (DecodeData(bytes, size, again, uint8_t(last)) && again.data == content) return true;
    return false;
}

// After an extraction into dir (a path relative to root): nothing outside dir changed, nothing
// listed in kept changed, and every other file in dir is a member decoded to its end.
inline void CheckExtraction(const Snapshot& before, const Snapshot& after, const std::string& dir,
                            const std::vector<std::string>& kept, const uint8_t* archive,
                            size_t archiveSize) {
    const std::vector<Member> members = DecodeMembers(archive, archiveSize);
    const std::string prefix = dir.empty() ? "" : dir + "/";
    auto inDir = [&](const std::string& key) {
        if (key.compare(0, prefix.size(), prefix) != 0) return false;
        return key.find('/', prefix.size()) == std::string::npos;
    };
    for (const auto& [key, value] : before) {
        auto it = after.find(key);
        bool isKept = false;
        for (const std::string& k : kept) isKept |= key == prefix + k;
        if ((!inDir(key) || isKept || value[0] != 'F') &&
            (it == after.end() || it->second != value))
            Fail(key + " changed or went");
    }
    for (const auto& [key, value] : after) {
        auto old = before.find(key);
        if (old != before.end() && old->second == value) continue;
        if (!inDir(key) || value[0] != 'F') Fail(key + " appeared outside the extraction");
        const std::string file = key.substr(prefix.size());
        bool matched = false;
        const std::string_view content = std::string_view(value).substr(1);
        for (const Member& m : members)
            matched =
                matched || (DosName(m.name) == file && DecodesTo(archive, archiveSize, m, content));
        if (!matched) Fail(key + " is no member decoded to its end");
    }
}

} // namespace fuzzhost
