// Method 4, squeezed: Huffman codes over a stored tree, then the run-length pass.
//
// Format notes: a 16-bit node count (0..256), then count pairs of 16-bit children. A child
// >= 0 is a node; a negative child is a leaf: -257 is the end of data, otherwise the value is
// -(child + 1), written out as a byte (modulo 256: a leaf below -257 gives a byte too, as the
// peers read it). Code bits are taken from each byte lowest bit first. The node count and the
// tree are read straight from the archive and do not count down the member's remaining bytes.
//
// Decoding looks up the next kTableBits bits in a table made from the tree: a code that short
// gives its leaf at once, a longer one goes on bit by bit from the node those bits reach. Paths
// through a damaged child are left to the bit-by-bit walk, which stops on them exactly where
// the plain walk of the tree would.
#include <cstdint>
#include <memory>

#include "arc/arc_decode_put.h"

namespace arc {

namespace {

constexpr int kEndOfData = -257;
constexpr int kTableBits = 10;
constexpr uint32_t kTableSize = 1u << kTableBits;

enum Kind : uint8_t { kValue, kEnd, kGoOn, kWalk };

// The byte of a leaf other than the end: -(child + 1) taken modulo 256.
inline int16_t LeafByte(int child) { return int16_t(-(child + 1) & 0xFF); }

struct Entry {
    int16_t to = 0; // the value (kValue) or the node reached (kGoOn)
    uint8_t bits = 0;
    Kind kind = kWalk;
};

struct Table {
    Entry entry[kTableSize];
    const int16_t (*tree)[2];
    int nodes;

    void Fill(uint32_t code, int depth, Entry e) {
        for (uint32_t p = code; p < kTableSize; p += 1u << depth) entry[p] = e;
    }
    // Every path from node at depth bits deep, code holding the bits taken so far.
    void Build(int node, int depth, uint32_t code) {
        for (int bit = 0; bit < 2; ++bit) {
            const int child = tree[node][bit];
            const uint32_t c = code | uint32_t(bit) << depth;
            const int d = depth + 1;
            if (child >= nodes) {
                Fill(c, d, Entry{0, 0, kWalk});
            } else if (child == kEndOfData) {
                Fill(c, d, Entry{0, uint8_t(d), kEnd});
            } else if (child < 0) {
                Fill(c, d, Entry{LeafByte(child), uint8_t(d), kValue});
            } else if (d == kTableBits) {
                entry[c] = Entry{int16_t(child), uint8_t(d), kGoOn};
            } else {
                Build(child, d, c);
            }
        }
    }
};

// The code bits of the member, read ahead a byte at a time from the reader's buffer. Reading
// ahead never notes the end of the archive: only a bit that is needed and missing does, as the
// plain walk's NextCodedByte would.
struct Bits {
    uint64_t acc = 0;
    int count = 0;

    void Fill(Decoder& d) {
        uint32_t n = CodedAtHand(d);
        if (n == 0) return;
        const uint8_t* p = CodedBytes(d);
        uint32_t k = 0;
        while (count <= 56 && k < n) {
            acc |= uint64_t(p[k++]) << count;
            count += 8;
        }
        TakeCoded(d, k);
    }
    // One more byte for a bit that is needed; false at the end of the data.
    bool Need(Decoder& d) {
        Fill(d);
        if (count > 0) return true;
        NoteDataEnd(d);
        return false;
    }
};

} // namespace

UnpackResult Unsqueeze(Decoder& d) {
    DecodeTables& t = *d.tables;
    uint8_t two[2];
    ReadBytes(*d.in, two, 2);
    int count = int16_t(two[0] | two[1] << 8);
    if (count < 0 || count > 256) return UnpackResult::kBadTree;
    t.tree[0][0] = t.tree[0][1] = kEndOfData;
    for (int n = 0; n < count; ++n) {
        for (int k = 0; k < 2; ++k) {
            ReadBytes(*d.in, two, 2);
            t.tree[n][k] = int16_t(two[0] | two[1] << 8);
        }
    }
    uint32_t treeBytes = 2 + 4 * uint32_t(count);
    d.remaining = d.remaining > treeBytes ? d.remaining - treeBytes : 0;
    const int nodes = count > 0 ? count : 1;
    auto table = std::make_unique<Table>();
    table->tree = t.tree;
    table->nodes = nodes;
    table->Build(0, 0, 0);
    Bits in;
    // The plain walk from a node, a bit at a time: the value, or a result to end with.
    auto walk = [&](int node, int& value) -> int {
        for (;;) {
            if (in.count == 0 && !in.Need(d)) return 0; // the data has ended
            const int child = t.tree[node][in.acc & 1];
            in.acc >>= 1;
            --in.count;
            if (child >= nodes) return -1;
            if (child >= 0) {
                node = child;
                continue;
            }
            if (child == kEndOfData) return 0;
            value = LeafByte(child);
            return 1;
        }
    };
    for (;;) {
        if (in.count < kTableBits) in.Fill(d);
        int value = 0;
        int got;
        if (in.count >= kTableBits) {
            const Entry e = table->entry[in.acc & (kTableSize - 1)];
            if (e.kind == kValue) {
                in.acc >>= e.bits;
                in.count -= e.bits;
                RlePut(d, uint8_t(e.to));
                continue;
            }
            if (e.kind == kEnd) return UnpackResult::kOk;
            if (e.kind == kGoOn) {
                in.acc >>= e.bits;
                in.count -= e.bits;
                got = walk(e.to, value);
            } else {
                got = walk(0, value);
            }
        } else {
            got = walk(0, value); // the last few bits of the data
        }
        if (got == 0) return UnpackResult::kOk;
        if (got < 0) return UnpackResult::kBadTree;
        RlePut(d, uint8_t(value));
    }
}

} // namespace arc
