// qlmtool check: finds damage in the host's files and reports it, one line each, without
// changing anything.
#include <cstdio>
#include <set>
#include <string>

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
        std::printf("%s\n", Shown(line).c_str());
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

// Loads a record file; reports a missing or unreadable file and a partial trailing record.
bool Load(Findings& out, const std::string& name, uint32_t size, RecordFile& file) {
    int rc = LoadRecords(name, size, file);
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) {
        out.Say(name + ": missing");
        return false;
    }
    if (rc != dos::kOk) {
        out.Say(name + ": cannot be read (DOS error " + std::to_string(rc) + ")");
        return false;
    }
    if (file.trailingBytes)
        out.Say(name + ": partial record of " + std::to_string(file.trailingBytes) +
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
    RecordFile dir;
    if (!Load(out, dirFile, fe::dir::kFileRecordSize, dir)) return;
    std::set<std::string> present = NamesIn(path);
    for (int64_t i = 0; i < dir.records; ++i) {
        std::string where = dirFile + " entry " + std::to_string(i + 1);
        CheckTexts(out, where, dir.Record(i), kFileTexts);
        fe::dir::FileRecord f = fe::dir::DecodeFileRecord(dir.Record(i));
        if (fe::dir::IsMarked(f)) continue;
        if (!fe::dir::IsPlainFileName(f.FileName)) {
            out.Say(where + ": name \"" + f.FileName + "\" is not a plain file name");
        } else if (!present.count(scr::UpperCase(f.FileName))) {
            out.Say(where + ": file " + f.FileName + " missing");
        }
    }
}

} // namespace

int Check(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool check");
    Findings out;
    RecordFile list;
    if (Load(out, "FILEAREA.QLM", fe::areas::kAreaRecordSize, list)) {
        std::set<std::string> seen; // areas may share one directory
        for (int64_t i = 0; i < list.records; ++i) {
            std::string where = "FILEAREA.QLM area " + std::to_string(i + 1);
            CheckTexts(out, where, list.Record(i), kAreaTexts);
            fe::areas::AreaRecord a = fe::areas::DecodeAreaRecord(list.Record(i));
            std::string path = scr::TrimBlanks(a.AreaPath);
            if (path.empty()) {
                out.Say(where + ": empty AreaPath");
                continue;
            }
            std::string native = dos::NativePath(path);
            if (native.empty()) {
                out.Say(where + ": drive of " + path + " does not exist");
                continue;
            }
            if (seen.insert(native).second) CheckDirectory(out, path);
        }
    }
    RecordFile users;
    if (Load(out, "USERLIST.QLM", ue::shell::kUserRecordSize, users)) {
        for (int64_t i = 0; i < users.records; ++i)
            CheckTexts(out, "USERLIST.QLM user " + std::to_string(i + 1), users.Record(i),
                       kUserTexts);
    }
    return out.count ? 1 : 0;
}

} // namespace tool
