#include "qlmtool/area_arg.h"

#include "fileeditor/areas/area_record.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "screen/field_editor.h"

namespace tool {

namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";

} // namespace

int ResolveArea(const std::string& area, AreaArgument& out) {
    out = AreaArgument{};
    int n = 0;
    if (!scr::ConvertNumber(area, n)) {
        out.path = area; // a DOS path of an area's directory
        return 0;
    }
    RecordFile list;
    if (int rc = LoadRecords(kAreaList, fe::areas::kAreaRecordSize, list))
        return Fail(1, std::string(kAreaList) + ": cannot be read (DOS error " +
                           std::to_string(rc) + ")");
    if (n < 1 || n > list.records)
        return Fail(2,
                    "no area " + area + " (the list holds " + std::to_string(list.records) + ")");
    out.path = fe::areas::DecodeAreaRecord(list.Record(n - 1)).AreaPath;
    out.number = n;
    return 0;
}

int AreaNumberOf(const std::string& path) {
    RecordFile list;
    if (LoadRecords(kAreaList, fe::areas::kAreaRecordSize, list) != 0) return 0;
    const std::string dir = path + "\\DIR.QLM";
    for (int64_t i = 0; i < list.records; ++i) {
        const std::string other = fe::areas::DecodeAreaRecord(list.Record(i)).AreaPath;
        if (dos::SameFile(dir, other + "\\DIR.QLM")) return static_cast<int>(i + 1);
    }
    return 0;
}

} // namespace tool
