/*
 * Runs one member through the decoder its method selects: per-member state is reset, the decoder
 * pulls from d.in and puts to d.out, and its result is then weighed against the end of the input
 * and the stated length.
 */
#include "arc/arc_decode.h"

#include <cstdint>
#include <memory>

#include "arc/arc_decode_put.h"
#include "arc/arc_methods.h"

namespace arc {

void AllocateTables(Decoder& d) {
    if (!d.tables) d.tables = std::make_unique<DecodeTables>();
}

void ReleaseTables(Decoder& d) { d.tables.reset(); }

UnpackResult UnpackData(Decoder& d, int method, uint32_t size, uint64_t length) {
    d.remaining = size;
    d.truncated = false;
    d.crc = 0;
    // Bytes already waiting in the writer are not this member's and stay out of its CRC.
    d.crcFrom = d.out->count;
    d.produced = 0;
    d.length = length;
    d.pastLength = false;
    d.rleAfterMarker = false;
    d.maxBits = 0;
    const Method* m = FindMethod(method);
    if (m == nullptr || m->decode == nullptr) return UnpackResult::kBadMethod;
    if (m->tables) AllocateTables(d);
    UnpackResult r = m->decode(d);
    // The tail still in the buffer is counted here, so this must precede the tests of produced and
    // pastLength.
    SettleCrc(d);
    // Past its length it was stopped: whatever the decoder found after that is no news.
    if (d.pastLength) return UnpackResult::kLengthError;
    if (r == UnpackResult::kOk && d.truncated) r = UnpackResult::kTruncated;
    if (r == UnpackResult::kOk && length != kAnyLength && d.produced != length)
        r = UnpackResult::kLengthError;
    return r;
}

UnpackResult UnpackMember(Decoder& d, const rec::ArcHeader& header, int method) {
    return UnpackData(d, method, ArcSize(header), ArcLength(header));
}

} // namespace arc
