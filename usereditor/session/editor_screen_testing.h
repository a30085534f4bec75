// EditorAttr on a display of either kind. No display here is paced, so only the tests ask for
// a paced one.
#pragma once

#include <cstdint>

namespace ue::session {

uint8_t EditorAttrFor(int fg, int bg, bool paced);

} // namespace ue::session
