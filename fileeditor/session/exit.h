// The file editor's exit, for every screen that ends the program: the picker's F10 and the
// declined creation of the area list.
#pragma once

namespace fe::session {

// Closes the current directory file when one is open; true when one was. The main loop, which
// opens and closes the chosen area's directory file, hands its close to the exit at start-up
// (the directory code lies above this folder).
using CloseOpenDirectory = bool (*)();
void SetCloseOpenDirectory(CloseOpenDirectory close);

// Closes the current directory file and ends the program with exit code 0; with the farewell
// line "Thanks for using QLMFE!" when no directory file was open.
[[noreturn]] void ExitFileEditor();

} // namespace fe::session
