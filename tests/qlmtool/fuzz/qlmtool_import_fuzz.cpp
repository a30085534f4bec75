// libFuzzer target over qlmtool import: an area's FILES.BBS read and, for an archive without a
// description there, its FILE_ID.DIZ, through every archive format import reads (ARC today).
//
// The input: one byte choosing the area (bit 0: the home C:\QLM, else C:\QLM\AREA) and the
// archive format (the others), two bytes giving the length of FILES.BBS, its bytes, then the
// archive. The area holds both beside files of fixed names (one of them listed in DIR.QLM
// already, one in lower case, a device name, names that upper-cased read as a mark and, in the
// home, the host's own files), a symbolic link and a directory. Whatever the input: the import
// succeeds; its printed text holds no control byte but line ends; it leaves out the files it
// must not take, a line each; it bars the FILES.BBS lines naming a device or (in the home) one
// of the host's own files, and skips exactly those whose name is no plain 8.3 name or no plain
// file of the area, a line each; and DIR.QLM gains the entries a plain reading of the rules
// gives: the new files in name order, each described by its FILES.BBS entry (the name's line and
// the lines that go on from it, control bytes dropped, lines trimmed and joined by one blank,
// cut to 72) or else by the archive's FILE_ID.DIZ as the reference decoder decodes it. Nothing
// else in the area changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "qlmtool/subcommands.h"
#include "records/file_record.h"
#include "tests/arc/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzhost;

constexpr size_t kCap = 72; // a Description's characters

// The archive formats import reads a FILE_ID.DIZ from, by extension.
const std::vector<std::string> kFormats = {".ARC"};

// The description rule, read plainly: a line ends at LF, a tab is a blank, other control bytes
// go, each line loses its outer blanks, empty lines go, the rest join with one blank, cut to 72
// with no blank left at the end.
std::string Described(std::string_view text) {
    std::vector<std::string> lines(1);
    for (unsigned char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c == '\t') {
            lines.back() += ' ';
        } else if (c >= 32 && c != 127) {
            lines.back() += char(c);
        }
    }
    std::string joined;
    for (const std::string& l : lines) {
        const size_t first = l.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (!joined.empty()) joined += ' ';
        joined += l.substr(first, l.find_last_not_of(' ') - first + 1);
    }
    if (joined.size() > kCap) joined.resize(kCap);
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    return joined;
}

// FILES.BBS read plainly: lines end at LF (a CR before it goes); a line that starts with a
// blank, a tab or "|" goes on with the entry above (its blanks and one "|" dropped) unless an
// empty line came between; any other line is an entry: its name up to the first blank or tab,
// the rest its first line.
struct BbsEntry {
    int line = 0;
    std::string name, body;
};
std::vector<BbsEntry> ReadFilesBbs(std::string_view text) {
    std::vector<BbsEntry> entries;
    bool open = false;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        std::string line(text.substr(at, end == std::string_view::npos ? end : end - at));
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        if (line.empty()) {
            open = false;
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t' || line[0] == '|') {
            if (!open) continue;
            size_t from = line.find_first_not_of(" \t");
            if (from != std::string::npos && line[from] == '|') ++from;
            entries.back().body += "\n" + (from == std::string::npos ? "" : line.substr(from));
            continue;
        }
        const size_t blank = line.find_first_of(" \t");
        BbsEntry e;
        e.line = number;
        e.name = line.substr(0, blank);
        e.body = blank == std::string::npos ? "" : line.substr(blank);
        entries.push_back(e);
        open = true;
    }
    return entries;
}

// What reading FILE_ID.DIZ may end in: unreadable, or a description.
struct Diz {
    bool readable = true;
    std::string description;
    bool operator<(const Diz& o) const {
        return std::tie(readable, description) < std::tie(o.readable, o.description);
    }
};

