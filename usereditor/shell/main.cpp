#include "platform/process.h"
#include "usereditor/shell/main_menu.h"

int main() {
    platform::InstallSignalHandlers();
    ue::shell::RunUserEditor();
}
