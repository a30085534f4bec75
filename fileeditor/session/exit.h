// The file editor's exit, for the screens below the shell that end the program (declining a new
// area list).
#pragma once

namespace fe::shell {

// Closes the current directory file and ends the program with exit code 0; with the farewell
// line "Thanks for using QLMFE!" when no directory file was open.
[[noreturn]] void ExitFileEditor();

} // namespace fe::shell
