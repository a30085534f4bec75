// The file editor's start-up, main loop and exit.
#pragma once

#include "fileeditor/shell/exit.h"

namespace fe::shell {

// The program: start-up, then the main loop until ExitFileEditor.
int RunFileEditor(int argc, char** argv);

// Draws the whole picker screen from the area list file: the list (reloaded), the screen frame
// with "[ File Areas ]", the pictures, the title and information lines, the list on top.
void DrawPickerScreen();

// The file editor's colour set.
constexpr unsigned char kMainAttr = 14;     // yellow on black: box interiors, texts
constexpr unsigned char kBorderAttr = 33;   // blue on green: box borders, error texts
constexpr unsigned char kPromptAttr = 15;   // white on black: entry prompts and input
constexpr unsigned char kMenuBarAttr = 113; // blue on light grey: maintenance menu bar

} // namespace fe::shell
