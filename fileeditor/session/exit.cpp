/*
 * Ends the program through a close callback registered beforehand, whose answer selects a plain
 * exit or one with a farewell line.
 */
#include "fileeditor/session/exit.h"

#include "platform/process.h"
#include "screen/screen.h"

namespace fe::session {

namespace {

struct Exit {
    CloseOpenDirectory closeDirectory = nullptr; // none before start-up: nothing is open then
};
Exit exitSteps;

void ClearScreen() {
    scr::SetWindow(1, 1, 80, 25);
    scr::ClearWindow();
}

} // namespace

void SetCloseOpenDirectory(CloseOpenDirectory close) { exitSteps.closeDirectory = close; }

void ExitFileEditor() {
    // The callback closes and reports in one call; with none registered, the exit proceeds as if
    // no directory were open.
    if (exitSteps.closeDirectory && exitSteps.closeDirectory()) {
        scr::NormalCursor();
        ClearScreen();
        platform::EndProgram(0);
    }
    ClearScreen();
    scr::NormalCursor();
    platform::EndProgram(0, "\nThanks for using QLMFE!\n");
}

} // namespace fe::session
