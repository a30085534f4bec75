// Method 4, squeezed: the decoder the method table names.
#pragma once

#include "arc/arc_decode.h"

namespace arc {

UnpackResult Unsqueeze(Decoder& d);

} // namespace arc
