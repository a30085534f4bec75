// The file editor's start-up, main loop and exit.
#pragma once

#include "fileeditor/shell/exit.h"
#include "screen/colours.h"

namespace fe::shell {

// The program: start-up, then the main loop until ExitFileEditor.
int RunFileEditor(int argc, char** argv);

// Draws the whole picker screen from the area list file: the list (reloaded), the screen frame
// with "[ File Areas ]", the pictures, the title and information lines, the list on top.
void DrawPickerScreen();

// The file editor's colour set.
constexpr unsigned char kMainAttr = scr::YellowOnBlack;      // box interiors, texts
constexpr unsigned char kBorderAttr = scr::BlueOnGreen;      // box borders, error texts
constexpr unsigned char kPromptAttr = scr::WhiteOnBlack;     // entry prompts and input
constexpr unsigned char kMenuBarAttr = scr::BlueOnLightGrey; // maintenance menu bar

} // namespace fe::shell
