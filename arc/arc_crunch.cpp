// Methods 5, 6 and 7, crunched: 12-bit LZW over a 4096-entry hashed string table.
//
// Format notes: codes are 12 bits, two in three bytes, high bits first (a, b, c give a * 16 +
// b >> 4 and (b & 15) * 256 + c). Code numbers are table slots: an entry (predecessor,
// character) lives where its hash puts it, or after a collision in the first free slot from
// the chain's end + 101 on. The table starts with (none, c) for every byte and takes 3840
// more entries. Methods 5 and 6 use the old hash, 7 the new one; 6 and 7 end in the
// run-length pass.
#include <cstddef>
#include <cstdint>

#include "arc/arc_decode_put.h"

namespace arc {

namespace {

constexpr int kEntries = DecodeTables::kCrunchEntries;
constexpr uint16_t kNoPred = 0xFFFF;
constexpr int kStack = int(sizeof(DecodeTables::crunchStack));
constexpr int kMask = kEntries - 1;

inline unsigned OldHash(unsigned p, unsigned c) {
    uint32_t k = ((p + c) & 0xFFFF) | 0x800;
    return ((k * k) >> 6) & kMask;
}

inline unsigned NewHash(unsigned p, unsigned c) { return (((p + c) & 0xFFFF) * 15073u) & kMask; }

struct Crunch {
    DecodeTables& t;
    bool newHash;
    int pending = -1; // low half byte of the last byte read, waiting for its code

    void Add(unsigned p, uint8_t c) {
        unsigned h = newHash ? NewHash(p, c) : OldHash(p, c);
        if (t.used[h]) {
            unsigned e = h;
            for (int guard = 0; t.next[e] != 0 && guard < kEntries; ++guard) e = t.next[e] & kMask;
            unsigned f = (e + 101) & kMask;
            for (int guard = 0; t.used[f] && guard < kEntries; ++guard) f = (f + 1) & kMask;
            if (t.used[f]) return; // cannot happen: fewer than 4096 entries are ever added
            t.next[e] = uint16_t(f);
            h = f;
        }
        t.used[h] = 1;
        t.next[h] = 0;
        t.pred[h] = uint16_t(p);
        t.follower[h] = c;
    }

    int ReadCode(Decoder& d) {
        if (pending < 0) {
            int a = NextCodedByte(d);
            if (a == kNone) return kNone;
            int b = NextCodedByte(d);
            if (b == kNone) return kNone;
            pending = b & 0x0F;
            return a << 4 | b >> 4;
        }
        int c = NextCodedByte(d);
        int h = pending;
        pending = -1;
        if (c == kNone) return kNone;
        return h << 8 | c;
    }
};

template <bool kRle> UnpackResult Run(Decoder& d, Crunch& z) {
    DecodeTables& t = z.t;
    int code = z.ReadCode(d);
    if (code == kNone) return UnpackResult::kOk;
    unsigned prev = unsigned(code);
    uint8_t last = t.follower[prev];
    Emit<kRle>(d, last);
    int free = kEntries - 256;
    for (;;) {
        code = z.ReadCode(d);
        if (code == kNone) return UnpackResult::kOk;
        // Stacked from the top down, the string lies in order and goes out as one span.
        uint8_t* const bottom = t.crunchStack;
        uint8_t* const top = t.crunchStack + kStack;
        uint8_t* sp = top;
        unsigned e = unsigned(code);
        if (!t.used[e]) {
            *--sp = last;
            e = prev;
        }
        while (t.pred[e] != kNoPred) {
            if (sp == bottom) return UnpackResult::kStackOverflow;
            *--sp = t.follower[e];
            e = t.pred[e] & kMask;
        }
        if (sp == bottom) return UnpackResult::kStackOverflow;
        last = t.follower[e];
        *--sp = last;
        if (free > 0) {
            z.Add(prev, last);
            --free;
        }
        prev = unsigned(code);
        EmitSpan<kRle>(d, sp, size_t(top - sp));
    }
}

} // namespace

UnpackResult Uncrunch(Decoder& d, bool newHash, bool rle) {
    DecodeTables& t = *d.tables;
    for (int i = 0; i < kEntries; ++i) {
        t.used[i] = 0;
        t.next[i] = 0;
        t.pred[i] = 0;
        t.follower[i] = 0;
    }
    Crunch z{t, newHash};
    for (unsigned c = 0; c < 256; ++c) z.Add(kNoPred, uint8_t(c));
    return rle ? Run<true>(d, z) : Run<false>(d, z);
}

} // namespace arc
