// Methods 5, 6 and 7, crunched: 12-bit LZW over a 4096-entry hashed string table.
//
// Format notes: codes are 12 bits, two in three bytes, high bits first (a, b, c give a * 16 +
// b >> 4 and (b & 15) * 256 + c). Code numbers are table slots: an entry (predecessor,
// character) lives where its hash puts it, or after a collision in the first free slot from
// the chain's end + 101 on. The table starts with (none, c) for every byte and takes 3840
// more entries. Methods 5 and 6 use the old hash, 7 the new one; 6 and 7 end in the
// run-length pass.
#include "arc/arc_crunch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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

// Each entry's string, kept whole while it cannot change: an entry never changes once used
// (the table is never cleared), so the string of an entry added on a used predecessor whose
// string is kept is the predecessor's string and the follower. The others (a predecessor not
// yet used, which damaged data can name, or an arena that is full) are walked along the table.
struct Strings {
    static constexpr uint32_t kArena = 256 * 1024;
    static constexpr uint32_t kSlack = 16; // a short string is copied as 16 bytes
    uint16_t length[kEntries];             // 0: not kept
    uint32_t at[kEntries];                 // its first byte in arena
    uint8_t marked[kEntries];              // it holds a run-length marker
    uint32_t used = 0;
    uint8_t arena[kArena + kSlack];

    // With the run-length pass, what a string that holds a marker expands to when it starts in
    // normal mode, as far as that does not depend on the bytes before it (a run before the
    // string's first plain byte repeats an earlier byte): the bytes, the mode it ends in and
    // the last byte it leaves. Made from the predecessor's at each entry's definition.
    static constexpr uint32_t kExpandedArena = 1024 * 1024;
    enum : uint8_t { kExpands = 1, kEndsAfterMarker = 2, kSetsLast = 4 };
    uint32_t expandedAt[kEntries];
    uint32_t expandedLength[kEntries];
    uint8_t expansion[kEntries]; // kExpands and the others
    uint8_t lastLeft[kEntries];  // with kSetsLast
    uint32_t expandedUsed = 0;
    uint8_t expanded[kExpandedArena + kSlack];
};

struct Crunch {
    DecodeTables& t;
    Strings& s;
    bool newHash;
    bool rle;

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
        if (p == kNoPred ||
            (t.used[p] && s.length[p] != 0 && s.used + s.length[p] + 1 <= Strings::kArena)) {
            Keep(h, p, c);
        } else {
            s.length[h] = 0;
        }
        t.used[h] = 1;
        t.next[h] = 0;
        t.pred[h] = uint16_t(p);
        t.follower[h] = c;
    }

    // The string of h: the string of p (none: the empty string) and c.
    void Keep(unsigned h, unsigned p, uint8_t c) {
        const uint32_t n = p == kNoPred ? 0 : s.length[p];
        const uint8_t marked = p == kNoPred ? 0 : s.marked[p];
        uint8_t* to = s.arena + s.used;
        if (n != 0) std::memcpy(to, s.arena + s.at[p], n);
        to[n] = c;
        s.length[h] = uint16_t(n + 1);
        s.at[h] = s.used;
        s.marked[h] = uint8_t(marked | (c == kRleMarker));
        s.used += n + 1;
        if (rle && s.marked[h]) Expand(h, p, c);
    }

    // The expansion of h, the string of p (none: the empty string) and c.
    void Expand(unsigned h, unsigned p, uint8_t c) {
        s.expansion[h] = 0;
        const uint8_t* from = nullptr;
        uint32_t n = 0;
        bool after = false, setsLast = false;
        uint8_t last = 0;
        if (p == kNoPred) {
        } else if (!s.marked[p]) { // it expands to itself
            from = s.arena + s.at[p];
            n = s.length[p];
            setsLast = true;
            last = from[n - 1];
        } else if (s.expansion[p] & Strings::kExpands) {
            from = s.expanded + s.expandedAt[p];
            n = s.expandedLength[p];
            after = s.expansion[p] & Strings::kEndsAfterMarker;
            setsLast = s.expansion[p] & Strings::kSetsLast;
            last = s.lastLeft[p];
        } else {
            return;
        }
        if (s.expandedUsed + n + 255 > Strings::kExpandedArena) return;
        uint8_t* const to = s.expanded + s.expandedUsed;
        if (n != 0) std::memcpy(to, from, n);
        if (after && c == 0) {
            to[n++] = kRleMarker; // the last byte stays
            after = false;
        } else if (after) {
            if (!setsLast) return; // the run repeats a byte from before the string
            std::memset(to + n, last, size_t(c) - 1);
            n += uint32_t(c) - 1;
            after = false;
        } else if (c == kRleMarker) {
            after = true;
        } else {
            to[n++] = c;
            last = c;
            setsLast = true;
        }
        s.expandedAt[h] = s.expandedUsed;
        s.expandedLength[h] = n;
        s.lastLeft[h] = last;
        s.expansion[h] = uint8_t(Strings::kExpands | (after ? Strings::kEndsAfterMarker : 0) |
                                 (setsLast ? Strings::kSetsLast : 0));
        s.expandedUsed += n;
    }
};

