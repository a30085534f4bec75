// qlmfe: the file-area editor of the Quillmere host.
#include <cstdio>
#include <string_view>
#include <vector>

#include "fileeditor/shell/file_editor.h"
#include "platform/process.h"

namespace {

constexpr const char* kUsage =
    "Usage: qlmfe [AREA-PATH]\n"
    "\n"
    "Full-screen editor of the host's file areas (FILEAREA.QLM in the working directory), on a\n"
    "terminal of at least 80 x 25. F10 leaves each screen and, on the area list, the program.\n"
    "AREA-PATH opens an area at once: its full path (C:\\FILES\\UPLOADS), the path without its\n"
    "drive (\\FILES\\UPLOADS) or its last directory names (UPLOADS); after \"--\" it may begin\n"
    "with \"-\".\n"
    "Drives map to directories through QLM_DRIVES, e.g. QLM_DRIVES=\"C=/srv/dosc,D=/mnt/cd\".\n"
    "\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n";

constexpr const char* kUsageLine = "usage: qlmfe [--help | --version] [[--] AREA-PATH]\n";

} // namespace

// Sorts the arguments into options and operands. A usage error, help and version all return before
// EditorStartProblem is asked, so they work even where the editor could not start.
int main(int argc, char** argv) {
    // -h, --help and --version are the options; "--" ends them, so that an area path may begin
    // with "-". Anything else that begins with "-" is a mistyped option, not an area path.
    std::vector<char*> operands = {argv[0]};
    std::string_view option;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Only the first "--" is dropped: "-- -OLD" yields the operand "-OLD", and a second "--"
        // would itself be an operand.
        if (options && a == "--") {
            options = false;
        } else if (options && !a.empty() && a.front() == '-') {
            // A lone "-" is refused here too, while an empty argument counts as an operand.
            if (a != "-h" && a != "--help" && a != "--version") {
                std::fputs(kUsageLine, stderr);
                return platform::kUsageError;
            }
            // The first option wins, but the scan goes on: "--version --help" prints the version,
            // "--version -x" is still a usage error.
            if (option.empty()) option = a;
        } else {
            operands.push_back(argv[i]);
        }
    }
    if (option == "-h" || option == "--help") return platform::PrintInfo("qlmfe", kUsage);
    if (option == "--version")
        return platform::PrintInfo("qlmfe", "qlmfe (Quillmere host tools) " QLM_VERSION "\n");
    if (int problem = platform::EditorStartProblem("qlmfe")) return problem;
    platform::InstallSignalHandlers();
    // Keeps argv's closing null pointer, which the count leaves out: "qlmfe UPLOADS" gives three
    // elements and an argc of 2.
    operands.push_back(nullptr);
    return fe::shell::RunFileEditor(static_cast<int>(operands.size()) - 1, operands.data());
}
