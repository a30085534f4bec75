/*
 * Finds the next member header by skipping a bounded run of stray bytes up to the marker, then
 * reads the method and the fixed fields behind it.
 */
#include "fileeditor/arc/arc_format.h"

namespace fe::arc {

HeaderRead ReadHeaderBytes(ByteReader& r) {
    HeaderRead out;
    if (r.atEnd) return out;
    int skipped = 0;
    for (;;) {
        uint8_t b = GetByte(r);
        if (b == kMarker) break;
        // Tested before counting, so exactly kMaxStrayBytes stray bytes are tolerated and one more
        // gives up.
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
    int method = GetByte(r);
    if (method == 0) return out;
    if (method > kMaxMethod) {
        uint8_t name[12];
        ReadBytes(r, name, sizeof name);
        for (uint8_t c : name) {
            if (c == 0) break;
            out.name += char(c);
        }
        out.result = HeaderResult::kUnknownMethod;
        return out;
    }
    // The old header has no length field; its data size serves as the length, and callers see
    // method 2.
    if (method == 1) {
        ReadBytes(r, out.header.raw.data(), kOldHeaderBytes);
        SetArcLength(out.header, ArcSize(out.header));
        method = 2;
    } else {
        ReadBytes(r, out.header.raw.data(), kHeaderBytes);
    }
    out.method = method;
    out.result = HeaderResult::kMember;
    return out;
}

} // namespace fe::arc