// A string into the output: a short one as one 16-byte copy into the buffer, which has the
// room.
inline void PutString(Decoder& d, const uint8_t* p, uint32_t n) {
    ByteWriter& w = *d.out;
    if (n <= Strings::kSlack && kBufferBytes - w.count >= Strings::kSlack) {
        std::memcpy(w.buffer + w.count, p, Strings::kSlack);
        w.count += n;
        if (w.count == kBufferBytes) FlushOut(d);
    } else {
        CrcPutSpan(d, p, n);
    }
}

// A kept string into the output. With the run-length pass, a string without a marker goes out
// as it is when it follows none, one with a marker as its expansion when it has one.
template <bool kRle> inline void PutKept(Decoder& d, const Strings& s, unsigned e) {
    const uint8_t* const p = s.arena + s.at[e];
    const uint32_t n = s.length[e];
    if constexpr (kRle) {
        if (d.rleAfterMarker) {
            RlePutSpan(d, p, n);
        } else if (!s.marked[e]) {
            PutString(d, p, n);
            d.rleLast = p[n - 1];
        } else if (const uint8_t x = s.expansion[e]; x & Strings::kExpands) {
            PutString(d, s.expanded + s.expandedAt[e], s.expandedLength[e]);
            d.rleAfterMarker = x & Strings::kEndsAfterMarker;
            if (x & Strings::kSetsLast) d.rleLast = s.lastLeft[e];
        } else {
            RlePutSpan(d, p, n);
        }
    } else {
        PutString(d, p, n);
    }
}

// The code reader. It reads from a window of the reader's buffer, so that a code costs a few
// steps instead of the reader's checks for every byte; what it took goes back to the reader
// when the window is used up and when the member ends. A stopped reader ends the window at
// once.
struct Codes {
    Decoder& d;
    int pending = -1;             // low half byte of the last byte read, waiting for its code
    const uint8_t* at = nullptr;  // the window
    uint32_t left = 0, taken = 0; // bytes of it not read, read

    void Commit() {
        if (taken != 0) TakeCoded(d, taken);
        taken = 0;
        left = 0;
    }
    [[gnu::always_inline]] int Read() {
        if (left >= 2 && !d.in->atEnd) {
            if (pending < 0) {
                const int a = at[0], b = at[1];
                at += 2;
                left -= 2;
                taken += 2;
                pending = b & 0x0F;
                return a << 4 | b >> 4;
            }
            const int c = *at++;
            --left;
            ++taken;
            const int h = pending;
            pending = -1;
            return h << 8 | c;
        }
        return ReadSlowly();
    }
    [[gnu::noinline]] int ReadSlowly() {
        Commit();
        if (CodedAtHand(d) >= 2) {
            at = CodedBytes(d);
            left = CodedAtHand(d);
            return Read();
        }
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

template <bool kRle> UnpackResult Decode(Decoder& d, Crunch& z, Codes& in) {
    DecodeTables& t = z.t;
    Strings& s = z.s;
    int code = in.Read();
    if (code == kNone) return UnpackResult::kOk;
    unsigned prev = unsigned(code);
    uint8_t last = t.follower[prev];
    Emit<kRle>(d, last);
    int free = kEntries - 256;
    for (;;) {
        code = in.Read();
        if (code == kNone) return UnpackResult::kOk;
        const bool defined = t.used[code];
        // Not defined yet: the previous string and the last character.
        const unsigned from = defined ? unsigned(code) : prev;
        const uint32_t n = s.length[from]; // kept only for used entries
        if (n != 0) {
            if (n + (defined ? 0 : 1) > uint32_t(kStack)) return UnpackResult::kStackOverflow;
            const uint8_t* p = s.arena + s.at[from];
            const uint8_t before = last;
            PutKept<kRle>(d, s, from);
            if (!defined) Emit<kRle>(d, before);
            last = p[0];
        } else {
            // Stacked from the top down, the string lies in order and goes out as one span.
            uint8_t* const bottom = t.crunchStack;
            uint8_t* const top = t.crunchStack + kStack;
            uint8_t* sp = top;
            unsigned e = unsigned(code);
            if (!defined) {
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
            EmitSpan<kRle>(d, sp, size_t(top - sp));
        }
        if (free > 0) {
            z.Add(prev, last);
            --free;
        }
        prev = unsigned(code);
    }
}

template <bool kRle> UnpackResult Run(Decoder& d, Crunch& z) {
    Codes in{d};
    const UnpackResult r = Decode<kRle>(d, z, in);
    in.Commit();
    return r;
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
    // Not zeroed: only the lengths are read before they are written.
    std::unique_ptr<Strings> strings(new Strings);
    for (int i = 0; i < kEntries; ++i) strings->length[i] = 0;
    Crunch z{t, *strings, newHash, rle};
    for (unsigned c = 0; c < 256; ++c) z.Add(kNoPred, uint8_t(c));
    return rle ? Run<true>(d, z) : Run<false>(d, z);
}

} // namespace arc
