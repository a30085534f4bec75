/*
 * Walks an archive's headers from the start to a named member and decodes its beginning into a
 * string. One reader serves the walk and the decoder, and the writer ends it at the limit, so a
 * wanted stop looks like truncated input until the writer's flag tells them apart.
 */
#include "arc/arc_member_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "records/arc_header.h"

namespace arc {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a to z are folded; other bytes must match exactly.
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

MemberText Decode(ByteReader& reader, const HeaderRead& h, uint64_t limit) {
    MemberText out;
    out.status = MemberTextStatus::kRead;
    Decoder decoder;
    ByteWriter writer;
    OpenLimitedMemoryWriter(writer, &out.bytes, limit, &reader);
    decoder.in = &reader;
    decoder.out = &writer;
    const uint32_t size = ArcSize(h.header);
    UnpackResult r = UnpackMember(decoder, h.header, h.method);
    (void)CloseWriter(writer);
    // The writer is closed first, so its last buffer has reached out.bytes before the result is
    // judged.
    out.consumed = size - decoder.remaining;
    if (r == UnpackResult::kTruncated && writer.limitReached) {
        // Stopped by the limit: what came before decoded well; the rest was never looked at.
        out.cut = true;
    } else if (r != UnpackResult::kOk || decoder.crc != ArcCrc(h.header)) {
        out.bytes.clear();
        out.status = MemberTextStatus::kDamaged;
    } else {
        // A short member can decode whole past the limit: 5000 bytes with limit 100 pass the CRC,
        // keep 100 and count as cut.
        out.cut = writer.written > limit;
    }
    return out;
}

} // namespace

MemberText ReadMemberStart(std::string_view archivePath, std::string_view name, uint64_t limit) {
    MemberText out;
    ByteReader reader;
    if (OpenReader(reader, archivePath) != 0) {
        out.status = MemberTextStatus::kUnreadable;
        return out;
    }
    for (;;) {
        HeaderRead h = ReadHeaderBytes(reader);
        // The status stays kNoMember here.
        if (h.result == HeaderResult::kEnd) break;
        if (h.result != HeaderResult::kMember) {
            out.status = MemberTextStatus::kDamaged;
            break;
        }
        if (SameName(ArcName(h.header), name)) {
            // The writer takes 0 as no limit, so 1 is passed instead.
            out = Decode(reader, h, limit == 0 ? 1 : limit);
            break;
        }
        SkipBytes(reader, ArcSize(h.header));
    }
    CloseReader(reader);
    return out;
}

} // namespace arc
