// The user list: twenty users a page in three layouts, with the bar, paging, jump and toggles.
#pragma once

namespace ue::users {

// Main menu item 1. Saves the screen, runs until F10, puts the screen back.
void UserList();

} // namespace ue::users
