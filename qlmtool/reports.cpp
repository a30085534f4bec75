// qlmtool catalog, bulletins, dupes, slist: the report code the editors' menus call, so the files
// are the same bytes the menus write.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "datafiles/sorted_list_file.h"
#include "datafiles/user_file.h"
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "qlmtool/host_files.h"
#include "qlmtool/progress.h"
#include "qlmtool/subcommands.h"
#include "records/text.h"
#include "reports/duplicates.h"
#include "reports/sorted_list.h"
#include "reports/top_ten.h"

namespace tool {
namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";
constexpr const char* kUserFile = datafiles::kUserFileName;

// The editors answer a missing file interactively (a creation prompt, a not-available screen
// with exit code 0); here every file that cannot be used is an error naming it and the reason.
bool Usable(const char* name, bool readWrite) {
    const std::string why = OpenProblem(name, readWrite);
    if (why.empty()) return true;
    Fail(1, std::string(name) + ": " + why);
    return false;
}

// A file that could not be written in full: its name and the DOS code.
int NotWritten(std::string_view name, int code) {
    return Fail(1,
                std::string(name) + ": cannot be written (DOS error " + dos::CodeText(code) + ")");
}

int UserFileUnreadable(int rc) {
    return Fail(1, std::string(kUserFile) + ": " + ReadProblem(kUserFile, rc));
}

int ReportFailed(std::string_view name, const reports::ReportResult& r) {
    if (r.readError) return UserFileUnreadable(r.readError.code);
    return NotWritten(name, r.writeError.code);
}

} // namespace

int Catalog(const std::vector<std::string>& args) {
    int level = 0;
    if (args.size() != 2 || !rec::ConvertNumber(args[1], level) || level < 0 || level > 255)
        return Fail(2, "usage: qlmtool catalog LEVEL (a number from 0 to 255)");
    // The catalog opens the list as the file editor does, for reading and writing.
    if (!Usable(kAreaList, true)) return 1;
    static Progress* progress = nullptr;
    Progress shown("catalog");
    progress = &shown;
    if (int rc = catalog::BuildCatalog(
            level, [](int64_t area, int64_t areas) { progress->Show("area", area, areas); }))
        return NotWritten("Catalog.new", rc);
    return 0;
}

int Bulletins(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool bulletins");
    if (!Usable(kUserFile, false)) return 1;
    int code = 0;
    for (const reports::TopTenKind* kind :
         {&reports::Posters, &reports::Uploaders, &reports::Downloaders}) {
        const reports::ReportResult r = reports::WriteTopTen(*kind);
        if (r.readError) return UserFileUnreadable(r.readError.code);
        if (!r.ok()) code = NotWritten(kind->fileName, r.writeError.code);
    }
    return code;
}

int Dupes(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool dupes");
    if (!Usable(kUserFile, false)) return 1;
    if (const reports::ReportResult r = reports::MakeDuplicateReport(); !r.ok())
        return ReportFailed(reports::kDuplicateReportName, r);
    return 0;
}

int SortedList(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool slist");
    if (!Usable(kUserFile, false)) return 1;
    const reports::SortedListResult r = reports::MakeSortedList();
    if (r.readError) return UserFileUnreadable(r.readError.code);
    if (r.writeError) return NotWritten(datafiles::kSortedListName, r.writeError.code);
    if (r.inUse) return Fail(1, "SList.qlm: held by another process for 120 seconds; not written");
    if (r.sort == 9) // too many items
        return Fail(1, "SList.qlm: not written: USERLIST.QLM holds more than 32767 users, the most "
                       "the sort takes");
    if (r.sort != 0)
        return Fail(1,
                    "SList.qlm: not written: the sort failed with code " + std::to_string(r.sort));
    return 0;
}

} // namespace tool
