// The user list: twenty users a page in three layouts, with the bar, paging, jump and toggles.
#pragma once

namespace ue::users {

// Main menu item 1. Saves the screen, runs until F10, puts the screen back.
void UserList();

// The layout kept between visits (1-3); 1 at start-up.
int& ListLayout();

} // namespace ue::users
