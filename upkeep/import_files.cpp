/*
 * Works out which files of an area's directory get a new entry and with what description, then
 * appends them. PlanImport collects the names already listed, filters the directory's files
 * against them, reads FILES.BBS into a map keyed by upper-cased name, and last picks one
 * description source per file. Text from each source runs through DescriptionFromText, so the
 * descriptions have one form. A file whose description cannot be read stays in the plan without
 * one, and the plan notes the trouble. AddPlannedEntries takes the plan as it stands and does not
 * look at the files again.
 */
#include "upkeep/import_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arc/arc_member_text.h"
#include "datafiles/entry_names.h"
#include "platform/dos.h"
#include "platform/dos_area.h"
#include "records/text.h"
#include "upkeep/entries.h"

namespace upkeep {

using datafiles::InArea;

namespace {

constexpr char kFilesBbs[] = "FILES.BBS";
constexpr char kDizMember[] = "FILE_ID.DIZ";
constexpr char kSdiMember[] = "DESC.SDI";
// A FILES.BBS larger than this is read this far.
constexpr int64_t kMaxFilesBbsBytes = 16 << 20;
// FILE_ID.DIZ is decoded a piece at a time, each try keeping more of it, until the description
// is full; nothing past the last piece is decoded.
constexpr uint64_t kFirstDizPiece = 4096;
constexpr uint64_t kLastDizPiece = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces only, as the caller has turned tabs into spaces by then. The result points into
// the text of s and must be used before that text changes.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The lines of a text file: LF or CR LF ends a line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Text that ends in LF gives no extra empty line: "a", LF, "b", LF makes two lines.
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // The last line had no LF. Without the break, npos + 1 would wrap to 0, nothing would be
        // removed and the loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

int ReadWhole(const std::string& name, std::string& out) {
    out.clear();
    dos::File f;
    int rc = dos::Open(f, name, 1, dos::Access::kRead);
    if (rc != dos::kOk) return rc;
    int64_t size = 0;
    rc = dos::ByteSize(f, size);
    if (rc == dos::kOk && size > 0) {
        out.resize(size_t(std::min(size, kMaxFilesBbsBytes)));
        uint32_t done = 0;
        rc = dos::ReadBlock(f, out.data(), uint32_t(out.size()), done);
        // Cut to the bytes that were read, so that a short or failed read leaves none of the zero
        // bytes resize put there.
        out.resize(done);
    }
    (void)dos::Close(f);
    return rc;
}

} // namespace

bool ArchiveDescription(const std::string& archive, std::string& description) {
    description.clear();
    // The pieces are 4096, 65536 and 1048576 bytes, so there are at most three tries, each
    // decoding from the member's start again and replacing the description.
    for (uint64_t piece = kFirstDizPiece;; piece *= 16) {
        ::arc::MemberText t = ::arc::ReadMemberStart(archive, kDizMember, piece);
        if (t.status == ::arc::MemberTextStatus::kNoMember) return true;
        if (t.status != ::arc::MemberTextStatus::kRead) {
            // What an earlier, shorter piece gave is no description of a damaged member.
            description.clear();
            return false;
        }
        description = DescriptionFromText(t.bytes);
        // A cut piece can give too little text, for example when it holds mostly empty lines; only
        // then is a larger one worth decoding.
        if (int(description.size()) >= rec::kDescriptionCap || !t.cut || piece >= kLastDizPiece)
            return true;
    }
}

namespace {

// FILE_ID.DIZ, else DESC.SDI, of an archive of another format than ARC as the description.
void ForeignDescription(const std::string& archive, ImportFile& f, ImportPlan& plan) {
    ::arc::ForeignTextLimits limits;
    limits.fullAt = rec::kDescriptionCap;
    limits.decodeBytes = kLastDizPiece;
    const ::arc::ForeignText t =
        ::arc::ReadForeignText(archive, {kDizMember, kSdiMember}, limits);
    switch (t.status) {
    case ::arc::ForeignTextStatus::kRead:
        f.description = DescriptionFromText(t.bytes);
        // A member of nothing but blanks and control characters gives an empty description, and
        // the source then stays kNone.
        if (!f.description.empty())
            f.source = t.member == kSdiMember ? DescriptionSource::kDescSdi
                                              : DescriptionSource::kFileIdDiz;
        return;
    // These three are no failures: the file is planned without a description and nothing is
    // reported.
    case ::arc::ForeignTextStatus::kNoMember:
    case ::arc::ForeignTextStatus::kArc:
    case ::arc::ForeignTextStatus::kNotArchive:
        return;
    default:
        plan.unreadOther.push_back({f.name, t.member, t.status, t.dosError});
    }
}

// Why an import never takes a plain 8.3 name: the rule of F4's picker.
std::optional<ImportBar> BarOf(std::string_view name, bool areaIsHome) {
    switch (datafiles::EntryFileBarFor(name, areaIsHome)) {
    case datafiles::EntryFileBar::kUnsafeName:
        return ImportBar::kUnsafeName;
    case datafiles::EntryFileBar::kHostOwnFile:
        return ImportBar::kHostOwnFile;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string DescriptionFromText(std::string_view text) {
    std::string out;
    std::string line;
    auto endLine = [&] {
        std::string_view t = Trimmed(line);
        // The length is tested before the line is added, so lines after a full description cost
        // nothing but out may overshoot once.
        if (!t.empty() && int(out.size()) < rec::kDescriptionCap) {
            if (!out.empty()) out += ' ';
            out += t;
        }
        line.clear();
    };
    for (char c : text) {
        // Taken as unsigned so that bytes from 128 up pass the test for 32 below; where char is
        // signed they would be negative and get dropped.
        auto b = static_cast<unsigned char>(c);
        if (b == '\n') {
            endLine();
        } else if (b == '\t') {
            line += ' ';
        } else if (b >= 32 && b != 127) {
            line += c;
        }
    }
    // The last line may have no LF to end it.
    endLine();
    // With 70 characters held, a blank and a line of 40 make 111, which are cut to 72 here.
    if (int(out.size()) > rec::kDescriptionCap) out.resize(rec::kDescriptionCap);
    // A cut may leave a blank at the end.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Gathers an entry's lines in body and makes the description once the entry ends. "GAME.ZIP  Space
// game" followed by " | with sound" gives the name GAME.ZIP and the description "Space game with
// sound".
std::vector<FilesBbsEntry> ParseFilesBbs(std::string_view text) {
    std::vector<FilesBbsEntry> entries;
    std::string body; // the current entry's lines, LF separated
    bool open = false;
    auto finish = [&] {
        if (open) entries.back().description = DescriptionFromText(body);
        body.clear();
        open = false;
    };
    int number = 0;
    for (std::string_view line : Lines(text)) {
        ++number;
        // Only a line with no characters ends an entry. One made of blanks counts as a
        // continuation, and DescriptionFromText leaves it out later.
        if (line.empty()) {
            finish();
            continue;
        }
        if (IsBlank(line.front()) || line.front() == '|') {
            // A continuation with no entry before it, or after an empty line, belongs to no name
            // and is dropped.
            if (!open) continue;
            while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
            if (!line.empty() && line.front() == '|') line.remove_prefix(1);
            body += '\n';
            body += line;
            continue;
        }
        // Must come before the push_back below, because finish writes to the last entry in the
        // list.
        finish();
        size_t end = 0;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        FilesBbsEntry e;
        e.line = number;
        e.name = std::string(line.substr(0, end));
        entries.push_back(e);
        body = std::string(line.substr(end));
        open = true;
    }
    finish();
    return entries;
}

bool IsDescriptionFileName(std::string_view upperName) {
    return upperName == kFilesBbs || upperName == "DESCRIPT.ION" || upperName == kDizMember;
}

ImportPlan PlanImport(datafiles::DirectoryFile& d) {
    ImportPlan plan;
    const std::string& areaPath = d.areaPath;
    std::vector<std::string> listed;
    if ((plan.failure = ListedNames(d, listed))) return plan;
    const std::set<std::string> known(listed.begin(), listed.end());
    const bool home = dos::IsHomeDirectory(areaPath);

    // The files the add picker would offer, plain files only.
    std::vector<std::string> names;
    dos::SearchRec found;
    for (int rc = dos::FindFirst(InArea(areaPath, "*.*"), dos::kAnyFile, found); rc == dos::kOk;
         rc = dos::FindNext(found)) {
        std::string name = rec::UpperCase(found.name);
        // DIR.TMP needs no test here, since ListedNames has put it among the known names.
        if (found.attr == dos::kDirectory || name == "DIR.QLM" || name == "DIR.BAK") continue;
        if (known.count(name) || IsDescriptionFileName(name) ||
            !datafiles::IsTransferableName(name))
            continue;
        if (!dos::IsPlainFile(InArea(areaPath, name))) continue;
        if (std::optional<ImportBar> why = BarOf(name, home)) {
            plan.barred.push_back({name, 0, *why});
            continue;
        }
        if (datafiles::ReadsAsMark(name)) {
            plan.barred.push_back({name, 0, ImportBar::kReadsAsMark});
            continue;
        }
        names.push_back(name);
    }
    // Found names that differ only in case have become equal by upper-casing. unique removes equal
    // neighbours only, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    std::map<std::string, std::string> fromList;
    const std::string listName = InArea(areaPath, kFilesBbs);
    if (dos::Exists(listName)) {
        std::string text;
        plan.filesBbsError =
            dos::IsPlainFile(listName) ? ReadWhole(listName, text) : int(dos::kAccessDenied);
        // Runs after a failed read too: the lines that did arrive are used, and filesBbsError
        // tells the caller of the failure.
        for (FilesBbsEntry& e : ParseFilesBbs(text)) {
            // Tested before the name is joined to the area's path further down, so only a valid
            // 8.3 name gets that far.
            if (!dos::IsValid83(e.name)) {
                plan.skipped.push_back(e);
                continue;
            }
            if (std::optional<ImportBar> why = BarOf(e.name, home)) {
                plan.barred.push_back({e.name, e.line, *why});
                continue;
            }
            if (!dos::IsPlainFile(InArea(areaPath, e.name))) {
                plan.skipped.push_back(e);
                continue;
            }
            // emplace keeps the first line for a name, and later duplicates change nothing. Lines
            // for files already listed land here too but are never looked up.
            fromList.emplace(rec::UpperCase(e.name), e.description);
        }
    }

    for (const std::string& name : names) {
        ImportFile f;
        f.name = name;
        auto line = fromList.find(name);
        // A FILES.BBS line with a name but no text does not count, and the file's own archive is
        // tried instead.
        if (line != fromList.end() && !line->second.empty()) {
            f.description = line->second;
            f.source = DescriptionSource::kFilesBbs;
        } else if (EndsWith(name, ".ARC") || ::arc::StartsAsArc(InArea(areaPath, name))) {
            if (!ArchiveDescription(InArea(areaPath, name), f.description))
                plan.unreadable.push_back(name);
            if (!f.description.empty()) f.source = DescriptionSource::kFileIdDiz;
        } else {
            ForeignDescription(InArea(areaPath, name), f, plan);
        }
        plan.files.push_back(f);
    }
    return plan;
}

datafiles::Appended AddPlannedEntries(datafiles::DirectoryFile& d, const ImportPlan& plan) {
    std::vector<rec::FileRecord> records;
    records.reserve(plan.files.size());
    // Keeps the plan's order, and each record takes its date and time as it is built.
    for (const ImportFile& f : plan.files) records.push_back(NewEntryRecord(f.name, f.description));
    return datafiles::AppendEntries(d, records);
}

} // namespace upkeep
