// Methods 8 and 9: dynamic LZW, codes of 9 bits growing to 12 (method 8, whose data starts with
// its maximum width, 12) or 13 (method 9), with the clear code 256. Method 8 ends in the
// run-length pass.
//
// Format notes: codes are read from a buffer of as many bytes as the current width, lowest
// bits first. The buffer is refilled after a clear, when its codes are used up, and when the
// next free code outgrows the width; so a width change or a clear skips the rest of the
// buffer. After a clear the next free code is 256, so the first code read after it defines
// nothing usable.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arc/arc_decode_put.h"

namespace arc {

namespace {

constexpr int kClear = 256;
// A string's first eight bytes are kept in a word, the first byte lowest, and stored as the word.
static_assert(std::endian::native == std::endian::little);
constexpr int kStack = DecodeTables::kLzwCodes;

// The code reader's state. The decoding loop keeps a copy in its own variables, so that the
// bytes it stores cannot make the compiler reload it.
struct CodeReader {
    int width = 9;
    int maxCode = 511;     // largest code of the current width
    int maxMaxCode = 4096; // highest code allowed
    int maxBits = 12;
    int nextFree = 257;
    bool clear = false;
    int offset = 0; // bit offset in buf
    int size = 0;   // bits of buf that hold whole codes
};

// Reads the next width bytes of the data into buf; how many (0: the data has ended).
[[gnu::noinline]] int FillCodeBuffer(Decoder& d, uint8_t* buf, int width) {
    if (CodedAtHand(d) >= 16) {
        // The usual case: one copy. The bytes past width belong to later codes (or to the
        // next member); no code of this buffer reaches them, since its size stops short.
        std::memcpy(buf, CodedBytes(d), 16);
        TakeCoded(d, uint32_t(width));
        return width;
    }
    int n = 0;
    while (n < width) {
        int b = NextCodedByte(d);
        if (b == kNone) break;
        buf[n++] = uint8_t(b);
    }
    for (int i = n; i < 16; ++i) buf[i] = 0;
    return n;
}

// The run-length pass over a decoded string.
inline void RleString(Decoder& d, const uint8_t* p, size_t n) {
    ByteWriter& w = *d.out;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (d.rleAfterMarker || c == kRleMarker) {
            RlePut(d, c);
            continue;
        }
        uint32_t count = w.count;
        w.buffer[count++] = c;
        w.count = count;
        d.rleLast = c;
        if (count == kBufferBytes) FlushOut(d);
    }
}

// The string of a code, stacked from the top down along the chain from the code to its first
// character, so that it lies in order (with the last character behind it for the code being
// defined). The start of the string, or null when it would not fit the stack.
inline uint8_t* StackString(DecodeTables& t, int code, bool kwk, uint8_t last, uint8_t& first) {
    uint8_t* const bottom = t.lzwStack;
    uint8_t* sp = t.lzwStack + kStack;
    if (kwk) *--sp = last;
    while (code >= 256) {
        if (sp == bottom) return nullptr;
        *--sp = t.suffix[code];
        code = t.prefix[code];
    }
    if (sp == bottom) return nullptr;
    first = uint8_t(code);
    *--sp = first;
    return sp;
}

template <bool kRle> UnpackResult Run(Decoder& d, CodeReader& in) {
    DecodeTables& t = *d.tables;
    for (int c = 0; c < 256; ++c) {
        t.prefix[c] = 0;
        t.suffix[c] = uint8_t(c);
        t.length[c] = 1;
        t.head[c] = uint64_t(c);
        t.marked[c] = c == kRleMarker;
    }
    for (int c = 256; c < DecodeTables::kLzwCodes; ++c) t.length[c] = 0; // not defined yet
    uint8_t* const suffix = t.suffix;
    uint16_t* const prefix = t.prefix;
    uint16_t* const length = t.length;
    uint64_t* const head = t.head;
    uint8_t* const marked = t.marked;
    int width = in.width, maxCode = in.maxCode, nextFree = in.nextFree, offset = in.offset,
        size = in.size;
    const int maxBits = in.maxBits, maxMaxCode = in.maxMaxCode;
    bool clear = in.clear;
    uint8_t buf[16] = {};
    auto read = [&]() __attribute__((always_inline))->int {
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
            const int n = FillCodeBuffer(d, buf, width);
            if (n == 0) return kNone;
            offset = 0;
            size = n * 8 - (width - 1);
        }
        const int byte = offset >> 3;
        const uint32_t bits =
            uint32_t(buf[byte]) | uint32_t(buf[byte + 1]) << 8 | uint32_t(buf[byte + 2]) << 16;
        const int code = int((bits >> (offset & 7)) & ((1u << width) - 1));
        offset += width;
        return code;
    };

