// qlmtool check: finds damage in the host's files and reports it, one line each, without
// changing anything.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "datafiles/area_list_file.h"
#include "datafiles/directory_file.h"
#include "datafiles/entry_names.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "qlmtool/listed_files.h"
#include "qlmtool/progress.h"
#include "qlmtool/subcommands.h"
#include "records/area_record.h"
#include "records/codec.h"
#include "records/file_record.h"
#include "records/text.h"
#include "records/user_record.h"
#include "upkeep/area_files.h"

namespace tool {
namespace {

struct Findings {
    int count = 0;
    Progress* progress = nullptr;
    void Say(const std::string& line) {
        ++count;
        if (progress) progress->Clear(); // the findings may go to the same terminal
        std::printf("%s\n", Shown(line).c_str());
        std::fflush(stdout);
    }
};

// Every LenString of the record's table whose length byte exceeds its capacity; where makes the
// record's place, only for a finding.
template <size_t N, typename Where>
void CheckTexts(Findings& out, const Where& where, const uint8_t* record,
                const rec::Layout<N>& layout) {
    for (const rec::Field& f : layout) {
        if (f.kind() != rec::Kind::kLenString) continue;
        const int len = record[f.offset];
        if (len > f.type.capacity)
            out.Say(where() + ": " + std::string(f.name) + " length byte " + std::to_string(len) +
                    " exceeds its capacity " + std::to_string(f.type.capacity));
    }
}

// A file missing beside the work file and backup of a rebuild cut short, which the editor
// finishes when it next opens the file.
struct Rebuilt {
    std::string work;
    std::string backup;
};

// Opens a record file; reports a missing or unusable file and a partial trailing record.
bool Load(Findings& out, const std::string& name, uint32_t size, RecordReader& file,
          const Rebuilt& rebuilt = {}) {
    int rc = OpenRecords(file, name, size);
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) {
        if (!rebuilt.work.empty() && dos::Restorable(name, rebuilt.work, rebuilt.backup, size)) {
            out.Say(name + ": missing; can be restored from " +
                    rebuilt.work.substr(rebuilt.work.find_last_of('\\') + 1));
        } else {
            out.Say(name + ": missing");
        }
        return false;
    }
    if (rc != dos::kOk) {
        out.Say(name + ": " + ReadProblem(name, rc));
        return false;
    }
    if (file.trailingBytes)
        out.Say(name + ": partial record of " + std::to_string(file.trailingBytes) +
                " bytes at the end");
    return true;
}

// After the last record: a read error that ended the file early.
void Ended(Findings& out, const std::string& name, const RecordReader& file) {
    if (file.error) out.Say(name + ": " + ReadProblem(name, file.error));
}

// A file of an area with an entry, and one without: a transfer stopped between the file taking
// its name and the entry being written leaves a file without an entry of the name and size of
// the source's.
struct Listed {
    std::string name;
    int64_t size = 0;
    size_t directory = 0; // in Areas::paths
    int64_t entry = 0;
    bool operator<(const Listed& o) const { return name != o.name ? name < o.name : size < o.size; }
};
struct Areas {
    std::vector<std::string> paths;
    std::vector<Listed> listed;
    std::vector<Listed> unlisted; // entry unused
};

void CheckDirectory(Findings& out, const std::string& path, Areas& areas) {
    if (!dos::DirectoryExists(path)) {
        out.Say(path + ": directory missing");
        return;
    }
    std::string dirFile = path + "\\DIR.QLM";
    const Rebuilt rebuilt{path + "\\DIR.TMP", path + "\\DIR.BAK"};
    // One read of the directory answers for DIR.TMP, the work files left and the entries' files.
    const AreaListing listing = ListArea(path);
    const std::vector<FoundFile>& present = listing.files;
    const bool work =
        listing.read ? FoundAt(present, "DIR.TMP") != present.size() : dos::Exists(rebuilt.work);
    if (work && !dos::Restorable(dirFile, rebuilt.work, rebuilt.backup, rec::kFileRecordSize))
        out.Say(path + ": stale DIR.TMP");
    for (const std::string& name :
         listing.read ? dos::LeftArrivalsAmong(path, listing.unseen) : dos::LeftArrivals(path))
        out.Say(path + ": stale work file " + name);
    RecordReader dir;
    if (!Load(out, dirFile, rec::kFileRecordSize, dir, rebuilt)) return;
    const size_t here = areas.paths.size();
    areas.paths.push_back(path);
    std::vector<bool> listed(present.size()); // an entry names it
    size_t after = 0; // past the file the last entry named: entries often come in name order
    for (int64_t i = 0; const uint8_t* record = NextRecord(dir); ++i) {
        auto where = [&] { return dirFile + " entry " + std::to_string(i + 1); };
        CheckTexts(out, where, record, rec::kFileLayout);
        if (datafiles::IsMarkedEntry(record)) continue;
        rec::FileRecord f;
        f.FileName = rec::GetText(record, rec::FileField("FileName")); // all the check reads
        if (!datafiles::IsPlainFileName(f.FileName)) {
            out.Say(where() + ": name \"" + f.FileName + "\" is not a plain file name");
            continue;
        }
        // The search finds nearly every file at once; a name it does not show goes by the rule.
        const std::string upper = rec::UpperCase(f.FileName);
        const size_t file = after < present.size() && present[after].name == upper
                                ? after
                                : FoundAt(present, upper);
        after = file + 1;
        if (file == present.size() &&
            !upkeep::AreaFilePresent(datafiles::InArea(path, f.FileName), dos::Access::kRead)) {
            out.Say(where() + ": file " + f.FileName + " missing");
        } else if (file != present.size() && !listed[file]) {
            listed[file] = true;
            areas.listed.push_back({present[file].name, present[file].size, here, i + 1});
        }
    }
    Ended(out, dirFile, dir);
    for (size_t k = 0; k < present.size(); ++k)
        if (!listed[k] && !datafiles::IsDirectoryFileName(present[k].name))
            areas.unlisted.push_back({present[k].name, present[k].size, here});
}

// Each file without an entry that another area lists under its name, with its size.
void CheckUnlisted(Findings& out, Areas& areas) {
    if (areas.unlisted.empty()) return; // the usual host: nothing to look up
    std::sort(areas.listed.begin(), areas.listed.end());
    for (const Listed& u : areas.unlisted) {
        auto [from, to] = std::equal_range(areas.listed.begin(), areas.listed.end(), u);
        for (auto l = from; l != to; ++l) {
            if (l->directory == u.directory) continue;
            out.Say(areas.paths[u.directory] + ": file " + u.name + " has no entry; " +
                    areas.paths[l->directory] + "\\DIR.QLM entry " + std::to_string(l->entry) +
                    " lists one of its name and size");
            break;
        }
    }
}

} // namespace

