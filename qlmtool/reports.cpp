// qlmtool catalog, bulletins, dupes, slist: the editors' own report code, so the files are the
// same bytes the menus write.
#include <string>
#include <string_view>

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

// The editors answer a missing file interactively (a creation prompt, a not-available screen
// with exit code 0); here it is an error.
bool Present(const char* name) {
    if (dos::Exists(name)) return true;
    Fail(1, std::string(name) + ": not found in the current directory");
    return false;
}

// A file that could not be written in full: its name and the DOS code.
int NotWritten(std::string_view name, int code) {
    return Fail(1,
                std::string(name) + ": cannot be written (DOS error " + std::to_string(code) + ")");
}

} // namespace

int Catalog(const std::vector<std::string>& args) {
    int level = 0;
    if (args.size() != 2 || !scr::ConvertNumber(args[1], level) || level < 0 || level > 255)
        return Fail(2, "usage: qlmtool catalog LEVEL (a number from 0 to 255)");
    if (!Present("FILEAREA.QLM")) return 1;
    if (int rc = fe::areas::BuildCatalog(level)) return NotWritten("Catalog.new", rc);
    return 0;
}

int Bulletins(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool bulletins");
    if (!Present("USERLIST.QLM")) return 1;
    int code = 0;
    for (const ue::reports::TopTenKind* kind :
         {&ue::reports::Posters, &ue::reports::Uploaders, &ue::reports::Downloaders}) {
        if (int rc = ue::reports::WriteTopTen(*kind)) code = NotWritten(kind->fileName, rc);
    }
    return code;
}

int Dupes(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool dupes");
    if (!Present("USERLIST.QLM")) return 1;
    if (int rc = ue::reports::WriteDuplicateReport()) return NotWritten("DUPES.TXT", rc);
    return 0;
}

int SortedList(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(2, "usage: qlmtool slist");
    if (!Present("USERLIST.QLM")) return 1;
    const ue::reports::SortedListResult r = ue::reports::WriteSortedList();
    if (r.writeError != 0) return NotWritten("SList.qlm", r.writeError);
    if (r.inUse) return Fail(1, "SList.qlm: held by another process for 120 seconds; not written");
    if (r.sort != 0) return Fail(1, "slist: the sort failed with code " + std::to_string(r.sort));
    return 0;
}

} // namespace tool