    int code = read();
    if (code == kNone) return UnpackResult::kOk;
    if (code >= kClear) return UnpackResult::kBadCodes; // a stream starts with a character
    int prev = code;
    uint8_t last = uint8_t(code);
    Emit<kRle>(d, last);
    ByteWriter& w = *d.out;
    for (;;) {
        code = read();
        if (code == kNone) return UnpackResult::kOk;
        if (code == kClear) {
            for (int c = 0; c < 256; ++c) prefix[c] = 0;
            // Codes from 256 on are defined anew: what is known of their strings goes.
            std::memset(length + 256, 0, sizeof(uint16_t) * (DecodeTables::kLzwCodes - 256));
            clear = true;
            nextFree = 256;
            code = read();
            if (code == kNone) return UnpackResult::kOk;
        }
        const int incoming = code;
        // Past the next free code is no code of any stream: its string would come from what the
        // tables held before.
        if (code > nextFree) return UnpackResult::kBadCodes;
        const bool kwk = code >= nextFree; // the code being defined: the last string again
        if (kwk) code = prev;
        // A code with a known string goes straight into the output buffer: its first eight
        // bytes in one store, the rest along its chain. The others (and, with the run-length
        // pass, strings that hold a marker or follow one) go through the stack.
        const uint32_t n = length[code];
        const uint32_t total = n + (kwk ? 1 : 0);
        if (n != 0 && total <= uint32_t(kStack) &&
            !(kRle && (d.rleAfterMarker || marked[code] || (kwk && last == kRleMarker)))) {
            if (kBufferBytes - w.count < total + 8) FlushOut(d);
            uint8_t* const out = w.buffer + w.count;
            const uint64_t h = head[code];
            std::memcpy(out, &h, 8); // the bytes past the string are written over later
            if (n > 8) {
                uint8_t* p = out + n;
                int c = code;
                for (uint32_t k = n; k > 8; --k) {
                    *--p = suffix[c];
                    c = prefix[c];
                }
            }
            if (kwk) out[n] = last;
            last = uint8_t(h);
            if constexpr (kRle) d.rleLast = out[total - 1];
            w.count += total;
            if (w.count == kBufferBytes) FlushOut(d);
        } else {
            uint8_t first = 0;
            uint8_t* sp = StackString(t, code, kwk, last, first);
            if (sp == nullptr) return UnpackResult::kBadCodes;
            const size_t count = size_t(t.lzwStack + kStack - sp);
            if constexpr (kRle) {
                RleString(d, sp, count);
            } else {
                CrcPutSpan(d, sp, count);
            }
            last = first;
        }
        if (nextFree < maxMaxCode) {
            prefix[nextFree] = uint16_t(prev);
            suffix[nextFree] = last;
            // The string is known when the prefix's is and was defined before this code: then
            // no later definition can change it until the next clear.
            const uint32_t before = prev < nextFree ? length[prev] : 0;
            if (before != 0 && before < 0xFFFF) {
                length[nextFree] = uint16_t(before + 1);
                head[nextFree] =
                    before < 8 ? head[prev] | uint64_t(last) << (8 * before) : head[prev];
                marked[nextFree] = uint8_t(marked[prev] | (last == kRleMarker));
            } else {
                length[nextFree] = 0;
            }
            ++nextFree;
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

} // namespace arc
