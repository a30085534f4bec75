#include "arc/arc_decode.h"

#include <cstdint>
#include <memory>

#include "arc/arc_decode_put.h"

namespace fe::arc {

void AllocateTables(Decoder& d) {
    if (!d.tables) d.tables = std::make_unique<DecodeTables>();
}

void ReleaseTables(Decoder& d) { d.tables.reset(); }

namespace {

// Stored and packed data: the reader's buffer goes out a span at a time.
template <bool kRle> UnpackResult CopyData(Decoder& d) {
    for (uint32_t n; (n = CodedAtHand(d)) != 0;) {
        EmitSpan<kRle>(d, CodedBytes(d), n);
        TakeCoded(d, n);
    }
    NoteDataEnd(d);
    return UnpackResult::kOk;
}

} // namespace

UnpackResult UnpackData(Decoder& d, int method, uint32_t size, uint64_t length) {
    d.remaining = size;
    d.truncated = false;
    d.crc = 0;
    d.crcFrom = d.out->count;
    d.produced = 0;
    d.length = length;
    d.pastLength = false;
    d.rleAfterMarker = false;
    d.maxBits = 0;
    if (method >= 4 && method <= 9) AllocateTables(d);
    UnpackResult r;
    switch (method) {
    case 1:
    case 2:
        r = CopyData<false>(d);
        break;
    case 3:
        r = CopyData<true>(d);
        break;
    case 4:
        r = Unsqueeze(d);
        break;
    case 5:
        r = Uncrunch(d, false, false);
        break;
    case 6:
        r = Uncrunch(d, false, true);
        break;
    case 7:
        r = Uncrunch(d, true, true);
        break;
    case 8:
        r = UnpackLzw(d, 12, true);
        break;
    case 9:
        r = UnpackLzw(d, 13, false);
        break;
    default:
        return UnpackResult::kBadMethod;
    }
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

} // namespace fe::arc
