// libFuzzer target over qlmtool import: an area's FILES.BBS read and, for an archive without a
// description there, its FILE_ID.DIZ, through every archive format import reads (ARC today).
//
// The input: one byte choosing the archive format, two bytes giving the length of FILES.BBS,
// its bytes, then the archive. The area C:\QLM\AREA holds both beside files of fixed names (one
// of them listed in DIR.QLM already, one in lower case), a symbolic link and a directory.
// Whatever the input: the import succeeds; its printed text holds no control byte but line
// ends; it skips exactly the FILES.BBS lines whose name is no plain file of the area; and
// DIR.QLM gains the entries a plain reading of the rules gives: the new files in name order,
// each described by its FILES.BBS entry (the name's line and the lines that go on from it,
// control bytes dropped, lines trimmed and joined by one blank, cut to 72) or else by the
// archive's FILE_ID.DIZ as the reference decoder decodes it. Nothing else in the area changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/headless.h"
#include "qlmtool/subcommands.h"
#include "records/file_record.h"
#include "tests/fileeditor/arc/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzhost;

constexpr size_t kCap = 72; // a Description's characters

// The archive formats import reads a FILE_ID.DIZ from, by extension.
const std::vector<std::string> kFormats = {".ARC"};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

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

// What reading FILE_ID.DIZ may end in: unreadable, or a description; any, where a known gap
// leaves the decoders' bytes unknown.
struct Diz {
    bool any = false;
    bool readable = true;
    std::string description;
    bool operator<(const Diz& o) const {
        return std::tie(any, readable, description) < std::tie(o.any, o.readable, o.description);
    }
};

// The outcomes of the reader's tries: it decodes the first 4 KiB, then 64 KiB, then 1 MiB of the
// member, each try going on only while the description is not full and the member goes on past
// what was decoded. A member damaged past the bytes a try asked for may or may not be seen as
// damaged by that try (the decoders stop at a buffer's end).
std::set<Diz> DizOutcomes(std::string_view archive) {
    const arcref::Listing listing = arcref::List(archive);
    const arcref::Header* diz = nullptr;
    for (const arcref::Header& h : listing.members)
        if (Upper(h.name) == "FILE_ID.DIZ") {
            diz = &h;
            break;
        }
    if (diz == nullptr) {
        if (listing.end == arcref::End::kEnd) return {Diz{}};
        return {Diz{false, false, ""}};
    }
    constexpr uint64_t kLast = 1 << 20;
    const arcref::Decoded r = arcref::Decode(arcref::MemberAt(archive, *diz, 0, kLast + 1));
    const arcref::KnownGaps& known = arcref::Known();
    const bool whole = r.result == arcref::Result::kOk && r.crc == diz->crc;
    const bool lowLeaf = known.lowLeafRefused && r.lowLeafAt != arcref::kNoLength;
    const Diz damaged{false, false, ""};
    std::set<Diz> out;
    std::function<void(uint64_t)> tryPiece = [&](uint64_t piece) {
        if (r.out.size() > piece) {
            const std::string d = Described(std::string_view(r.out).substr(0, size_t(piece)));
            if (d.size() >= kCap || piece >= kLast) {
                out.insert(Diz{false, true, d});
            } else {
                tryPiece(piece * 16);
            }
            if (!whole || lowLeaf) out.insert(damaged);
            return;
        }
        if (lowLeaf) {
            out.insert(damaged);
        } else if (whole) {
            out.insert(Diz{false, true, Described(r.out)});
        } else if (known.lengthNotEnforced && r.result == arcref::Result::kLengthError) {
            if (r.out.size() > diz->length) {
                out.insert(Diz{true, true, ""});
            } else if (r.crc == diz->crc) {
                out.insert(Diz{false, true, Described(r.out)});
            } else {
                out.insert(damaged);
            }
        } else {
            out.insert(damaged);
        }
    };
    tryPiece(4096);
    return out;
}

// The area's files besides FILES.BBS and the archive: (name on disk, whether it is new).
const std::vector<std::pair<std::string, bool>> kFiles = {{"README.TXT", true},
                                                          {"GAME.EXE", true},
                                                          {"NOTES.DOC", true},
                                                          {"lower.txt", true},
                                                          {"OLD.TXT", false}};

