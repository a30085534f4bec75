// qlmtool arc: list, test and extract through the file editor's archive code.
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"

namespace tool {

int Arc(const std::vector<std::string>&) { return Fail(1, "arc: not built yet"); }

}  // namespace tool
