// qlmtool catalog, bulletins, dupes, slist: the editors' own report code, so the files are the
// same bytes the menus write.
#include <string>

#include "fileeditor/areas/catalog.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "qlmtool/progress.h"
#include "qlmtool/subcommands.h"
#include "screen/field_editor.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/sorted_list.h"

namespace tool {
namespace {

// The editors answer a missing file interactively (a creation prompt, a not-available screen
// with exit code 0); here it is an error.
bool Present(const char* name) {
    if (dos::Exists(name)) return true;
    Fail(1, std::string(name) + ": not found in the current directory");
    return false;
}

} // namespace

int Catalog(const std::vector<std::string>& args) {
    int level = 0;
    if (args.size() != 2 || !scr::ConvertNumber(args[1], level) || level < 0 || level > 255)
        return Fail(2, "usage: qlmtool catalog LEVEL (a number from 0 to 255)");
    if (!Present("FILEAREA.QLM")) return 1;
    static Progress* progress = nullptr;
    Progress shown("catalog");
    progress = &shown;
    fe::areas::BuildCatalog(
        level, [](int64_t area, int64_t areas) { progress->Show("area", area, areas); });
    return 0;
}

int Bulletins(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool bulletins");
    if (!Present("USERLIST.QLM")) return 1;
    ue::reports::TopPosters();
    ue::reports::TopUploaders();
    ue::reports::TopDownloaders();
    return 0;
}

int Dupes(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool dupes");
    if (!Present("USERLIST.QLM")) return 1;
    ue::reports::DuplicateReport();
    return 0;
}

int SortedList(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool slist");
    if (!Present("USERLIST.QLM")) return 1;
    uint16_t result = ue::reports::WriteSortedList();
    if (result != 0) return Fail(1, "slist: the sort failed with code " + std::to_string(result));
    return 0;
}

} // namespace tool
