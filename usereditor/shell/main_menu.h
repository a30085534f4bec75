// Start-up of the user editor, its title screen, status line, main menu and main help.
#pragma once

namespace ue::shell {

// Start-up and the main menu loop; ends the program through the last menu item.
[[noreturn]] void RunUserEditor();

// The status line: the time now and the product line, centred on row 24.
void DrawStatusLine();
// The title screen of start-up: frame, pictures, cable, title lines and name boxes.
void DrawTitleScreen();
// The two pages of the main help (menu item 8); page 1 alone when firstPageOnly.
void MainHelp(bool firstPageOnly = false);

} // namespace ue::shell