int Check(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool check");
    Progress progress("check");
    Findings out{.progress = &progress};
    RecordReader list;
    if (Load(out, "FILEAREA.QLM", rec::kAreaRecordSize, list, {"TEMPAREA.QLM", "FILEAREA.BAK"})) {
        std::set<std::string> seen; // areas may share one directory
        Areas areas;
        int64_t i = 0;
        const int64_t shown = std::min<int64_t>(list.records, datafiles::kMaxAreaCount);
        // The number of areas is an 8-bit count: the areas past the 255th are never used.
        for (const uint8_t* record; i < datafiles::kMaxAreaCount && (record = NextRecord(list));
             ++i) {
            progress.Show("area", i + 1, shown);
            std::string where = "FILEAREA.QLM area " + std::to_string(i + 1);
            CheckTexts(
                out, [&] { return where; }, record, rec::kAreaLayout);
            rec::AreaRecord a = rec::DecodeAreaRecord(record);
            std::string path = rec::TrimBlanks(a.AreaPath);
            if (path.empty()) {
                out.Say(where + ": empty AreaPath");
                continue;
            }
            std::string native = dos::NativePath(path);
            if (native.empty()) {
                out.Say(where + ": drive of " + path + " does not exist");
                continue;
            }
            if (seen.insert(native).second) CheckDirectory(out, path, areas);
        }
        Ended(out, "FILEAREA.QLM", list);
        CheckUnlisted(out, areas);
        if (list.records > datafiles::kMaxAreaCount)
            out.Say("FILEAREA.QLM: " + std::to_string(list.records) + " areas, more than the " +
                    std::to_string(datafiles::kMaxAreaCount) +
                    " an 8-bit count holds; the ones past it are never used");
    }
    RecordReader users;
    if (Load(out, "USERLIST.QLM", rec::kUserRecordSize, users)) {
        for (int64_t i = 0; const uint8_t* record = NextRecord(users); ++i) {
            progress.Show("user", i + 1, users.records);
            CheckTexts(
                out, [&] { return "USERLIST.QLM user " + std::to_string(i + 1); }, record,
                rec::kUserLayout);
        }
        Ended(out, "USERLIST.QLM", users);
    }
    return out.count ? 1 : 0;
}

} // namespace tool
