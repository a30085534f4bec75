// The file editor's colour set, fixed at start-up and used by its screens.
#pragma once

#include <cstdint>

#include "screen/colours.h"

namespace fe::session {

struct ColourSet {
    uint8_t main;    // box interiors and their texts, information lines, menu items
    uint8_t border;  // box borders, error window texts, emphasised prompts
    uint8_t prompt;  // entry prompts and typed input in the dialogs
    uint8_t menuBar; // highlight bar of the area maintenance menu
};

inline constexpr ColourSet kColours{scr::YellowOnBlack, scr::BlueOnGreen, scr::WhiteOnBlack,
                                    scr::BlueOnLightGrey};

} // namespace fe::session
