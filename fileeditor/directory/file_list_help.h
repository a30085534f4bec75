// The two help pages of the file list screen (F1).
#pragma once

namespace fe::dir {

// Saves the screen, shows both pages (a key turns each), restores the screen.
void FileListHelp();

} // namespace fe::dir
