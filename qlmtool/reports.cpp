// qlmtool catalog, bulletins, dupes, slist: the editors' own report code, so the files are the
// same bytes the menus write.
#include <string>

#include "fileeditor/areas/catalog.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"
#include "screen/field_editor.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/sorted_list.h"
#include "usereditor/reports/top_ten.h"

namespace tool {
namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";
constexpr const char* kUserFile = "USERLIST.QLM";

// The editors answer a missing file interactively (a creation prompt, a not-available screen
// with exit code 0); here every file that cannot be used is an error naming it and the reason.
bool Usable(const char* name, bool readWrite) {
    const std::string why = OpenProblem(name, readWrite);
    if (why.empty()) return true;
    Fail(1, std::string(name) + ": " + why);
    return false;
}

int UserFileUnreadable(int rc) {
    return Fail(1, std::string(kUserFile) + ": " + ReadProblem(kUserFile, rc));
}

} // namespace

int Catalog(const std::vector<std::string>& args) {
    int level = 0;
    if (args.size() != 2 || !scr::ConvertNumber(args[1], level) || level < 0 || level > 255)
        return Fail(2, "usage: qlmtool catalog LEVEL (a number from 0 to 255)");
    // The catalog opens the list as the file editor does, for reading and writing.
    if (!Usable(kAreaList, true)) return 1;
    fe::areas::BuildCatalog(level);
    return 0;
}

int Bulletins(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool bulletins");
    if (!Usable(kUserFile, false)) return 1;
    for (const auto* kind :
         {&ue::reports::Posters, &ue::reports::Uploaders, &ue::reports::Downloaders}) {
        if (int rc = ue::reports::WriteTopTen(*kind)) return UserFileUnreadable(rc);
    }
    return 0;
}

int Dupes(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool dupes");
    if (!Usable(kUserFile, false)) return 1;
    if (int rc = ue::reports::DuplicateReport()) return UserFileUnreadable(rc);
    return 0;
}

int SortedList(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool slist");
    if (!Usable(kUserFile, false)) return 1;
    uint16_t result = ue::reports::WriteSortedList();
    if (result == 9) // too many items
        return Fail(1, "SList.qlm: not written: USERLIST.QLM holds more than 32767 users, the most "
                       "the sort takes");
    if (result != 0)
        return Fail(1,
                    "SList.qlm: not written: the sort failed with code " + std::to_string(result));
    return 0;
}

} // namespace tool
