// Methods 8 and 9, dynamic LZW: the decoder the method table names for each, by its widest
// code and whether the run-length pass follows.
#pragma once

#include "arc/arc_decode.h"

namespace arc {

UnpackResult UnpackLzw(Decoder& d, int maxBits, bool rle);

} // namespace arc
