// The byte getter and the two output paths every decoder shares.
#pragma once

#include "fileeditor/arc/arc_crc.h"
#include "fileeditor/arc/arc_decode.h"

namespace fe::arc {

constexpr int kNone = -1;
constexpr uint8_t kRleMarker = 0x90;

// The next byte of the member's data, or kNone at its end (or when the archive ended first).
inline int NextCodedByte(Decoder& d) {
    if (d.remaining == 0) return kNone;
    if (d.in->atEnd) {
        d.truncated = true;
        return kNone;
    }
    --d.remaining;
    return GetByte(*d.in);
}

inline void CrcPut(Decoder& d, uint8_t b) {
    d.crc = CrcUpdate(d.crc, b);
    PutByte(*d.out, b);
}

inline void RlePut(Decoder& d, uint8_t c) {
    if (!d.rleAfterMarker) {
        if (c == kRleMarker) {
            d.rleAfterMarker = true;
        } else {
            CrcPut(d, c);
            d.rleLast = c;
        }
        return;
    }
    d.rleAfterMarker = false;
    if (c == 0) {
        CrcPut(d, kRleMarker); // the last byte stays
        return;
    }
    for (int i = 1; i < c; ++i) CrcPut(d, d.rleLast);
}

template <bool kRle> inline void Emit(Decoder& d, uint8_t c) {
    if constexpr (kRle) {
        RlePut(d, c);
    } else {
        CrcPut(d, c);
    }
}

UnpackResult Unsqueeze(Decoder& d);
UnpackResult Uncrunch(Decoder& d, bool newHash, bool rle);
UnpackResult UnpackLzw(Decoder& d, int maxBits, bool rle);

} // namespace fe::arc
