/*
 * Finds and reads one member header, leaving the reader at the first byte of the member's data,
 * and turns each way the bytes can run out or fail to fit into a result of its own.
 */
#include "arc/arc_format.h"

#include <cstdint>

#include "arc/arc_methods.h"

namespace arc {

HeaderRead ReadHeaderBytes(ByteReader& r) {
    HeaderRead out;
    if (r.atEnd) return out;
    int skipped = 0;
    for (;;) {
        uint8_t b = GetByte(r);
        if (b == rec::kArcMarker) break;
        // Ten stray bytes are passed over; an eleventh ends the search.
        if (skipped == kMaxStrayBytes) {
            out.result = HeaderResult::kNotArchive;
            return out;
        }
        if (r.atEnd) {
            out.result = HeaderResult::kLengthError;
            return out;
        }
        ++skipped;
    }
    // A header the file does not hold in full is no member: read as it stands, its missing
    // bytes would give a phantom member of zeros.
    if (r.atEnd) {
        out.result = HeaderResult::kShortHeader;
        return out;
    }
    int method = GetByte(r);
    // out still holds its initial kEnd here.
    if (method == 0) return out;
    if (method > HighestMethod()) {
        uint8_t name[rec::kArcNameMax];
        ReadBytes(r, name, sizeof name);
        for (uint8_t c : name) {
            if (c == 0) break;
            out.name += char(c);
        }
        out.result = HeaderResult::kUnknownMethod;
        return out;
    }
    const uint32_t bytes = method == 1 ? rec::kArcOldHeaderBytes : rec::kArcHeaderBytes;
    const uint64_t start = r.position;
    ReadBytes(r, out.header.raw.data(), bytes);
    // ReadBytes pads with zeros at the end, so the advance of position tells how many bytes were
    // real.
    if (r.position - start < bytes) {
        out.result = HeaderResult::kShortHeader;
        return out;
    }
    if (method == 1) {
        // The short header carries no length, so the data size serves as one for UnpackData's
        // check.
        SetArcLength(out.header, ArcSize(out.header));
        method = 2;
    }
    out.method = method;
    out.result = HeaderResult::kMember;
    return out;
}

} // namespace arc
