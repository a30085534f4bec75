// The file editor's answer to a missing area list: the creation prompt.
#pragma once

namespace fe::areas {

// Clears the screen, rings the bell and asks "Create New FILEAREA.QLM ? [Y/N] ". Returns when
// the operator answers Y or y; any other key ends the program (fe::session::ExitFileEditor).
// The cursor is hidden again before it returns.
void AskToCreateAreaList();

} // namespace fe::areas
