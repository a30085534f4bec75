// qlmtool catalog, bulletins, dupes, slist: the editors' own report code.
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"

namespace tool {

int Catalog(const std::vector<std::string>&) { return Fail(1, "catalog: not built yet"); }
int Bulletins(const std::vector<std::string>&) { return Fail(1, "bulletins: not built yet"); }
int Dupes(const std::vector<std::string>&) { return Fail(1, "dupes: not built yet"); }
int SortedList(const std::vector<std::string>&) { return Fail(1, "slist: not built yet"); }

}  // namespace tool
