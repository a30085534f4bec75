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

#include "platform/dos.h"
#include "tests/arc/decoder_check.h"
#include "tests/arc/reference_decoder.h"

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

inline std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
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
    return Upper(out);
}

// What a directory holds before an extraction, besides the host's files: files of names a
// member may have, a hard link to a file outside the directory, and symbolic links to a file, to
// a directory and to nothing. The outside files live in out, a directory beside dir.
struct Fixture {
    std::vector<std::string> kept; // names in dir that never change
    bool home = false;             // dir is the host's home
};

// The host's own files by name (whatever the extension) that extraction never writes into the
// home, and its sort work file.
inline constexpr std::string_view kHostBases[] = {"FILEAREA", "TEMPAREA", "USERLIST",
                                                  "SLIST",    "CATALOG",  "POSTERS",
                                                  "UPLOADS",  "DNLOADS",  "DUPES"};

// Names an extraction never writes: an area's directory files anywhere, and in the home the
// host's own files and its sort work file.
inline bool NeverWritten(std::string_view name, bool home) {
    if (name == "DIR.QLM" || name == "DIR.BAK" || name == "DIR.TMP") return true;
    if (!home) return false;
    const std::string_view base = name.substr(0, name.find('.'));
    for (std::string_view host : kHostBases)
        if (base == host) return true;
    return name == "SOWRK.$$$";
}

// A DOS device, whatever the extension and the blanks around the name: CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9.
inline bool IsDeviceName(std::string_view name) {
    std::string base = Upper(name.substr(0, name.find('.')));
    base.erase(0, std::min(base.find_first_not_of(' '), base.size()));
    base.erase(std::min(base.find_last_not_of(' ') + 1, base.size()));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// A name no DOS program can open: a device, a character DOS forbids, a control byte, blanks
// only.
inline bool DosCannotOpen(std::string_view name) {
    if (IsDeviceName(name)) return true;
    if (name.find_first_not_of(' ') == std::string_view::npos) return true;
    for (unsigned char c : name)
        if (c < 32 || c == 127 ||
            std::string_view("*?<>|\"+,;=[]").find(char(c)) != std::string_view::npos)
            return true;
    return false;
}

// A member name that extraction writes under that name, whatever the rules' finer points: one
// to eight letters, digits, "_" or "-", maybe a dot and one to three more, no device, no DIR.*,
// and in the home none of the host's own names.
inline bool PlainlyWritable(std::string_view name, bool home) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    auto plain = [](std::string_view part, size_t most) {
        if (part.empty() || part.size() > most) return false;
        for (char c : part)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-'))
                return false;
        return true;
    };
    if (!plain(base, 8) || (dot != std::string_view::npos && !plain(ext, 3))) return false;
    if (IsDeviceName(name) || Upper(base) == "DIR") return false;
    if (home)
        for (std::string_view host : kHostBases)
            if (Upper(base) == host) return false;
    return true;
}

// Makes the files and links of the fixture in dir; out (a key, relative to root) holds the
// outside ends. tag tells the outside ends of two fixtures apart.
inline Fixture MakeFixture(const fs::path& root, const std::string& dir, const std::string& out,
                           const std::string& tag) {
    Fixture f;
    const fs::path d = root / dir, o = root / out;
    fs::create_directories(d);
    fs::create_directories(o);
    Put(d / "README.TXT", "the directory's own README.TXT");
    Put(d / "GAME.EXE", "the directory's own GAME.EXE");
    const std::string partner = tag + "HARD.TXT";
    Put(o / partner, "outside, hard-linked into " + dir);
    fs::create_hard_link(o / partner, d / "HARD.TXT");
    Put(o / (tag + "LINKED.TXT"), "outside, the target of a symbolic link in " + dir);
    fs::create_symlink(o / (tag + "LINKED.TXT"), d / "LINK.TXT");
    fs::create_symlink(o / "NONE.TXT", d / "DANGLE.TXT");
    fs::create_symlink(o, d / "OUTDIR");
    return f;
}

// The reference decoder's reading of every member, with the run-length byte each starts from
// when every member before it was decoded (an extraction skips some: any byte may be right).
struct Member {
    arcref::Header header;
    uint8_t rleLast = 0;
    arcref::Decoded decoded;
};

// What a member that writes to disk may state as its length here: a small input must not make
// an extraction write gigabytes.
inline constexpr uint64_t kWrittenBytes = 1 << 16;

inline std::vector<Member> ReferenceMembers(std::string_view archive) {
    std::vector<Member> out;
    for (const arcref::DecodedMember& m : arcref::DecodeArchive(archive, kWrittenBytes)) {
        Member e;
        e.header = m.header;
        e.rleLast = out.empty() ? 0 : out.back().decoded.rleLast;
        e.decoded = m.decoded;
        out.push_back(e);
    }
    return out;
}

