// The individual user editor: lookup by number, "+" fragment or name, every field, the four
// array windows, and F10 that always writes.
#pragma once

namespace ue::users {

// Main menu item 2: asks for the user, then edits; the screen is put back on return.
void EditFromMenu();
// From the list with the user under the bar (brought into 1..count); the list restores the screen.
void EditFromList(int recordNumber);

} // namespace ue::users
