/*
 * Waits for one key on a cleared screen; OpenAreaList calls it before CreateAreaList, so ending
 * the program here leaves no new list file behind.
 */
#include "fileeditor/areas/area_list_prompt.h"

#include <cstdint>

#include "fileeditor/session/exit.h"
#include "screen/screen.h"

namespace fe::areas {

void AskToCreateAreaList() {
    scr::ClearWindow();
    scr::ConsoleWrite("\a");
    scr::ConsoleWrite("Quillmere | 'FILEAREA.QLM'  not available.\r\n");
    scr::NormalCursor();
    scr::ConsoleWrite("Create New FILEAREA.QLM ? [Y/N] ");
    uint8_t key = scr::ReadKeyByte();
    scr::HideCursor();
    if (key != 'Y' && key != 'y') fe::session::ExitFileEditor();
}

} // namespace fe::areas
