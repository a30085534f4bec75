// Methods 5, 6 and 7, crunched: the decoder the method table names for each, by its hash and
// whether the run-length pass follows.
#pragma once

#include "arc/arc_decode.h"

namespace arc {

UnpackResult Uncrunch(Decoder& d, bool newHash, bool rle);

} // namespace arc