// The outcomes of the reader's tries: it decodes the first 4 KiB, then 64 KiB, then 1 MiB of the
// member, each try going on only while the description is not full and the member goes on past
// what was decoded. A member damaged past the bytes a try asked for (its data, its CRC or its
// stated length) may or may not be seen as damaged by that try (the decoders stop at a buffer's
// end).
std::set<Diz> DizOutcomes(std::string_view archive) {
    const arcref::Listing listing = arcref::List(archive);
    const arcref::Header* diz = nullptr;
    for (const arcref::Header& h : listing.members)
        if (Upper(h.name) == "FILE_ID.DIZ") {
            diz = &h;
            break;
        }
    const Diz damaged{false, ""};
    if (diz == nullptr) return {listing.end == arcref::End::kEnd ? Diz{} : damaged};
    constexpr uint64_t kLast = 1 << 20;
    const arcref::Decoded r = arcref::Decode(arcref::MemberAt(archive, *diz, 0, kLast + 1));
    const bool whole = r.result == arcref::Result::kOk && r.crc == diz->crc;
    std::set<Diz> out;
    std::function<void(uint64_t)> tryPiece = [&](uint64_t piece) {
        if (r.out.size() > piece) {
            const std::string d = Described(std::string_view(r.out).substr(0, size_t(piece)));
            if (d.size() >= kCap || piece >= kLast) {
                out.insert(Diz{true, d});
            } else {
                tryPiece(piece * 16);
            }
            if (!whole) out.insert(damaged);
            return;
        }
        out.insert(whole ? Diz{true, Described(r.out)} : damaged);
    };
    tryPiece(4096);
    return out;
}

// What import does with a file of the area.
enum class Fate {
    kAdded,   // a new file: it gets an entry
    kListed,  // DIR.QLM names it already
    kUnsafe,  // "NAME is not a name DOS can open: not added."
    kMark,    // "NAME would read as a mark: not added."
    kHostOwn, // the home's own: "NAME is one of the host's own files: not added."
};
struct AreaFile {
    std::string name; // on disk
    Fate fate;
    bool homeOnly = false;
};
// The area's files besides FILES.BBS and the archive.
const std::vector<AreaFile> kFiles = {
    {"README.TXT", Fate::kAdded},
    {"GAME.EXE", Fate::kAdded},
    {"NOTES.DOC", Fate::kAdded},
    {"lower.txt", Fate::kAdded},
    {"OLD.TXT", Fate::kListed},
    {"CON", Fate::kUnsafe},
    {"nul.txt", Fate::kUnsafe},
    {"deleted", Fate::kMark},
    {"MOVED", Fate::kMark},
    {"FILEAREA.QLM", Fate::kHostOwn, true},
    {"FILEAREA.BAK", Fate::kHostOwn, true},
    {"USERLIST.QLM", Fate::kHostOwn, true},
    {"SLIST.QLM", Fate::kHostOwn, true},
    {"DUPES.TXT", Fate::kHostOwn, true},
    {"SOWRK.$$$", Fate::kHostOwn, true},
    {"POSTERS.TXT", Fate::kAdded, true},
};

// A plain DOS 8.3 name: a base of one to eight characters, maybe a dot and one to three more,
// none of them a blank, a control byte or one of \ / : * ? " < > | + , ; = [ ] and no other dot.
bool Plain83(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (std::string_view part : {base, ext})
        for (unsigned char c : part)
            if (c < 32 || c == 127 ||
                std::string_view("\\/:*?\"<>|+,;=[] .").find(char(c)) != std::string_view::npos)
                return false;
    return true;
}

// One of the host's own files when the area is the home: the area list, the user file, the
// sorted list and the duplicate report by name (every work and backup file of them), DIR.* and
// every .$$$ work file. The directory's own DIR.QLM, DIR.BAK and DIR.TMP are the area's files.
bool HostOwn(std::string_view name) {
    const std::string upper = Upper(name);
    if (upper == "DIR.QLM" || upper == "DIR.BAK" || upper == "DIR.TMP") return false;
    const size_t dot = upper.find('.');
    const std::string base = upper.substr(0, dot);
    if (dot != std::string::npos && upper.substr(dot + 1) == "$$$") return true;
    for (const char* host : {"FILEAREA", "TEMPAREA", "USERLIST", "SLIST", "DUPES", "DIR"})
        if (base == host) return true;
    return false;
}

