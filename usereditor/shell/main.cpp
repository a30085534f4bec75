#include <cstdio>

#include "platform/dos.h"
#include "platform/process.h"
#include "usereditor/shell/main_menu.h"

int main() {
    // A drive table that cannot place the home ends the run before the screen starts, with a
    // code that no DOS error and no runtime error takes.
    if (const std::string& bad = dos::DriveTableError(); !bad.empty()) {
        std::fprintf(stderr, "qlmue: %s\n", bad.c_str());
        return 64;
    }
    platform::InstallSignalHandlers();
    ue::shell::RunUserEditor();
}
