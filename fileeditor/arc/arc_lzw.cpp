// Methods 8 and 9: dynamic LZW, codes of 9 bits growing to 12 (method 8, whose data starts with
// its maximum width, 12) or 13 (method 9), with the clear code 256. Method 8 ends in the
// run-length pass.
//
// Format notes: codes are read from a buffer of as many bytes as the current width, lowest
// bits first. The buffer is refilled after a clear, when its codes are used up, and when the
// next free code outgrows the width; so a width change or a clear skips the rest of the
// buffer. After a clear the next free code is 256, so the first code read after it defines
// nothing usable.
#include "fileeditor/arc/arc_decode_put.h"

namespace fe::arc {

namespace {

constexpr int kClear = 256;
constexpr int kStack = DecodeTables::kLzwCodes;

struct CodeReader {
    int width = 9;
    int maxCode = 511;     // largest code of the current width
    int maxMaxCode = 4096; // highest code allowed
    int maxBits = 12;
    int nextFree = 257;
    bool clear = false;
    int offset = 0; // bit offset in buf
    int size = 0;   // bits of buf that hold whole codes
    uint8_t buf[16] = {};

    int Read(Decoder& d) {
        if (clear || offset >= size || nextFree > maxCode) {
            if (nextFree > maxCode) {
                ++width;
                maxCode = width >= maxBits ? maxMaxCode : (1 << width) - 1;
            }
            if (clear) {
                width = 9;
                maxCode = 511;
                clear = false;
            }
            int n = 0;
            while (n < width) {
                int b = NextCodedByte(d);
                if (b == kNone) break;
                buf[n++] = uint8_t(b);
            }
            if (n == 0) return kNone;
            for (int i = n; i < int(sizeof buf); ++i) buf[i] = 0;
            offset = 0;
            size = n * 8 - (width - 1);
        }
        int byte = offset >> 3;
        uint32_t bits =
            uint32_t(buf[byte]) | uint32_t(buf[byte + 1]) << 8 | uint32_t(buf[byte + 2]) << 16;
        int code = int((bits >> (offset & 7)) & ((1u << width) - 1));
        offset += width;
        return code;
    }
};

template <bool kRle> UnpackResult Run(Decoder& d, CodeReader& in) {
    DecodeTables& t = *d.tables;
    for (int c = 0; c < 256; ++c) {
        t.prefix[c] = 0;
        t.suffix[c] = uint8_t(c);
    }
    int code = in.Read(d);
    if (code == kNone) return UnpackResult::kOk;
    if (code >= kClear) return UnpackResult::kBadCodes; // a stream starts with a character
    int prev = code;
    uint8_t last = uint8_t(code);
    Emit<kRle>(d, last);
    for (;;) {
        code = in.Read(d);
        if (code == kNone) return UnpackResult::kOk;
        if (code == kClear) {
            for (int c = 0; c < 256; ++c) t.prefix[c] = 0;
            in.clear = true;
            in.nextFree = 256;
            code = in.Read(d);
            if (code == kNone) return UnpackResult::kOk;
        }
        const int incoming = code;
        // Past the next free code is no code of any stream: its string would come from what the
        // tables held before.
        if (code > in.nextFree) return UnpackResult::kBadCodes;
        int sp = 0;
        if (code >= in.nextFree) {
            t.lzwStack[sp++] = last;
            code = prev;
        }
        while (code >= 256) {
            if (sp == kStack) return UnpackResult::kBadCodes;
            t.lzwStack[sp++] = t.suffix[code];
            code = t.prefix[code];
        }
        if (sp == kStack) return UnpackResult::kBadCodes;
        last = uint8_t(code);
        t.lzwStack[sp++] = last;
        while (sp > 0) Emit<kRle>(d, t.lzwStack[--sp]);
        if (in.nextFree < in.maxMaxCode) {
            t.prefix[in.nextFree] = uint16_t(prev);
            t.suffix[in.nextFree] = last;
            ++in.nextFree;
        }
        prev = incoming;
    }
}

} // namespace

UnpackResult UnpackLzw(Decoder& d, int maxBits, bool rle) {
    CodeReader in;
    in.maxBits = maxBits;
    in.maxMaxCode = 1 << maxBits;
    if (maxBits == 12) { // method 8 names its width first
        int bits = NextCodedByte(d);
        if (bits == kNone) return UnpackResult::kOk;
        if (bits != 12) {
            d.maxBits = bits;
            return UnpackResult::kBadMaxBits;
        }
    }
    return rle ? Run<true>(d, in) : Run<false>(d, in);
}

} // namespace fe::arc
