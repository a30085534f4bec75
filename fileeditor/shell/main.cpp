// qlmfe: the file-area editor of the Quillmere host.
#include <cstdio>
#include <string_view>

#include "fileeditor/shell/file_editor.h"
#include "platform/process.h"

namespace {

constexpr const char* kUsage =
    "Usage: qlmfe [AREA-PATH]\n"
    "\n"
    "Full-screen editor of the host's file areas (FILEAREA.QLM in the working directory), on a\n"
    "terminal of at least 80 x 25. F10 leaves each screen and, on the area list, the program.\n"
    "AREA-PATH opens an area at once: its full path (C:\\FILES\\UPLOADS), the path without its\n"
    "drive (\\FILES\\UPLOADS) or its last directory names (UPLOADS).\n"
    "Drives map to directories through QLM_DRIVES, e.g. QLM_DRIVES=\"C=/srv/dosc,D=/mnt/cd\".\n"
    "\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n";

} // namespace

int main(int argc, char** argv) {
    // Only these are options: anything else is an area path, matched as the area list does.
    if (argc > 1) {
        std::string_view first = argv[1];
        if (first == "-h" || first == "--help") return platform::PrintInfo("qlmfe", kUsage);
        if (first == "--version")
            return platform::PrintInfo("qlmfe", "qlmfe (Quillmere host tools) " QLM_VERSION "\n");
    }
    if (int problem = platform::EditorStartProblem("qlmfe")) return problem;
    platform::InstallSignalHandlers();
    return fe::shell::RunFileEditor(argc, argv);
}
