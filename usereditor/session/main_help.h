// The main help of the user editor (main menu item 8), which the user list shows too (F1).
#pragma once

namespace ue::session {

// The two pages of the main help; page 1 alone when firstPageOnly.
void MainHelp(bool firstPageOnly = false);

} // namespace ue::session
