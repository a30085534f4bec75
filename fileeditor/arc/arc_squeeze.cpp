// Method 4, squeezed: Huffman codes over a stored tree, then the run-length pass.
//
// Format notes: a 16-bit node count (0..256), then count pairs of 16-bit children. A child
// >= 0 is a node; a negative child is a leaf: -257 is the end of data, otherwise the value is
// -(child + 1). Code bits are taken from each byte lowest bit first. The node count and the
// tree are read straight from the archive and do not count down the member's remaining bytes.
#include "fileeditor/arc/arc_decode_put.h"

namespace fe::arc {

namespace {
constexpr int kEndOfData = -257;
}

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
    int bits = 0; // bits left in the current byte
    int byte = 0;
    for (;;) {
        int node = 0;
        int child;
        do {
            if (bits == 0) {
                byte = NextCodedByte(d);
                if (byte == kNone) return UnpackResult::kOk;
                bits = 8;
            }
            child = t.tree[node][byte & 1];
            byte >>= 1;
            --bits;
            if (child >= nodes) return UnpackResult::kBadTree;
            node = child;
        } while (child >= 0);
        if (child == kEndOfData) return UnpackResult::kOk;
        if (child < kEndOfData) return UnpackResult::kBadTree;
        RlePut(d, uint8_t(-(child + 1)));
    }
}

} // namespace fe::arc
