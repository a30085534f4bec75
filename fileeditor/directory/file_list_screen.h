// The file list screen of one area: nine entries a page, with size and date from disk, and the
// function keys that run the entry operations.
#pragma once

namespace fe::dir {

// Runs with the current area's directory open (fe::dir::OpenDirectory) and returns, after F10,
// with it open (reopened when it was rebuilt). Area name and path: fe::areas::CurrentArea().
void FileListScreen();

} // namespace fe::dir
