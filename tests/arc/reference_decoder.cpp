/*
 * Decodes ARC archive members one byte and one bit at a time. List walks the headers, MemberAt
 * turns a header into a Member, and Decode picks the routine for its method and settles the
 * Result. The routines share a Run: coded bytes come in through Next, and output leaves through
 * Put, which also keeps the CRC and stops the member one byte past its bound. Between the two, Rle
 * expands runs for the methods that have them. DecodeArchive ties the steps together and must go
 * in archive order, because each member starts from the run-length byte the one before left.
 */
#include "tests/arc/reference_decoder.h"

#include <algorithm>

namespace arcref {

namespace {

constexpr int kNone = -1;
constexpr uint8_t kMarker = 0x90;
constexpr int kEndLeaf = -257;

// What one member's decoding shares: the coded bytes, the output and the run-length pass.
struct Run {
    // Only a reference is kept, so the Member, and the archive its view points into, must outlive
    // the Run.
    const Member& m;
    size_t at = 0;          // next byte of m.data
    uint32_t remaining = 0; // coded bytes of the member not read yet
    bool truncated = false;
    bool afterMarker = false;
    uint64_t bound = 0; // the output stops one byte past it
    bool stopped = false;
    Decoded d;

    explicit Run(const Member& member) : m(member) {
        remaining = m.size;
        // A member with no stated length has kNoLength, the largest value, so the cap alone
        // decides here.
        bound = std::min(m.length, m.cap);
        d.rleLast = m.rleLast;
    }

    // The member's next coded byte, or none at the end of its data or of the archive.
    int Next() {
        // The count is tested before the archive's end, so a member whose last byte is also the
        // archive's last is not marked truncated.
        if (remaining == 0) return kNone;
        if (at >= m.data.size()) {
            truncated = true;
            return kNone;
        }
        --remaining;
        return uint8_t(m.data[at++]);
    }
    // A byte read straight from the archive, not counted against the member: 0 past its end.
    int Raw() { return at < m.data.size() ? uint8_t(m.data[at++]) : 0; }
    // Low byte first, then read as signed: FF FE is 0xFEFF, which becomes -257, the end leaf.
    int Raw16() {
        const int low = Raw();
        const int high = Raw();
        return int16_t(uint16_t(low | high << 8));
    }

