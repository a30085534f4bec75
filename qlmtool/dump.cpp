// qlmtool dump: the host's records as JSON lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "qlmtool/area_arg.h"
#include "qlmtool/host_files.h"
#include "qlmtool/json_line.h"
#include "qlmtool/progress.h"
#include "qlmtool/subcommands.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "records/user_record.h"

namespace tool {
namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";
constexpr const char* kUserFile = "USERLIST.QLM";
const bool stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;

// A field's value as the dump shows it: texts, dates and times in their JSON forms, integers and
// reals as numbers (an array as an array of them), reserved bytes in hexadecimal.
Json FieldJson(const uint8_t* record, const rec::Field& f) {
    switch (f.kind()) {
    case rec::Kind::kLenString:
        return TextJson(rec::TextIn(record, f));
    case rec::Kind::kDateNumber:
        return DateJson(rec::GetReal(record, f));
    case rec::Kind::kTimeNumber:
        return TimeJson(rec::GetReal(record, f));
    case rec::Kind::kBytes:
    case rec::Kind::kReserved:
        return HexJson(record + f.offset, size_t(f.size));
    case rec::Kind::kReal6:
    case rec::Kind::kInteger:
    case rec::Kind::kPackedDate:
    case rec::Kind::kPackedTime:
        break;
    }
    auto number = [&](int i) {
        return f.kind() == rec::Kind::kReal6 ? RealJson(rec::GetReal(record, f, i))
                                             : Json(rec::GetInteger(record, f, i));
    };
    if (f.count() == 1) return number(0);
    Json a = Json::array();
    for (int i = 0; i < f.count(); ++i) a.push_back(number(i));
    return a;
}

// The record's line: its number under numberName, then every field of its table in the
// record's order but the one left out.
template <size_t N>
Json RecordJson(const char* numberName, int64_t number, const uint8_t* record,
                const rec::Layout<N>& layout, std::string_view leftOut = {}) {
    Json j;
    j[numberName] = number;
    for (const rec::Field& f : layout)
        if (f.name != leftOut) j[std::string(f.name)] = FieldJson(record, f);
    return j;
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
        Emit(RecordJson("Number", i + 1, record, rec::kAreaLayout), progress);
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
        Emit(RecordJson("Number", i + 1, record, rec::kFileLayout), progress);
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
        // The password is a secret: it is never printed.
        Emit(RecordJson("RecordNumber", i + 1, record, rec::kUserLayout, "Password"), progress);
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
