// Start-up of the user editor, its title screen, status line and main menu (the main help is in
// usereditor/session/main_help.h).
#pragma once

namespace ue::shell {

// Start-up and the main menu loop; ends the program through the last menu item.
[[noreturn]] void RunUserEditor();

// The status line: the time now and the product line, centred on row 24.
void DrawStatusLine();
// The title screen of start-up: frame, pictures, cable, title lines and name boxes.
void DrawTitleScreen();

} // namespace ue::shell
