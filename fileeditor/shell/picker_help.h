// The two pages of the area picker's help screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/colours.h"

namespace fe::shell {

constexpr uint8_t kHelpAttr = scr::LightCyanOnBlack;

const std::vector<std::string>& HelpPageOne(); // rows 1-23
const std::vector<std::string>& HelpPageTwo(); // rows 1-15

} // namespace fe::shell
