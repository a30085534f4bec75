// The area maintenance menu and its add, delete and modify dialogs.
#pragma once

#include <cstdint>

namespace fe::areas {

// The menu loop; returns with the rebuilt picker screen when "Exit - Quit" is chosen. After
// every action it rebuilds the picker screen with drawPickerScreen (the shell's, which lies above).
void AreaMenu(void (*drawPickerScreen)());
// The dialogs. Each opens the area list, writes at most one change and closes it.
void AddArea();
void DeleteArea();
void ModifyArea();
// Reads a level at the cursor: asks again on text that is not a whole number; above 255 gives
// 255, anything else its value modulo 256.
uint8_t ReadLevel();
// The level rule of ReadLevel on a converted number.
uint8_t LevelOf(int value);

} // namespace fe::areas
