// qlmue: the user editor of the Quillmere host.
#include <cstdio>
#include <string_view>

#include "platform/process.h"
#include "usereditor/shell/main_menu.h"

namespace {

constexpr const char* kUsage =
    "Usage: qlmue\n"
    "\n"
    "Full-screen editor of the host's user file (USERLIST.QLM in the working directory), on a\n"
    "terminal of at least 80 x 25. It takes no arguments. F10 leaves each screen; in the main\n"
    "menu it writes SLIST.QLM and ends the program.\n"
    "Drives map to directories through QLM_DRIVES, e.g. QLM_DRIVES=\"C=/srv/dosc,D=/mnt/cd\".\n"
    "\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n";

} // namespace

int main(int argc, char** argv) {
    // An option counts only as the sole argument: "qlmue --help x" falls through to the usage
    // error below, and so does a single unknown word.
    if (argc == 2) {
        std::string_view option = argv[1];
        if (option == "-h" || option == "--help") return platform::PrintInfo("qlmue", kUsage);
        if (option == "--version")
            return platform::PrintInfo("qlmue", "qlmue (Quillmere host tools) " QLM_VERSION "\n");
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: qlmue [--help | --version] (it takes no arguments)\n");
        return platform::kUsageError;
    }
    // A nonzero answer becomes the exit code. The check has to come before RunUserEditor, which
    // clears the terminal for its own screens.
    if (int problem = platform::EditorStartProblem("qlmue")) return problem;
    platform::InstallSignalHandlers();
    // Never returns: the program ends from inside the menu loop, so main has no exit code to give
    // after it.
    ue::shell::RunUserEditor();
}
