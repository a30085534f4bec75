// qlmfe: the file-area editor of the Quillmere host.
#include <cstdio>
#include <string_view>

#include "fileeditor/shell/file_editor.h"
#include "platform/dos.h"
#include "platform/process.h"

namespace {

constexpr const char* kUsage =
    "Usage: qlmfe [AREA-PATH]\n"
    "\n"
    "Full-screen editor of the host's file areas (FILEAREA.QLM in the working directory).\n"
    "AREA-PATH opens an area at once: its full path (C:\\FILES\\UPLOADS), the path without its\n"
    "drive (\\FILES\\UPLOADS) or its last directory names (UPLOADS).\n"
    "Drives map to directories through QLM_DRIVES, e.g. QLM_DRIVES=\"C=/srv/bbs,D=/mnt/cd\".\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n";

} // namespace

int main(int argc, char** argv) {
    // An area path never starts with "--".
    if (argc > 1 && std::string_view(argv[1]).starts_with("--")) {
        std::string_view option = argv[1];
        if (option == "--version") {
            std::printf("qlmfe (Quillmere File Editor) V1.0\n");
            return 0;
        }
        if (option == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        std::fprintf(stderr, "qlmfe: unknown option %s\n%s", argv[1], kUsage);
        return 2;
    }
    // A drive table that cannot place the home ends the run before the screen starts, with a
    // code that no DOS error and no runtime error takes.
    if (const std::string& bad = dos::DriveTableError(); !bad.empty()) {
        std::fprintf(stderr, "qlmfe: %s\n", bad.c_str());
        return 64;
    }
    platform::InstallSignalHandlers();
    return fe::shell::RunFileEditor(argc, argv);
}
