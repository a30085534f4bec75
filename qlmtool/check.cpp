// qlmtool check: finds damage in the host's files and reports it, one line each, without
// changing anything.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/areas/area_record.h"
#include "fileeditor/directory/entry_names.h"
#include "fileeditor/directory/file_record.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"
#include "screen/field_editor.h"
#include "usereditor/shell/user_record.h"

namespace tool {
namespace {

struct TextField {
    const char* name;
    int offset;
    int capacity;
};

constexpr TextField kAreaTexts[] = {{"Description", 0, 30}, {"AreaPath", 31, 30}};
constexpr TextField kFileTexts[] = {
    {"FileName", 0, 12}, {"Description", 13, 72}, {"Uploader", 87, 30}};
constexpr TextField kUserTexts[] = {{"Name", 0, 30},   {"Signature", 31, 35}, {"City", 67, 20},
                                    {"State", 88, 2},  {"Age", 91, 2},        {"Password", 94, 12},
                                    {"Phone", 107, 13}};

struct Findings {
    int count = 0;
    void Say(const std::string& line) {
        ++count;
        std::printf("%s\n", line.c_str());
    }
};

template <size_t N>
void CheckTexts(Findings& out, const std::string& where, const uint8_t* record,
                const TextField (&fields)[N]) {
    for (const TextField& f : fields) {
        int len = record[f.offset];
        if (len > f.capacity)
            out.Say(where + ": " + f.name + " length byte " + std::to_string(len) +
                    " exceeds its capacity " + std::to_string(f.capacity));
    }
}

// Reads a record file a block at a time, handing each record to take; reports a missing or
// unusable file, a read error and a partial trailing record. False when it could not be read.
bool Scan(Findings& out, const std::string& name, uint32_t size, const RecordVisitor& take) {
    RecordScan scan;
    int rc = ScanRecords(name, size, take, scan);
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) {
        out.Say(name + ": missing");
        return false;
    }
    if (rc != dos::kOk) {
        std::string why = OpenProblem(name, false);
        out.Say(name + ": " + (why.empty() ? ReadProblem(rc) : why));
        return false;
    }
    if (scan.trailingBytes)
        out.Say(name + ": partial record of " + std::to_string(scan.trailingBytes) +
                " bytes at the end");
    return true;
}

// The names the DOS search sees in a directory, upper-cased.
std::set<std::string> NamesIn(const std::string& dir) {
    std::set<std::string> names;
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(dir + "\\*.*", dos::kAnyFile, rec); rc == dos::kOk;
         rc = dos::FindNext(rec)) {
        if (!(rec.attr & dos::kDirectory)) names.insert(rec.name);
    }
    return names;
}

void CheckDirectory(Findings& out, const std::string& path) {
    if (!dos::DirectoryExists(path)) {
        out.Say(path + ": directory missing");
        return;
    }
    std::string dirFile = path + "\\DIR.QLM";
    if (dos::Exists(path + "\\DIR.TMP")) out.Say(path + ": stale DIR.TMP");
    std::set<std::string> present = NamesIn(path);
    (void)Scan(out, dirFile, fe::dir::kFileRecordSize, [&](int64_t i, const uint8_t* record) {
        std::string where = dirFile + " entry " + std::to_string(i);
        CheckTexts(out, where, record, kFileTexts);
        fe::dir::FileRecord f = fe::dir::DecodeFileRecord(record);
        if (fe::dir::IsMarked(f)) return true;
        if (!fe::dir::IsPlainFileName(f.FileName)) {
            out.Say(where + ": name \"" + f.FileName + "\" is not a plain file name");
        } else if (!present.count(scr::UpperCase(f.FileName))) {
            out.Say(where + ": file " + f.FileName + " missing");
        }
        return true;
    });
}

} // namespace

int Check(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool check");
    Findings out;
    // The area list first, whole; then the directories of the areas the programs use.
    std::vector<std::string> paths;
    int64_t areas = 0;
    if (Scan(out, "FILEAREA.QLM", fe::areas::kAreaRecordSize, [&](int64_t i, const uint8_t* r) {
            areas = i;
            if (i > fe::areas::kMaxAreaCount) return true;
            std::string where = "FILEAREA.QLM area " + std::to_string(i);
            CheckTexts(out, where, r, kAreaTexts);
            std::string path = scr::TrimBlanks(fe::areas::DecodeAreaRecord(r).AreaPath);
            if (path.empty()) out.Say(where + ": empty AreaPath");
            paths.push_back(path);
            return true;
        })) {
        if (areas > fe::areas::kMaxAreaCount)
            out.Say("FILEAREA.QLM: " + std::to_string(areas) + " areas; the area count is 8-bit, " +
                    "so only the first " + std::to_string(fe::areas::kMaxAreaCount) + " are used");
        std::set<std::string> seen; // areas may share one directory
        for (size_t k = 0; k < paths.size(); ++k) {
            const std::string& path = paths[k];
            if (path.empty()) continue;
            std::string native = dos::NativePath(path);
            if (native.empty()) {
                out.Say("FILEAREA.QLM area " + std::to_string(k + 1) + ": drive of " + path +
                        " does not exist");
                continue;
            }
            if (seen.insert(native).second) CheckDirectory(out, path);
        }
    }
    (void)Scan(out, "USERLIST.QLM", ue::shell::kUserRecordSize, [&](int64_t i, const uint8_t* r) {
        CheckTexts(out, "USERLIST.QLM user " + std::to_string(i), r, kUserTexts);
        return true;
    });
    return out.count ? 1 : 0;
}

} // namespace tool
