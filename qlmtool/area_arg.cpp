/*
 * Turns an area number or path into a directory, and finds areas that are the same on disk. An
 * area's number is its 1-based position in FILEAREA.QLM, so a lookup reads the list from its
 * start. Comparisons go through dos::SameFile instead of comparing path text.
 */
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
    // Each record read adds one, so for n = 3 the loop ends after three reads with record on the
    // third. A shorter list leaves record null and records below n.
    int64_t records = 0;
    const uint8_t* record = nullptr;
    while (records < n && (record = NextRecord(list))) ++records;
    // Comes before the range test, or a list cut short by a read error would be reported as
    // lacking the area.
    if (list.error)
        return Fail(1, std::string(kAreaList) + ": " + ReadProblem(kAreaList, list.error));
    // The test for n < 1 is needed: with n = 0 the loop reads nothing, records < n is false, and
    // record is still null.
    if (n < 1 || records < n)
        return Fail(2,
                    "no area " + area + " (the list holds " + std::to_string(list.records) + ")");
    out.path = rec::DecodeAreaRecord(record).AreaPath;
    out.number = n;
    return 0;
}

int ListedAreas(std::vector<AreaArgument>& areas) {
    areas.clear();
    RecordReader list;
    if (int rc = OpenRecords(list, kAreaList, rec::kAreaRecordSize)) return rc;
    // The number of areas is an 8-bit count: records past the 255th are no areas.
    while (areas.size() < size_t(datafiles::kMaxAreaCount)) {
        const uint8_t* record = NextRecord(list);
        if (!record) break;
        const rec::AreaRecord a = rec::DecodeAreaRecord(record);
        // The size is taken before the element is added, so the first area gets number 1.
        areas.push_back({a.AreaPath, int(areas.size()) + 1, a.Description});
    }
    return list.error;
}

int AreaNumberOf(const std::string& path) {
    std::vector<AreaArgument> areas;
    (void)ListedAreas(areas); // the areas read before a read error still count
    const std::string dir = path + "\\DIR.QLM";
    for (const AreaArgument& a : areas)
        if (dos::SameFile(dir, a.path + "\\DIR.QLM")) return a.number;
    return 0;
}

// The result points at one of the caller's own areas and lasts only as long as that area does.
const AreaArgument* SharedWith(const std::vector<const AreaArgument*>& before,
                               const AreaArgument& area) {
    const std::string dirFile = area.path + "\\DIR.QLM";
    for (const AreaArgument* d : before)
        if (dos::SameFile(dirFile, d->path + "\\DIR.QLM") || dos::SameFile(area.path, d->path))
            return d;
    return nullptr;
}

} // namespace tool