struct Host {
    fs::path root, area;
    std::string dirQlm; // the area's DIR.QLM before the import
    Host() {
        root = MakeScratch("import");
        area = root / "QLM" / "AREA";
        rec::FileRecord old;
        old.FileName = "OLD.TXT";
        old.Description = "an entry made before";
        old.Uploader = "SYSOP";
        dirQlm.resize(rec::kFileRecordSize);
        rec::EncodeFileRecord(old, reinterpret_cast<uint8_t*>(dirQlm.data()));
        headless::OnKeysExhausted([] { Fail("qlmtool asked for a key"); });
    }
    void Build(std::string_view filesBbs, const std::string& archiveName,
               std::string_view archive) {
        std::error_code ec;
        fs::remove_all(root / "QLM", ec);
        fs::create_directories(area / "SUB");
        for (const auto& [name, isNew] : kFiles) Put(area / name, "the file " + name);
        fs::create_symlink(area / "README.TXT", area / "LINK.TXT");
        Put(area / "DIR.QLM", dirQlm);
        Put(area / "FILES.BBS", filesBbs);
        Put(area / archiveName, archive);
        fs::current_path(root / "QLM");
    }
};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    if (size < 3) return 0;
    const std::string format = kFormats[data[0] % kFormats.size()];
    const size_t listSize = std::min(size_t(data[1] | data[2] << 8), size - 3);
    const std::string_view filesBbs(reinterpret_cast<const char*>(data + 3), listSize);
    const std::string_view archive(reinterpret_cast<const char*>(data + 3 + listSize),
                                   size - 3 - listSize);
    const std::string archiveName = "TOOLS" + format;
    host.Build(filesBbs, archiveName, archive);
    const Snapshot before = Take(host.root);

    // The plain reading: the names FILES.BBS may describe are the plain files of the area.
    std::set<std::string> plain = {"DIR.QLM", "FILES.BBS", archiveName};
    std::vector<std::string> offered = {archiveName};
    for (const auto& [name, isNew] : kFiles) {
        plain.insert(Upper(name));
        if (isNew) offered.push_back(Upper(name));
    }
    std::sort(offered.begin(), offered.end());
    std::map<std::string, std::string> listed;
    std::vector<int> skipped;
    for (const BbsEntry& e : ReadFilesBbs(filesBbs)) {
        if (!plain.count(Upper(e.name))) {
            skipped.push_back(e.line);
            continue;
        }
        listed.emplace(Upper(e.name), Described(e.body));
    }

    int code = -1;
    const auto printed = Captured([&] { code = tool::Import({"import", "C:\\QLM\\AREA"}); });
    if (!CleanText(printed.first) || !CleanText(printed.second))
        Fail("a control byte reached the printed text: " + printed.first + printed.second);
    if (code != 0) Fail("import failed: " + printed.second);

    std::vector<int> skippedLines;
    size_t unreadable = 0;
    for (const std::string& line : LinesOf(printed.second)) {
        const size_t at = line.find("FILES.BBS line ");
        if (at != std::string::npos) {
            skippedLines.push_back(std::atoi(line.c_str() + at + 15));
        } else if (line.find("FILE_ID.DIZ not read") != std::string::npos) {
            ++unreadable;
        } else {
            Fail("unexpected line: " + line);
        }
    }
    if (skippedLines != skipped)
        Fail("import skipped " + std::to_string(skippedLines.size()) + " FILES.BBS lines, the " +
             "plain reading " + std::to_string(skipped.size()));

    const std::string dir = Get(host.area / "DIR.QLM");
    if (dir.size() != host.dirQlm.size() + offered.size() * rec::kFileRecordSize ||
        dir.compare(0, host.dirQlm.size(), host.dirQlm) != 0)
        Fail("DIR.QLM holds " + std::to_string(dir.size()) + " bytes; " +
             std::to_string(offered.size()) + " entries were to be added");
    const std::vector<std::string> out = LinesOf(printed.first);
    if (out.size() != offered.size() + 1) Fail("import printed " + printed.first);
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
            if (!possible.count(got) && !possible.count(Diz{true, true, ""}))
                Fail(name + ": \"" + e.Description + "\"" + (got.readable ? "" : " (unreadable)") +
                     " is no description its FILE_ID.DIZ gives");
            if (!e.Description.empty()) source = " from FILE_ID.DIZ: ";
        } else if (!e.Description.empty()) {
            Fail(name + ": a description where none is given: " + e.Description);
        }
        if (source.empty()) source = " without a description";
        if (out[i].compare(0, 6 + name.size() + source.size(), "added " + name + source) != 0)
            Fail("printed " + out[i] + " for " + name);
    }
    if (unreadable != dizUnreadable) Fail("an archive other than " + archiveName + " unreadable");

    // Nothing but DIR.QLM changed.
    Snapshot after = Take(host.root);
    const std::string dirKey = "QLM/AREA/DIR.QLM";
    after[dirKey] = before.at(dirKey);
    if (after != before) Fail("the import changed a file other than DIR.QLM");
    return 0;
}