struct Host {
    fs::path root;
    std::string dirQlm; // the area's DIR.QLM before the import
    Host() {
        root = MakeScratch("import");
        rec::FileRecord old;
        old.FileName = "OLD.TXT";
        old.Description = "an entry made before";
        old.Uploader = "SYSOP";
        dirQlm.resize(rec::kFileRecordSize);
        rec::EncodeFileRecord(old, reinterpret_cast<uint8_t*>(dirQlm.data()));
        headless::OnKeysExhausted([] { Fail("qlmtool asked for a key"); });
    }
    // The area (a key under root) made anew: the home QLM or its AREA.
    void Build(const fs::path& area, bool home, std::string_view filesBbs,
               const std::string& archiveName, std::string_view archive) {
        std::error_code ec;
        fs::remove_all(root / "QLM", ec);
        fs::create_directories(root / area / "SUB");
        for (const AreaFile& f : kFiles)
            if (home || !f.homeOnly) Put(root / area / f.name, "the file " + f.name);
        fs::create_symlink(root / area / "README.TXT", root / area / "LINK.TXT");
        Put(root / area / "DIR.QLM", dirQlm);
        Put(root / area / "FILES.BBS", filesBbs);
        Put(root / area / archiveName, archive);
        fs::current_path(root / "QLM");
    }
};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// A FILES.BBS line that import leaves out, and why: what the line says after the name.
using LineLeftOut = std::pair<int, std::string>;

