// qlmtool dump: the host's records as JSON lines.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "qlmtool/area_arg.h"
#include "qlmtool/host_files.h"
#include "qlmtool/json_line.h"
#include "qlmtool/progress.h"
#include "qlmtool/subcommands.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "records/user_record.h"
#include "screen/field_editor.h"

namespace tool {
namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";
constexpr const char* kUserFile = "USERLIST.QLM";
const bool stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;

template <typename T, size_t N> Json IntArray(const std::array<T, N>& values) {
    Json a = Json::array();
    for (T v : values) a.push_back(static_cast<int>(v));
    return a;
}

Json RealArray(const std::array<double, 10>& values) {
    Json a = Json::array();
    for (double v : values) a.push_back(RealJson(v));
    return a;
}

int Unreadable(const std::string& name, int rc) {
    return Fail(1, name + ": " + ReadProblem(name, rc));
}

// One record's line; the progress line makes way when both go to one terminal.
void Emit(const Json& object, Progress& progress) {
    std::string line = JsonLine(object);
    line += '\n';
    if (stdoutIsTerminal) progress.Clear();
    std::fwrite(line.data(), 1, line.size(), stdout);
}

int DumpAreas() {
    RecordReader list;
    if (int rc = OpenRecords(list, kAreaList, rec::kAreaRecordSize))
        return Unreadable(kAreaList, rc);
    Progress progress("dump areas");
    for (int64_t i = 0; const uint8_t* record = NextRecord(list); ++i) {
        progress.Show("area", i + 1, list.records);
        rec::AreaRecord a = rec::DecodeAreaRecord(record);
        Json j;
        j["Number"] = i + 1;
        j["Description"] = TextJson(a.Description);
        j["AreaPath"] = TextJson(a.AreaPath);
        j["UploadLevel"] = a.UploadLevel;
        j["AccessLevel"] = a.AccessLevel;
        j["LastFileDate"] = DateJson(a.LastFileDate);
        j["LastFileTime"] = TimeJson(a.LastFileTime);
        Emit(j, progress);
    }
    return list.error ? Unreadable(kAreaList, list.error) : 0;
}

int DumpDirectory(const std::string& area) {
    AreaArgument resolved;
    if (int code = ResolveArea(area, resolved)) return code;
    std::string name = resolved.path + "\\DIR.QLM";
    RecordReader dir;
    if (int rc = OpenRecords(dir, name, rec::kFileRecordSize)) return Unreadable(name, rc);
    Progress progress("dump dir");
    for (int64_t i = 0; const uint8_t* record = NextRecord(dir); ++i) {
        progress.Show("entry", i + 1, dir.records);
        rec::FileRecord f = rec::DecodeFileRecord(record);
        Json j;
        j["Number"] = i + 1;
        j["FileName"] = TextJson(f.FileName);
        j["Description"] = TextJson(f.Description);
        j["Private"] = f.Private;
        j["Uploader"] = TextJson(f.Uploader);
        j["DateAdded"] = DateJson(f.DateAdded);
        j["TimeAdded"] = TimeJson(f.TimeAdded);
        j["DownloadCount"] = f.DownloadCount;
        j["Cost"] = f.Cost;
        Emit(j, progress);
    }
    return dir.error ? Unreadable(name, dir.error) : 0;
}

int DumpUsers() {
    RecordReader users;
    if (int rc = OpenRecords(users, kUserFile, rec::kUserRecordSize))
        return Unreadable(kUserFile, rc);
    Progress progress("dump users");
    for (int64_t i = 0; const uint8_t* record = NextRecord(users); ++i) {
        progress.Show("user", i + 1, users.records);
        rec::UserRecord u = rec::DecodeUserRecord(record);
        // The password is a secret: it is never printed.
        Json j;
        j["RecordNumber"] = i + 1;
        j["Name"] = TextJson(u.Name);
        j["Signature"] = TextJson(u.Signature);
        j["City"] = TextJson(u.City);
        j["State"] = TextJson(u.State);
        j["Age"] = TextJson(u.Age);
        j["Phone"] = TextJson(u.Phone);
        j["IdNumber"] = u.IdNumber;
        j["MaxTime"] = u.MaxTime;
        j["TimeLeft"] = u.TimeLeft;
        j["LastLogDate"] = DateJson(u.LastLogDate);
        j["LastLogTime"] = TimeJson(u.LastLogTime);
        j["Uploads"] = u.Uploads;
        j["Downloads"] = u.Downloads;
        j["Messages"] = u.Messages;
        j["Logons"] = u.Logons;
        j["FileLevel"] = u.FileLevel;
        j["FilePoints"] = u.FilePoints;
        j["Ballots"] = IntArray(u.Ballots);
        j["SetUps"] = IntArray(u.SetUps);
        j["Level"] = u.Level;
        j["Creations"] = u.Creations;
        j["Deleted"] = u.Deleted;
        j["ClearChar"] = u.ClearChar;
        j["Reserved"] = HexJson(u.Reserved.data(), u.Reserved.size());
        j["MiscInts"] = IntArray(u.MiscInts);
        j["MiscReals"] = RealArray(u.MiscReals);
        Emit(j, progress);
    }
    return users.error ? Unreadable(kUserFile, users.error) : 0;
}

} // namespace

int Dump(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[1] == "areas") return DumpAreas();
    if (args.size() == 2 && args[1] == "users") return DumpUsers();
    if (args.size() == 3 && args[1] == "dir") return DumpDirectory(args[2]);
    return Fail(2, "usage: qlmtool dump areas | dir AREA | users");
}

} // namespace tool
