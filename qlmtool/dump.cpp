// qlmtool dump: the host's records as JSON lines.
#include <cstdio>
#include <string>

#include "fileeditor/areas/area_record.h"
#include "fileeditor/directory/file_record.h"
#include "qlmtool/area_arg.h"
#include "qlmtool/host_files.h"
#include "qlmtool/json_line.h"
#include "qlmtool/subcommands.h"
#include "screen/field_editor.h"
#include "usereditor/shell/user_record.h"

namespace tool {
namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";
constexpr const char* kUserFile = "USERLIST.QLM";

template <typename T, size_t N> std::string IntArray(const std::array<T, N>& values) {
    std::string s = "[";
    for (size_t i = 0; i < N; ++i) {
        if (i) s += ",";
        s += std::to_string(static_cast<int>(values[i]));
    }
    return s + "]";
}

std::string RealArray(const std::array<double, 10>& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) s += ",";
        s += JsonNumber(values[i]);
    }
    return s + "]";
}

int Unreadable(const std::string& name, int rc) {
    return Fail(1, name + ": cannot be read (DOS error " + std::to_string(rc) + ")");
}

void Emit(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int DumpAreas() {
    RecordFile list;
    if (int rc = LoadRecords(kAreaList, fe::areas::kAreaRecordSize, list))
        return Unreadable(kAreaList, rc);
    for (int64_t i = 0; i < list.records; ++i) {
        fe::areas::AreaRecord a = fe::areas::DecodeAreaRecord(list.Record(i));
        Emit(JsonLine()
                 .Int("Number", i + 1)
                 .Text("Description", a.Description)
                 .Text("AreaPath", a.AreaPath)
                 .Int("UploadLevel", a.UploadLevel)
                 .Int("AccessLevel", a.AccessLevel)
                 .Date("LastFileDate", a.LastFileDate)
                 .Time("LastFileTime", a.LastFileTime)
                 .Finish());
    }
    return 0;
}

int DumpDirectory(const std::string& area) {
    AreaArgument resolved;
    if (int code = ResolveArea(area, resolved)) return code;
    std::string name = resolved.path + "\\DIR.QLM";
    RecordFile dir;
    if (int rc = LoadRecords(name, fe::dir::kFileRecordSize, dir)) return Unreadable(name, rc);
    for (int64_t i = 0; i < dir.records; ++i) {
        fe::dir::FileRecord f = fe::dir::DecodeFileRecord(dir.Record(i));
        Emit(JsonLine()
                 .Int("Number", i + 1)
                 .Text("FileName", f.FileName)
                 .Text("Description", f.Description)
                 .Int("Private", f.Private)
                 .Text("Uploader", f.Uploader)
                 .Date("DateAdded", f.DateAdded)
                 .Time("TimeAdded", f.TimeAdded)
                 .Int("DownloadCount", f.DownloadCount)
                 .Int("Cost", f.Cost)
                 .Finish());
    }
    return 0;
}

int DumpUsers() {
    RecordFile users;
    if (int rc = LoadRecords(kUserFile, ue::shell::kUserRecordSize, users))
        return Unreadable(kUserFile, rc);
    for (int64_t i = 0; i < users.records; ++i) {
        ue::shell::UserRecord u = ue::shell::DecodeUserRecord(users.Record(i));
        // The password is a secret: it is never printed.
        Emit(JsonLine()
                 .Int("RecordNumber", i + 1)
                 .Text("Name", u.Name)
                 .Text("Signature", u.Signature)
                 .Text("City", u.City)
                 .Text("State", u.State)
                 .Text("Age", u.Age)
                 .Text("Phone", u.Phone)
                 .Int("IdNumber", u.IdNumber)
                 .Int("MaxTime", u.MaxTime)
                 .Int("TimeLeft", u.TimeLeft)
                 .Date("LastLogDate", u.LastLogDate)
                 .Time("LastLogTime", u.LastLogTime)
                 .Int("Uploads", u.Uploads)
                 .Int("Downloads", u.Downloads)
                 .Int("Messages", u.Messages)
                 .Int("Logons", u.Logons)
                 .Int("FileLevel", u.FileLevel)
                 .Int("FilePoints", u.FilePoints)
                 .Raw("Ballots", IntArray(u.Ballots))
                 .Raw("SetUps", IntArray(u.SetUps))
                 .Int("Level", u.Level)
                 .Int("Creations", u.Creations)
                 .Int("Deleted", u.Deleted)
                 .Int("ClearChar", u.ClearChar)
                 .Hex("Reserved", u.Reserved.data(), u.Reserved.size())
                 .Raw("MiscInts", IntArray(u.MiscInts))
                 .Raw("MiscReals", RealArray(u.MiscReals))
                 .Finish());
    }
    return 0;
}

} // namespace

int Dump(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[1] == "areas") return DumpAreas();
    if (args.size() == 2 && args[1] == "users") return DumpUsers();
    if (args.size() == 3 && args[1] == "dir") return DumpDirectory(args[2]);
    return Fail(2, "usage: qlmtool dump areas | dir AREA | users");
}

} // namespace tool
