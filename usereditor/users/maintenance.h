// Delete one user and the global change menu.
#pragma once

namespace ue::users {

// Main menu item 3: marks one user deleted, by exact name or by number.
void DeleteUser();
// Main menu item 4: one field set in every record, or a booth, question or trivia cleared.
void GlobalChange();

} // namespace ue::users
