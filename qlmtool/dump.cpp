// qlmtool dump: the host's records as JSON lines.
#include <cstdio>
#include <string>

#include "fileeditor/areas/area_record.h"
#include "fileeditor/directory/file_record.h"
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

// One line naming the file and what is wrong with it: why it cannot be opened, or the read error.
int Unreadable(const std::string& name, int rc) {
    std::string why = OpenProblem(name, false);
    return Fail(1, name + ": " + (why.empty() ? ReadProblem(rc) : why));
}

void Emit(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int DumpAreas() {
    RecordScan scan;
    int rc = ScanRecords(
        kAreaList, fe::areas::kAreaRecordSize,
        [](int64_t i, const uint8_t* r) {
            fe::areas::AreaRecord a = fe::areas::DecodeAreaRecord(r);
            Emit(JsonLine()
                     .Int("Number", i)
                     .Text("Description", a.Description)
                     .Text("AreaPath", a.AreaPath)
                     .Int("UploadLevel", a.UploadLevel)
                     .Int("AccessLevel", a.AccessLevel)
                     .Date("LastFileDate", a.LastFileDate)
                     .Time("LastFileTime", a.LastFileTime)
                     .Finish());
            return true;
        },
        scan);
    return rc ? Unreadable(kAreaList, rc) : 0;
}

int DumpDirectory(const std::string& area) {
    std::string path;
    int n = 0;
    if (scr::ConvertNumber(area, n)) {
        bool found = false;
        RecordScan scan;
        int rc = ScanRecords(
            kAreaList, fe::areas::kAreaRecordSize,
            [&](int64_t i, const uint8_t* r) {
                if (i == n) path = fe::areas::DecodeAreaRecord(r).AreaPath, found = true;
                return i < n;
            },
            scan);
        if (rc) return Unreadable(kAreaList, rc);
        if (!found)
            return Fail(2, "no area " + area + " (the list holds " + std::to_string(scan.records) +
                               ")");
    } else {
        path = area; // a DOS path of an area's directory
    }
    std::string name = path + "\\DIR.QLM";
    RecordScan scan;
    int rc = ScanRecords(
        name, fe::dir::kFileRecordSize,
        [](int64_t i, const uint8_t* r) {
            fe::dir::FileRecord f = fe::dir::DecodeFileRecord(r);
            Emit(JsonLine()
                     .Int("Number", i)
                     .Text("FileName", f.FileName)
                     .Text("Description", f.Description)
                     .Int("Private", f.Private)
                     .Text("Uploader", f.Uploader)
                     .Date("DateAdded", f.DateAdded)
                     .Time("TimeAdded", f.TimeAdded)
                     .Int("DownloadCount", f.DownloadCount)
                     .Int("Cost", f.Cost)
                     .Finish());
            return true;
        },
        scan);
    return rc ? Unreadable(name, rc) : 0;
}

int DumpUsers() {
    RecordScan scan;
    int rc = ScanRecords(
        kUserFile, ue::shell::kUserRecordSize,
        [](int64_t i, const uint8_t* r) {
            ue::shell::UserRecord u = ue::shell::DecodeUserRecord(r);
            // The password is a secret: it is never printed.
            Emit(JsonLine()
                     .Int("RecordNumber", i)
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
            return true;
        },
        scan);
    return rc ? Unreadable(kUserFile, rc) : 0;
}

} // namespace

int Dump(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[1] == "areas") return DumpAreas();
    if (args.size() == 2 && args[1] == "users") return DumpUsers();
    if (args.size() == 3 && args[1] == "dir") return DumpDirectory(args[2]);
    return Fail(2, "usage: qlmtool dump areas | dir AREA | users");
}

} // namespace tool