// "...FILES.BBS line N: NAME why" (a name holds no blank): N and why; line 0 if it is no such
// line.
LineLeftOut FilesBbsLine(const std::string& line) {
    const size_t at = line.find("FILES.BBS line ");
    if (at == std::string::npos) return {0, ""};
    const int number = std::atoi(line.c_str() + at + 15);
    const size_t name = line.find(": ", at);
    const size_t blank = name == std::string::npos ? name : line.find(' ', name + 2);
    if (blank == std::string::npos) return {0, ""};
    return {number, line.substr(blank + 1)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    if (size < 3) return 0;
    const bool home = data[0] & 1;
    const std::string format = kFormats[(data[0] >> 1) % kFormats.size()];
    const size_t listSize = std::min(size_t(data[1] | data[2] << 8), size - 3);
    const std::string_view filesBbs(reinterpret_cast<const char*>(data + 3), listSize);
    const std::string_view archive(reinterpret_cast<const char*>(data + 3 + listSize),
                                   size - 3 - listSize);
    const std::string archiveName = "TOOLS" + format;
    const fs::path area = home ? "QLM" : "QLM/AREA";
    host.Build(area, home, filesBbs, archiveName, archive);
    const Snapshot before = Take(host.root);

    // The plain reading. The files: those offered, those left out with a line.
    std::set<std::string> plain = {"DIR.QLM", "FILES.BBS", archiveName};
    std::vector<std::string> offered = {archiveName};
    std::multiset<std::string> leftOut;
    for (const AreaFile& f : kFiles) {
        if (f.homeOnly && !home) continue;
        const std::string name = Upper(f.name);
        plain.insert(name);
        switch (f.fate) {
        case Fate::kAdded:
            offered.push_back(name);
            break;
        case Fate::kListed:
            break;
        case Fate::kUnsafe:
            leftOut.insert(name + " is not a name DOS can open: not added.");
            break;
        case Fate::kMark:
            leftOut.insert(name + " would read as a mark: not added.");
            break;
        case Fate::kHostOwn:
            leftOut.insert(name + " is one of the host's own files: not added.");
            break;
        }
    }
    std::sort(offered.begin(), offered.end());
    // The FILES.BBS lines: barred (on standard output), skipped (on standard error), or
    // describing a file.
    std::map<std::string, std::string> listed;
    std::vector<LineLeftOut> barred, skipped;
    for (const BbsEntry& e : ReadFilesBbs(filesBbs)) {
        if (!Plain83(e.name)) {
            skipped.push_back({e.line, "is not a plain 8.3 file name; skipped"});
        } else if (IsDeviceName(e.name)) {
            barred.push_back({e.line, "is not a name DOS can open; skipped"});
        } else if (home && HostOwn(e.name)) {
            barred.push_back({e.line, "is one of the host's own files; skipped"});
        } else if (!plain.count(Upper(e.name))) {
            skipped.push_back({e.line, "is not a file of this area; skipped"});
        } else {
            listed.emplace(Upper(e.name), Described(e.body));
        }
    }

    int code = -1;
    const std::string areaPath = home ? "C:\\QLM" : "C:\\QLM\\AREA";
    const auto printed = Captured([&] { code = tool::Import({"import", areaPath}); });
    if (!CleanText(printed.first) || !CleanText(printed.second))
        Fail("a control byte reached the printed text: " + printed.first + printed.second);
    if (code != 0) Fail("import failed: " + printed.second);

    std::vector<LineLeftOut> skippedLines;
    size_t unreadable = 0;
    for (const std::string& line : LinesOf(printed.second)) {
        const LineLeftOut l = FilesBbsLine(line);
        if (l.first != 0) {
            skippedLines.push_back(l);
        } else if (line.find("FILE_ID.DIZ not read") != std::string::npos) {
            ++unreadable;
        } else {
            Fail("unexpected line: " + line);
        }
    }
    if (skippedLines != skipped)
        Fail("import skipped " + std::to_string(skippedLines.size()) + " FILES.BBS lines, the " +
             "plain reading " + std::to_string(skipped.size()));

    // Standard output: the files left out, the FILES.BBS lines barred, an "added" line for
    // every entry, the count.
    std::multiset<std::string> leftOutLines;
    std::vector<LineLeftOut> barredLines;
    std::vector<std::string> added, others;
    for (const std::string& line : LinesOf(printed.first)) {
        if (line.compare(0, 6, "added ") == 0) {
            added.push_back(line);
        } else if (const LineLeftOut l = FilesBbsLine(line); l.first != 0) {
            barredLines.push_back(l);
        } else if (line.size() >= 12 && line.compare(line.size() - 12, 12, ": not added.") == 0) {
            leftOutLines.insert(line);
        } else {
            others.push_back(line);
        }
    }
    if (leftOutLines != leftOut)
        Fail("import left out " + std::to_string(leftOutLines.size()) + " files with a line, " +
             "the plain reading " + std::to_string(leftOut.size()));
    if (barredLines != barred)
        Fail("import barred " + std::to_string(barredLines.size()) + " FILES.BBS lines, the " +
             "plain reading " + std::to_string(barred.size()));
    const size_t n = offered.size();
    const std::string count =
        std::to_string(n) + (n == 1 ? " file" : " files") + " added to " + areaPath;
    if (added.size() != n || others != std::vector<std::string>{count})
        Fail("import printed " + printed.first);

    const std::string dir = Get(host.root / area / "DIR.QLM");
    if (dir.size() != host.dirQlm.size() + offered.size() * rec::kFileRecordSize ||
        dir.compare(0, host.dirQlm.size(), host.dirQlm) != 0)
        Fail("DIR.QLM holds " + std::to_string(dir.size()) + " bytes; " +
             std::to_string(offered.size()) + " entries were to be added");
    size_t dizUnreadable = 0;
    for (size_t i = 0; i < offered.size(); ++i) {
        const rec::FileRecord e = rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(
            dir.data() + host.dirQlm.size() + i * rec::kFileRecordSize));
        const std::string& name = offered[i];
        if (e.FileName != name) Fail("entry " + std::to_string(i + 1) + " is " + e.FileName);
        auto line = listed.find(name);
        std::string source;
        if (line != listed.end() && !line->second.empty()) {
            if (e.Description != line->second)
                Fail(name + ": \"" + e.Description + "\" where FILES.BBS gives \"" + line->second +
                     "\"");
            source = " from FILES.BBS: ";
        } else if (name == archiveName) {
            const std::set<Diz> possible = DizOutcomes(archive);
            Diz got;
            got.readable =
                printed.second.find(archiveName + ": damaged archive") == std::string::npos;
            got.description = e.Description;
            if (!got.readable) ++dizUnreadable;
            if (!possible.count(got))
                Fail(name + ": \"" + e.Description + "\"" + (got.readable ? "" : " (unreadable)") +
                     " is no description its FILE_ID.DIZ gives");
            if (!e.Description.empty()) source = " from FILE_ID.DIZ: ";
        } else if (!e.Description.empty()) {
            Fail(name + ": a description where none is given: " + e.Description);
        }
        if (source.empty()) source = " without a description";
        if (added[i].compare(0, 6 + name.size() + source.size(), "added " + name + source) != 0)
            Fail("printed " + added[i] + " for " + name);
    }
    if (unreadable != dizUnreadable) Fail("an archive other than " + archiveName + " unreadable");

    // Nothing but DIR.QLM changed.
    Snapshot after = Take(host.root);
    const std::string dirKey = (area / "DIR.QLM").string();
    after[dirKey] = before.at(dirKey);
    if (after != before) Fail("the import changed a file other than DIR.QLM");
    return 0;
}
