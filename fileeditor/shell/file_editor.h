// The file editor's start-up and main loop.
#pragma once

namespace fe::shell {

// The program: start-up, then the main loop until fe::session::ExitFileEditor.
int RunFileEditor(int argc, char** argv);

// Draws the whole picker screen from the area list file: the list (reloaded), the screen frame
// with "[ File Areas ]", the pictures, the title and information lines, the list on top.
void DrawPickerScreen();

} // namespace fe::shell
