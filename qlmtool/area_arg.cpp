#include "qlmtool/area_arg.h"

#include <cstdint>
#include <string>

#include "datafiles/area_list_file.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "records/area_record.h"
#include "records/text.h"

namespace tool {

namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";

} // namespace

int ResolveArea(const std::string& area, AreaArgument& out) {
    out = AreaArgument{};
    int n = 0;
    if (!rec::ConvertNumber(area, n)) {
        out.path = area; // a DOS path of an area's directory
        return 0;
    }
    RecordReader list;
    if (int rc = OpenRecords(list, kAreaList, rec::kAreaRecordSize))
        return Fail(1, std::string(kAreaList) + ": " + ReadProblem(kAreaList, rc));
    int64_t records = 0;
    const uint8_t* record = nullptr;
    while (records < n && (record = NextRecord(list))) ++records;
    if (list.error)
        return Fail(1, std::string(kAreaList) + ": " + ReadProblem(kAreaList, list.error));
    if (n < 1 || records < n)
        return Fail(2,
                    "no area " + area + " (the list holds " + std::to_string(list.records) + ")");
    out.path = rec::DecodeAreaRecord(record).AreaPath;
    out.number = n;
    return 0;
}

int AreaNumberOf(const std::string& path) {
    RecordReader list;
    if (OpenRecords(list, kAreaList, rec::kAreaRecordSize) != 0) return 0;
    const std::string dir = path + "\\DIR.QLM";
    // The number of areas is an 8-bit count: records past the 255th are no areas.
    for (int64_t i = 0; i < datafiles::kMaxAreaCount; ++i) {
        const uint8_t* record = NextRecord(list);
        if (!record) break;
        const std::string other = rec::DecodeAreaRecord(record).AreaPath;
        if (dos::SameFile(dir, other + "\\DIR.QLM")) return static_cast<int>(i + 1);
    }
    return 0;
}

} // namespace tool
