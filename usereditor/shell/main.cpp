// qlmue: the user editor of the Quillmere host.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/dos.h"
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

// The usage errors' exit code (EX_USAGE); no DOS error code and no runtime error takes it.
constexpr int kUsageError = 64;

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        std::string_view option = argv[1];
        if (option == "-h" || option == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--version") {
            std::fputs("qlmue (Quillmere host tools) " QLM_VERSION "\n", stdout);
            return 0;
        }
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: qlmue [--help | --version] (it takes no arguments)\n");
        return kUsageError;
    }
    // A drive table that cannot place the home ends the run before the screen starts, with a
    // code that no DOS error and no runtime error takes.
    if (const std::string& bad = dos::DriveTableError(); !bad.empty()) {
        std::fprintf(stderr, "qlmue: %s\n", bad.c_str());
        return kUsageError;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("qlmue: needs a terminal (standard input and output are not one)\n", stderr);
        return kUsageError;
    }
    platform::InstallSignalHandlers();
    ue::shell::RunUserEditor();
}
