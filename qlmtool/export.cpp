// qlmtool export: an area's entries as a FILES.BBS that qlmtool import reads back: each name
// padded to 12 columns and a blank, then the description as stored (code page 437 bytes), with
// CR LF line ends. DIR.QLM is only read, without a lock, so an area on a read-only drive exports
// as well and the host goes on meanwhile.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/directory_file.h"
#include "datafiles/entry_names.h"
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "qlmtool/area_arg.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"
#include "records/file_record.h"
#include "records/text.h"
#include "upkeep/import_files.h"

namespace tool {

namespace {

constexpr size_t kNameWidth = 12; // the longest 8.3 name; one blank follows
constexpr uint32_t kBlock = 1024; // entries read at a time

int Usage() { return Fail(2, "usage: qlmtool export AREA [FILE]"); }

// Why import would not take an entry's line back, since it never adds a file of that name:
// the text after the name in the entry's line on standard error; nullptr when it would.
const char* Refusal(std::string_view name, bool areaIsHome) {
    if (name.empty()) return "has no file name";
    // Import reads a name up to the first blank and takes plain 8.3 names only.
    if (!dos::IsValid83(name)) return "is not a plain 8.3 file name";
    switch (datafiles::EntryFileBarFor(name, areaIsHome)) {
    case datafiles::EntryFileBar::kNotPlain:
        return "is not a plain 8.3 file name";
    case datafiles::EntryFileBar::kDirectoryFile:
        return "is a directory file of the area";
    case datafiles::EntryFileBar::kUnsafeName:
        return "is not a name DOS can open";
    case datafiles::EntryFileBar::kHostOwnFile:
        return "is one of the host's own files";
    case datafiles::EntryFileBar::kNone:
        break;
    }
    if (upkeep::IsDescriptionFileName(rec::UpperCase(name))) return "is a description file";
    if (datafiles::ReadsAsMark(name)) return "would read as a mark";
    return nullptr;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The entry's lines. A CR or LF inside the description would end the line there, and what
// follows could read as another file's line: each run of them starts a line that goes on with
// the description instead, indented under it.
void AppendLines(std::string& out, std::string_view name, std::string_view description) {
    out += name;
    if (!description.empty()) {
        out.append(kNameWidth - std::min(name.size(), kNameWidth) + 1, ' ');
        for (size_t i = 0; i < description.size();) {
            if (!IsLineEnd(description[i])) {
                out += description[i++];
                continue;
            }
            while (i < description.size() && IsLineEnd(description[i])) ++i;
            out += "\r\n";
            out.append(kNameWidth + 1, ' ');
        }
    }
    out += "\r\n";
}

// What could stop FILE from being replaced by a text, before anything is read: the directory
// files of an area, and the host's own files in the home, are never replaced by an export.
// The directory FILE lies in: "C:\QLM\X" in "C:\QLM", "C:\X" in "C:\", "C:X" in "C:".
std::string DirectoryOf(const std::string& file) {
    const size_t cut = file.find_last_of("\\:");
    std::string dir = cut == std::string::npos ? "." : file.substr(0, cut + 1);
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
    return dir;
}

const char* OutputRefusal(const std::string& file) {
    const std::string_view name = std::string_view(file).substr(file.find_last_of("\\:") + 1);
    if (datafiles::IsDirectoryFileName(name)) return "the name of an area's directory file";
    if ((datafiles::IsHostFileName(name) || datafiles::IsHostOwnFileName(name)) &&
        dos::IsHomeDirectory(DirectoryOf(file)))
        return "one of the host's own files";
    return nullptr;
}

struct Output {
    bool toFile = false;
    dos::Arrival arrival; // the work file of FILE
    int error = 0;        // the first write's failure
};

void Emit(Output& out, const std::string& bytes) {
    if (bytes.empty()) return;
    if (!out.toFile) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return;
    }
    if (out.error == 0)
        out.error = dos::WriteWork(out.arrival.work, bytes.data(), uint32_t(bytes.size()));
}

int NotWritten(const std::string& file, int code) {
    return Fail(1, file + ": cannot be written (DOS error " + dos::CodeText(code) + ")");
}

} // namespace

int Export(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) return Usage();
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].empty() || args[i].starts_with("--")) return Usage();
    AreaArgument area;
    // An area number past the list is an area that does not exist, as a missing directory is.
    if (ResolveArea(args[1], area) != 0) return 1;
    const std::string dirFile = datafiles::InArea(area.path, "DIR.QLM");
    datafiles::DirectoryFile dir;
    int64_t entries = 0;
    dos::Failure failure = datafiles::OpenDirectoryReadOnly(dir, area.path);
    if (!failure) failure = datafiles::CountEntries(dir, entries);
    if (failure) return Fail(1, dirFile + ": " + ReadProblem(dirFile, failure.code));

    Output out;
    const std::string file = args.size() == 3 ? args[2] : std::string();
    if (args.size() == 3) {
        if (const char* why = OutputRefusal(file))
            return Fail(1, file + ": " + why + "; not written");
        out.toFile = true;
        // A work file an export killed before it ended left there goes first.
        dos::RemoveLeftArrivals(DirectoryOf(file));
        if (int rc = dos::BeginArrival(out.arrival, file)) return NotWritten(file, rc);
    }

    const bool home = dos::IsHomeDirectory(area.path);
    int64_t written = 0;
    std::vector<uint8_t> raw(size_t{kBlock} * rec::kFileRecordSize);
    std::string text;
    // A write that failed ends the reading: the old FILE stays.
    for (int64_t first = 1; first <= entries && !failure && out.error == 0; first += kBlock) {
        const uint32_t count = uint32_t(std::min<int64_t>(kBlock, entries - first + 1));
        failure = datafiles::ReadRawEntries(dir, first, count, raw.data());
        text.clear();
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* record = raw.data() + size_t{i} * rec::kFileRecordSize;
            if (datafiles::IsMarkedEntry(record)) continue;
            const rec::FileRecord e = rec::DecodeFileRecord(record);
            if (const char* why = Refusal(e.FileName, home)) {
                const std::string name = e.FileName.empty() ? "" : Shown(e.FileName) + " ";
                std::fprintf(stderr, "qlmtool: %s entry %lld: %s%s; left out\n",
                             Shown(dirFile).c_str(), static_cast<long long>(first + i),
                             name.c_str(), why);
                continue;
            }
            AppendLines(text, e.FileName, e.Description);
            ++written;
        }
        if (!failure) Emit(out, text);
    }
    (void)datafiles::CloseDirectory(dir);
    if (failure) {
        dos::EndArrival(out.arrival);
        return Fail(1, dirFile + ": " + ReadProblem(dirFile, failure.code));
    }
    if (!out.toFile) return 0;
    int rc = out.error ? out.error : dos::LandArrival(out.arrival, true);
    dos::EndArrival(out.arrival);
    if (rc != dos::kOk) return NotWritten(file, rc);
    std::printf("%lld %s exported to %s\n", static_cast<long long>(written),
                written == 1 ? "entry" : "entries", Shown(file).c_str());
    return 0;
}

} // namespace tool