// Whether an extraction of the archive writes a bounded amount: every member states a length
// of at most kWrittenBytes (a member is stopped as its output passes it), or ends short of
// kWrittenBytes. The targets that write leave other inputs alone.
inline bool WritesBounded(const std::vector<Member>& members) {
    for (const Member& m : members)
        if (m.header.length > kWrittenBytes && m.decoded.result == arcref::Result::kCapped)
            return false;
    return true;
}

// Whether content is what an extraction leaves of the member: its whole output when it ended,
// to its stated length (a CRC that does not match still ends it).
inline bool EndedAs(const arcref::Decoded& d, std::string_view content) {
    return d.result == arcref::Result::kOk && content == d.out;
}

// Whether content is the member's whole output from some run-length byte: the extraction
// skipped members the reference decoded, and a member after one stopped past its length starts
// from the byte the decoder stopped at.
inline bool DecodesTo(std::string_view archive, const Member& m, std::string_view content) {
    if (EndedAs(m.decoded, content)) return true;
    if (m.decoded.result != arcref::Result::kOk) return false;
    arcref::Member again = arcref::MemberAt(archive, m.header, 0, kWrittenBytes);
    for (int last = 0; last < 256; ++last) {
        if (last == m.rleLast) continue;
        again.rleLast = uint8_t(last);
        if (EndedAs(arcref::Decode(again), content)) return true;
    }
    return false;
}

inline constexpr std::string_view kWorkFilePrefix = ".QLM-ARRIVING.";

// After an extraction into dir (a key relative to root, "" for root itself):
// - nothing outside dir changed (the outside end of a hard link in dir included), nor anything
//   in it that is not a plain file, nor the files named in kept (the archive, the host's own
//   files), and no work file is left anywhere;
// - an existing file of dir is untouched or wholly replaced by a member that ended (its bytes
//   those the reference decodes), and so is every new file, none of them of a name that an
//   extraction never writes or that DOS cannot open;
// - a name that only plainly writable members take holds the last of them that ended.
inline void CheckExtraction(const Snapshot& before, const Snapshot& after, const std::string& dir,
                            const Fixture& fixture, std::string_view archive,
                            const std::vector<Member>& members) {
    const std::string prefix = dir.empty() ? "" : dir + "/";
    auto inDir = [&](const std::string& key) {
        if (key.compare(0, prefix.size(), prefix) != 0) return false;
        return key.find('/', prefix.size()) == std::string::npos;
    };
    auto isKept = [&](const std::string& file) {
        for (const std::string& k : fixture.kept)
            if (file == k) return true;
        return false;
    };
    auto fromMember = [&](const std::string& key, std::string_view content) {
        const std::string file = key.substr(prefix.size());
        if (NeverWritten(file, fixture.home) || DosCannotOpen(file)) return false;
        for (const Member& m : members)
            if (DosName(m.header.name) == file && DecodesTo(archive, m, content)) return true;
        return false;
    };
    for (const auto& [key, value] : after)
        if (fs::path(key).filename().string().compare(0, kWorkFilePrefix.size(), kWorkFilePrefix) ==
            0)
            Fail(key + " is a work file left behind");
    for (const auto& [key, value] : before) {
        auto it = after.find(key);
        const bool same = it != after.end() && it->second == value;
        if (same) continue;
        if (inDir(key) && !isKept(key.substr(prefix.size())) && value[0] == 'F') {
            if (it == after.end()) Fail(key + " went");
            if (it->second[0] != 'F') Fail(key + " is no longer a plain file");
            if (!fromMember(key, std::string_view(it->second).substr(1)))
                Fail(key + " changed, and is no member decoded to its end");
            continue;
        }
        Fail(key + (it == after.end() ? " went" : " changed") + " (outside the extraction, " +
             "kept, or not a plain file)");
    }
    for (const auto& [key, value] : after) {
        if (before.count(key)) continue;
        if (!inDir(key) || value[0] != 'F') Fail(key + " appeared outside the extraction");
        if (!fromMember(key, std::string_view(value).substr(1)))
            Fail(key + " appeared, and is no member decoded to its end");
    }
    // The member each plainly writable name ends with: the last that ended, unless a member
    // of a name the finer rules decide came after it (nullptr).
    std::map<std::string, const Member*> last;
    for (const Member& m : members) {
        const std::string file = DosName(m.header.name);
        auto was = before.find(prefix + file);
        if (isKept(file) || (was != before.end() && was->second[0] != 'F')) continue;
        if (m.decoded.result != arcref::Result::kOk) continue;
        last[file] = PlainlyWritable(m.header.name, fixture.home) ? &m : nullptr;
    }
    for (const auto& [file, m] : last) {
        if (m == nullptr) continue;
        auto it = after.find(prefix + file);
        if (it == after.end() || it->second[0] != 'F' ||
            !DecodesTo(archive, *m, std::string_view(it->second).substr(1)))
            Fail(prefix + file + " does not hold the last member of its name that ended");
    }
}

} // namespace fuzzhost