    void Put(uint8_t b) {
        // Callers may go on putting bytes after the stop. Ignoring them here keeps the output at
        // bound + 1 bytes, even in the middle of a run or a string.
        if (stopped) return;
        d.out += char(b);
        // Only the byte just added is folded in, so the running CRC covers exactly what is in
        // d.out.
        d.crc = Crc16(std::string_view(d.out).substr(d.out.size() - 1), d.crc);
        if (d.out.size() > bound) stopped = true;
    }
    // A count byte can come many calls after its marker, so afterMarker carries the state between
    // them. Marker and zero stand for a literal 0x90, which leaves rleLast as it was: a run
    // straight after it repeats the byte before the marker.
    void Rle(uint8_t c) {
        if (!afterMarker) {
            if (c == kMarker) {
                afterMarker = true;
            } else {
                Put(c);
                d.rleLast = c;
            }
            return;
        }
        afterMarker = false;
        if (c == 0) {
            Put(kMarker);
            return;
        }
        // The count includes the byte already put, so 41 90 05 gives one 'A' and then four more,
        // and a count of 1 adds nothing.
        for (int k = 1; k < c; ++k) Put(d.rleLast);
    }
    void Emit(bool rle, uint8_t c) {
        if (rle) {
            Rle(c);
        } else {
            Put(c);
        }
    }
};

Result Copy(Run& r, bool rle) {
    for (int c; !r.stopped && (c = r.Next()) != kNone;) r.Emit(rle, uint8_t(c));
    return Result::kOk;
}

Result Squeeze(Run& r) {
    const int count = r.Raw16();
    if (count < 0 || count > 256) return Result::kBadTree;
    std::vector<std::vector<int>> tree(257, std::vector<int>(2, 0));
    // With a node count of 0 nothing overwrites these two leaves, so the first bit read ends the
    // member with no output.
    tree[0][0] = tree[0][1] = kEndLeaf;
    for (int n = 0; n < count; ++n) {
        tree[n][0] = r.Raw16();
        tree[n][1] = r.Raw16();
    }
    // The node count and the tree are part of the member's size.
    const uint32_t treeBytes = 2 + 4 * uint32_t(count);
    // Raw16 does not touch remaining, so the tree's bytes are taken off here. A size smaller than
    // the tree leaves 0 rather than wrapping round.
    r.remaining = r.remaining > treeBytes ? r.remaining - treeBytes : 0;
    const int nodes = std::max(count, 1);
    int byte = 0, bitsLeft = 0;
    for (;;) {
        int node = 0;
        int child = 0;
        // Every step down uses up one bit, lowest bit of the byte first, so even nodes that point
        // back at each other stop when the data runs out.
        for (;;) {
            if (bitsLeft == 0) {
                byte = r.Next();
                if (byte == kNone) return Result::kOk;
                bitsLeft = 8;
            }
            const int bit = byte & 1;
            byte >>= 1;
            --bitsLeft;
            child = tree[node][bit];
            // Children are checked as they are reached, so a bad one in a part of the tree that no
            // code visits does no harm.
            if (child >= nodes) return Result::kBadTree;
            if (child < 0) break;
            node = child;
        }
        if (child == kEndLeaf) return Result::kOk;
        // A leaf below the end leaf decodes modulo 256.
        const int value = -(child + 1) % 256;
        r.Rle(uint8_t(value));
        if (r.stopped) return Result::kOk;
    }
}

// A code is the number of a slot in a hash table, so strings must be added in the same order and
// by the same collision rule as when the data was written. Each slot holds its string's last byte
// in follower and the slot of the rest in pred; kNoPred marks a single character.
Result Crunch(Run& r, bool newHash, bool rle) {
    constexpr unsigned kNoPred = 0xFFFF;
    std::vector<bool> used(4096, false);
    std::vector<unsigned> next(4096, 0), pred(4096, 0), follower(4096, 0);
    auto hash = [&](unsigned p, unsigned c) -> unsigned {
        const uint32_t k = (p + c) % 65536;
        if (newHash) return (k * 15073u) % 65536 % 4096;
        const uint32_t v = k | 0x800;
        // The square of a 16-bit value still fits 32 bits. For 'A' with no predecessor, k is
        // (65535 + 65) % 65536 = 64, v is 2112, and the slot is 4460544 / 64 % 4096 = 64.
        return (v * v) / 64 % 4096;
    };
    auto add = [&](unsigned p, unsigned c) {
        unsigned h = hash(p, c);
        if (used[h]) {
            // On a collision the chain is followed to its end, and the search for an unused slot
            // starts 101 further on. With the older hash 'A' finds slot 64 taken by character 2
            // and goes to 165. A link of 0 can mean the end because character 1 takes slot 0 under
            // both hashes, before any collision needs a slot.
            unsigned e = h;
            while (next[e] != 0) e = next[e];
            unsigned f = (e + 101) % 4096;
            while (used[f]) f = (f + 1) % 4096;
            next[e] = f;
            h = f;
        }
        used[h] = true;
        next[h] = 0;
        pred[h] = p;
        follower[h] = c;
    };
    for (unsigned c = 0; c < 256; ++c) add(kNoPred, c);
    int pending = -1; // the half byte kept from the last byte read
    // Three bytes hold two 12-bit codes, high bits first: 12 34 56 gives 0x123 and then 0x456. A
    // code cut off by the end of the data is dropped.
    auto code = [&]() -> int {
        if (pending < 0) {
            const int a = r.Next();
            if (a == kNone) return kNone;
            const int b = r.Next();
            if (b == kNone) return kNone;
            pending = b % 16;
            return a * 16 + b / 16;
        }
        const int c = r.Next();
        const int h = pending;
        pending = -1;
        if (c == kNone) return kNone;
        return h * 256 + c;
    };

    int n = code();
    if (n == kNone) return Result::kOk;
    unsigned prev = unsigned(n);
    unsigned last = follower[prev];
    r.Emit(rle, uint8_t(last));
    // Slots left after the 256 characters. At zero the table stays as it is, which also keeps add
    // from searching forever for an unused slot.
    int free = 4096 - 256;
    std::vector<unsigned> stack;
    while (!r.stopped) {
        n = code();
        if (n == kNone) return Result::kOk;
        stack.clear();
        unsigned e = unsigned(n);
        // An unused slot stands for the string about to be defined: the previous one followed by
        // its own first byte. That byte is pushed first because the stack empties in reverse.
        if (!used[e]) {
            stack.push_back(last);
            e = prev;
        }
        while (pred[e] != kNoPred) {
            if (stack.size() == 4096) return Result::kStackOverflow;
            stack.push_back(follower[e]);
            e = pred[e];
        }
        if (stack.size() == 4096) return Result::kStackOverflow;
        // The walk runs from the last byte back to the first, so this is the string's first byte,
        // the one that completes the new entry.
        last = follower[e];
        stack.push_back(last);
        if (free > 0) {
            // This must come before prev changes, since the new entry extends the previous string
            // and not the current one.
            add(prev, last);
            --free;
        }
        prev = unsigned(n);
        while (!stack.empty()) {
            r.Emit(rle, uint8_t(stack.back()));
            stack.pop_back();
        }
    }
    return Result::kOk;
}

Result Lzw(Run& r, int maxBits, bool rle) {
    if (maxBits == 12) {
        const int bits = r.Next();
        if (bits == kNone) return Result::kOk;
        if (bits != 12) {
            r.d.maxBits = bits;
            return Result::kBadMaxBits;
        }
    }
    // For the full width this is one more than the largest code. nextFree stops there and so never
    // passes largest, which keeps the width from growing beyond maxBits.
    const int highest = maxBits == 12 ? 4096 : 8192;
    std::vector<unsigned> prefix(8192, 0), suffix(8192, 0);
    for (unsigned c = 0; c < 256; ++c) suffix[c] = c;
    int width = 9, largest = 511, nextFree = 257;
    bool clear = false;
    std::vector<uint8_t> buffer; // width bytes, zeros where the data ended
    int offset = 0, bitSize = 0;
    auto read = [&]() -> int {
        // Codes come in groups of width bytes, eight codes to a group. A change of width or a
        // clear drops what is left of the group and starts a new one.
        if (clear || offset >= bitSize || nextFree > largest) {
            if (nextFree > largest) {
                ++width;
                largest = width == maxBits ? highest : (1 << width) - 1;
            }
            if (clear) {
                width = 9;
                largest = 511;
                clear = false;
            }
            buffer.assign(size_t(width), 0);
            int got = 0;
            for (int b; got < width && (b = r.Next()) != kNone;) buffer[size_t(got++)] = uint8_t(b);
            if (got == 0) return kNone;
            offset = 0;
            // The offsets below this have a whole code left: nine bytes at width 9 give 64, so
            // codes start at 0, 9 and so on to 63. After a short refill one code is still read,
            // its missing bits zero.
            bitSize = got * 8 - (width - 1);
        }
        int value = 0;
        for (int k = 0; k < width; ++k) {
            const int bit = offset + k;
            value |= (buffer[size_t(bit / 8)] >> (bit % 8) & 1) << k;
        }
        offset += width;
        return value;
    };

    int code = read();
    if (code == kNone) return Result::kOk;
    if (code >= 256) return Result::kBadCodes;
    int prev = code;
    unsigned last = unsigned(code);
    r.Emit(rle, uint8_t(last));
    std::vector<unsigned> stack;
    while (!r.stopped) {
        code = read();
        if (code == kNone) return Result::kOk;
        if (code == 256) {
            for (int c = 0; c < 256; ++c) prefix[size_t(c)] = 0;
            clear = true;
            // The code right after a clear also defines an entry. Starting at 256 lets that entry
            // take the clear code's own number, so usable strings begin at 257 again.
            nextFree = 256;
            code = read();
            if (code == kNone) return Result::kOk;
        }
        const int incoming = code;
        if (code > nextFree) return Result::kBadCodes;
        stack.clear();
        // The code being defined right now: after 'A', code 257 is "A" plus its own first byte,
        // "AA".
        if (code == nextFree) {
            stack.push_back(last);
            code = prev;
        }
        while (code >= 256) {
            if (stack.size() == 8192) return Result::kBadCodes;
            stack.push_back(suffix[size_t(code)]);
            code = int(prefix[size_t(code)]);
        }
        if (stack.size() == 8192) return Result::kBadCodes;
        last = unsigned(code);
        stack.push_back(last);
        while (!stack.empty()) {
            r.Emit(rle, uint8_t(stack.back()));
            stack.pop_back();
        }
        if (nextFree < highest) {
            prefix[size_t(nextFree)] = unsigned(prev);
            suffix[size_t(nextFree)] = last;
            ++nextFree;
        }
        // The code as read is kept, because the walk above has reduced code to a single character.
        prev = incoming;
    }
    return Result::kOk;
}

} // namespace

const char* ResultName(Result r) {
    switch (r) {
    case Result::kOk:
        return "ok";
    case Result::kBadTree:
        return "invalid decode tree";
    case Result::kStackOverflow:
        return "crunch stack overflow";
    case Result::kBadMaxBits:
        return "code width other than 12";
    case Result::kBadCodes:
        return "damaged LZW codes";
    case Result::kTruncated:
        return "archive ends inside the member";
    case Result::kLengthError:
        return "length error";
    case Result::kCapped:
        return "checked as far as the cap";
    case Result::kBadMethod:
        return "unknown method";
    }
    return "?";
}

const char* EndName(End e) {
    switch (e) {
    case End::kEnd:
        return "end";
    case End::kNotArchive:
        return "not an archive";
    case End::kLengthError:
        return "archive length error";
    case End::kUnknownMethod:
        return "unknown method";
    case End::kShortHeader:
        return "archive ends inside a header";
    case End::kTooMany:
        return "member count reached";
    }
    return "?";
}

// Passing an earlier result as crc continues the sum over the next piece, which is how Put adds
// one byte at a time. 0xA001 is the polynomial 0x8005 with its bits reversed, to suit the right
// shift.
uint16_t Crc16(std::string_view bytes, uint16_t crc) {
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

Decoded Decode(const Member& m) {
    Run r(m);
    Result result = Result::kBadMethod;
    switch (m.method) {
    case 1:
    case 2:
        result = Copy(r, false);
        break;
    case 3:
        result = Copy(r, true);
        break;
    case 4:
        result = Squeeze(r);
        break;
    case 5:
    case 6:
    case 7:
        result = Crunch(r, m.method == 7, m.method != 5);
        break;
    case 8:
    case 9:
        result = Lzw(r, m.method == 8 ? 12 : 13, m.method == 8);
        break;
    default:
        break;
    }
    // The order decides which result is reported. A stop comes first, and passing the stated
    // length outranks the cap when both are passed. Truncation comes before the short length it
    // usually causes, and an error from the method itself is kept.
    if (r.stopped) {
        result = r.d.out.size() > m.length ? Result::kLengthError : Result::kCapped;
    } else if (result == Result::kOk && r.truncated) {
        result = Result::kTruncated;
    } else if (result == Result::kOk && m.length != kNoLength && r.d.out.size() < m.length) {
        result = Result::kLengthError;
    }
    r.d.result = result;
    return r.d;
}

Listing List(std::string_view a, size_t maxMembers) {
    Listing l;
    uint64_t at = 0;
    auto ended = [&] { return at >= a.size(); };
    auto get = [&]() -> unsigned { return ended() ? 0 : uint8_t(a[at++]); };
    auto word = [&](uint64_t from) {
        return unsigned(uint8_t(a[from]) | uint8_t(a[from + 1]) << 8);
    };
    auto dword = [&](uint64_t from) { return uint32_t(word(from) | word(from + 2) << 16); };
    for (;;) {
        if (l.members.size() == maxMembers) {
            l.end = End::kTooMany;
            return l;
        }
        if (ended()) {
            l.end = End::kEnd;
            return l;
        }
        for (int skipped = 0;; ++skipped) {
            if (get() == 26) break;
            // Ten stray bytes are allowed, and the eleventh ends the walk.
            if (skipped == 10) {
                l.end = End::kNotArchive;
                return l;
            }
            if (ended()) {
                l.end = End::kLengthError;
                return l;
            }
        }
        if (ended()) {
            l.end = End::kShortHeader;
            return l;
        }
        const unsigned method = get();
        if (method == 0) {
            l.end = End::kEnd;
            return l;
        }
        if (method > 9) {
            bool zero = false;
            for (int k = 0; k < 12; ++k) {
                const unsigned c = get();
                zero = zero || c == 0;
                if (!zero) l.unknownName += char(c);
            }
            l.end = End::kUnknownMethod;
            return l;
        }
        // Name 13, size 4, date, time and CRC 2 each make 23 bytes; the length adds 4 more, which
        // method 1 does not have.
        const uint64_t bytes = method == 1 ? 23 : 27;
        if (a.size() - at < bytes) {
            l.end = End::kShortHeader;
            return l;
        }
        Header h;
        for (uint64_t k = 0; k < 13 && a[at + k] != 0; ++k) h.name += a[at + k];
        h.size = dword(at + 13);
        h.date = uint16_t(word(at + 17));
        h.time = uint16_t(word(at + 19));
        h.crc = uint16_t(word(at + 21));
        h.length = method == 1 ? h.size : dword(at + 23);
        h.method = method == 1 ? 2 : int(method);
        h.dataAt = at + bytes;
        l.members.push_back(h);
        // This may land past the archive's end, so a member with missing data is still listed and
        // the next round ends with kEnd. The 64-bit sum keeps a large size from wrapping.
        at = h.dataAt + h.size;
    }
}

Member MemberAt(std::string_view archive, const Header& h, uint8_t rleLast, uint64_t cap) {
    Member m;
    // The view runs to the archive's end and not to the member's, so Next can tell data that is
    // used up from data that is missing. substr throws if dataAt is past the end, which List never
    // produces.
    m.data = archive.substr(size_t(h.dataAt));
    m.method = h.method;
    m.size = h.size;
    m.length = h.length;
    m.rleLast = rleLast;
    m.cap = cap;
    return m;
}

std::vector<DecodedMember> DecodeArchive(std::string_view archive, uint64_t cap) {
    std::vector<DecodedMember> out;
    uint8_t rleLast = 0;
    // The loop binds to a data member of the returned Listing, which keeps the whole temporary
    // alive until the loop ends.
    for (const Header& h : List(archive).members) {
        DecodedMember d{h, Decode(MemberAt(archive, h, rleLast, cap))};
        // Passed on even when the member failed, and unchanged by methods that do not use the
        // run-length pass.
        rleLast = d.decoded.rleLast;
        out.push_back(d);
    }
    return out;
}

} // namespace arcref
