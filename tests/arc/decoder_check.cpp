#include "tests/arc/decoder_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "records/arc_header.h"

namespace arcref {

namespace {

using arc::HeaderResult;
using arc::UnpackResult;

constexpr size_t kMaxMembersChecked = 4096;

// The result classes of the two decoders side by side. A result the decoders gain must be
// mapped here (the switch has no default, so the build says so).
Result ClassOf(UnpackResult r) {
    switch (r) {
    case UnpackResult::kOk:
        return Result::kOk;
    case UnpackResult::kBadTree:
        return Result::kBadTree;
    case UnpackResult::kStackOverflow:
        return Result::kStackOverflow;
    case UnpackResult::kBadMaxBits:
        return Result::kBadMaxBits;
    case UnpackResult::kBadCodes:
        return Result::kBadCodes;
    case UnpackResult::kTruncated:
        return Result::kTruncated;
    case UnpackResult::kLengthError:
        return Result::kLengthError;
    case UnpackResult::kBadMethod:
        return Result::kBadMethod;
    }
    return Result::kBadMethod;
}

End EndOf(HeaderResult r) {
    switch (r) {
    case HeaderResult::kMember:
    case HeaderResult::kEnd:
        return End::kEnd;
    case HeaderResult::kNotArchive:
        return End::kNotArchive;
    case HeaderResult::kLengthError:
        return End::kLengthError;
    case HeaderResult::kUnknownMethod:
        return End::kUnknownMethod;
    case HeaderResult::kShortHeader:
        return End::kShortHeader;
    }
    return End::kEnd;
}

std::string Escaped(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Where two outputs part, with a few bytes of each from there.
std::string Parting(std::string_view production, std::string_view reference) {
    size_t at = 0;
    while (at < production.size() && at < reference.size() && production[at] == reference[at]) ++at;
    auto around = [&](std::string_view s) { return Escaped(s.substr(std::min(at, s.size()), 12)); };
    return "bytes differ at offset " + std::to_string(at) + " (production " +
           std::to_string(production.size()) + " bytes \"" + around(production) + "\", reference " +
           std::to_string(reference.size()) + " bytes \"" + around(reference) + "\")";
}

// The production side: one reader, writer and decoder for every check, as the program keeps
// one per extraction.
struct Production {
    arc::ByteReader reader;
    arc::ByteWriter writer;
    arc::Decoder decoder;
};

Production& TheProduction() {
    static Production* p = new Production;
    return *p;
}

void Fresh(arc::Decoder& d) {
    arc::AllocateTables(d);
    *d.tables = arc::DecodeTables{};
    d.rleLast = 0;
}

// One member decoded by both from the reader's position, production as it decodes a member
// whose header was just read (held to the length the header states); the difference, or empty.
// The member's run-length byte for the reference is carried to rleLast for the next member
// (taken from production where the member was checked only in part: past its stated length or
// the cap, where production stops later than the reference).
std::string CheckMember(Production& p, const rec::ArcHeader& header, int method, const Member& c,
                        uint8_t& rleLast) {
    using namespace arc;
    const uint64_t bound = std::min(c.length, c.cap);
    std::string got;
    Decoder& d = p.decoder;
    OpenLimitedMemoryWriter(p.writer, &got, bound + 1, &p.reader);
    d.in = &p.reader;
    d.out = &p.writer;
    const UnpackResult r = UnpackMember(d, header, method);
    (void)CloseWriter(p.writer);
    const bool past = p.writer.limitReached; // put more than bound bytes
    p.reader.stopped = false;                // the limit ended the reader, not the archive

    const Decoded ref = Decode(c);
    const Result ours = ClassOf(r);
    const std::string results = std::string(" (production: ") + ResultName(ours) +
                                ", reference: " + ResultName(ref.result) + ")";

    if (ref.result == Result::kLengthError && ref.out.size() > c.length) {
        // Failed as it passed its length: what production put before it stopped is the
        // reference's, and nothing past it is compared.
        if (ours != Result::kLengthError || d.produced <= c.length)
            return "the output passes the stated length " + std::to_string(c.length) +
                   ", production put " + std::to_string(d.produced) + " bytes" + results;
        if (got.size() > ref.out.size() || ref.out.compare(0, got.size(), got) != 0)
            return Parting(got, ref.out) + results;
        rleLast = d.rleLast;
        return "";
    }
    if (ref.result == Result::kCapped) {
        // A length just past the cap: production may pass it before the cap stops it, and
        // keeps nothing of the buffer it passed it in.
        if (ours == Result::kLengthError && d.produced > c.length) {
            if (got.size() > ref.out.size() || ref.out.compare(0, got.size(), got) != 0)
                return Parting(got, ref.out) + results;
            rleLast = d.rleLast;
            return "";
        }
        if (!past)
            return "production ended after " + std::to_string(got.size()) +
                   " bytes, the reference put more than " + std::to_string(bound) + results;
        if (got != ref.out) return Parting(got, ref.out) + results;
        rleLast = d.rleLast;
        return "";
    }
    if (past || d.produced != ref.out.size())
        return "production put " + std::to_string(d.produced) + " bytes, the reference " +
               std::to_string(ref.out.size()) + results;
    if (got != ref.out) return Parting(got, ref.out) + results;
    if (d.crc != ref.crc)
        return "CRC " + std::to_string(d.crc) + " against the reference's " +
               std::to_string(ref.crc) + results;
    if (ours != ref.result) return "results differ" + results;
    if (ours == Result::kBadMaxBits && d.maxBits != ref.maxBits)
        return "width byte " + std::to_string(d.maxBits) + " against the reference's " +
               std::to_string(ref.maxBits);
    if (d.rleLast != ref.rleLast)
        return "run-length byte " + std::to_string(d.rleLast) + " after the member, the " +
               "reference's " + std::to_string(ref.rleLast) + results;
    rleLast = ref.rleLast;
    return "";
}

std::string Label(size_t index, const Header& h) {
    return "member " + std::to_string(index + 1) + " \"" + Escaped(h.name) + "\" method " +
           std::to_string(h.method) + ": ";
}

} // namespace

Verdict CheckArchive(std::string_view archive, uint64_t cap) {
    using namespace arc;
    Verdict v;
    Production& p = TheProduction();
    OpenMemoryReader(p.reader, reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
    Fresh(p.decoder);
    const Listing listing = List(archive, kMaxMembersChecked);
    uint8_t rleLast = 0;
    for (size_t i = 0;; ++i) {
        if (i == kMaxMembersChecked) {
            if (listing.end != End::kTooMany)
                v.difference =
                    "the reference's header walk ends before member " + std::to_string(i + 1);
            break;
        }
        const HeaderRead h = ReadHeaderBytes(p.reader);
        if (h.result != HeaderResult::kMember) {
            if (i != listing.members.size() || EndOf(h.result) != listing.end) {
                v.difference =
                    "production's header walk ends after " + std::to_string(i) + " members (" +
                    EndName(EndOf(h.result)) + "), the reference's after " +
                    std::to_string(listing.members.size()) + " (" + EndName(listing.end) + ")";
            } else if (h.result == HeaderResult::kUnknownMethod && h.name != listing.unknownName) {
                v.difference = "unknown method's name \"" + Escaped(h.name) +
                               "\" against the reference's \"" + Escaped(listing.unknownName) +
                               "\"";
            }
            break;
        }
        if (i >= listing.members.size()) {
            v.difference = "production reads member " + std::to_string(i + 1) +
                           " where the reference's header walk ended (" + EndName(listing.end) +
                           ")";
            break;
        }
        const Header& ref = listing.members[i];
        if (ArcName(h.header) != ref.name || h.method != ref.method ||
            ArcSize(h.header) != ref.size || ArcDate(h.header) != ref.date ||
            ArcTime(h.header) != ref.time || ArcCrc(h.header) != ref.crc ||
            ArcLength(h.header) != ref.length || p.reader.position != ref.dataAt) {
            v.difference = Label(i, ref) + "the headers differ (production: \"" +
                           Escaped(ArcName(h.header)) + "\" method " + std::to_string(h.method) +
                           " size " + std::to_string(ArcSize(h.header)) + " length " +
                           std::to_string(ArcLength(h.header)) + ")";
            break;
        }
        const Member c = MemberAt(archive, ref, rleLast, cap);
        const std::string d = CheckMember(p, h.header, h.method, c, rleLast);
        ++v.members;
        if (!d.empty()) {
            v.difference = Label(i, ref) + d;
            break;
        }
        SeekReader(p.reader, ref.dataAt + ref.size);
    }
    CloseReader(p.reader);
    return v;
}

Verdict CheckData(int method, std::string_view data, uint64_t cap) {
    using namespace arc;
    Verdict v;
    Production& p = TheProduction();
    Member c;
    c.data = data;
    c.method = method;
    c.size = uint32_t(data.size());
    c.cap = cap;
    // The lengths to state: where the data ends, at its last byte and one past it, and half way;
    // past the cap, half of the cap and the largest a header states.
    const Decoded whole = Decode(c);
    const uint64_t n = whole.out.size();
    std::vector<uint64_t> lengths = whole.result == Result::kCapped
                                        ? std::vector<uint64_t>{cap / 2, UINT32_MAX}
                                        : std::vector<uint64_t>{n, n + 1, n / 2};
    if (whole.result != Result::kCapped && n > 0) lengths.push_back(n - 1);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    for (uint64_t length : lengths) {
        OpenMemoryReader(p.reader, reinterpret_cast<const uint8_t*>(data.data()), data.size());
        Fresh(p.decoder);
        rec::ArcHeader h;
        rec::SetArcSize(h, c.size);
        rec::SetArcLength(h, uint32_t(length));
        c.length = length;
        uint8_t rleLast = 0;
        const std::string d = CheckMember(p, h, method, c, rleLast);
        ++v.members;
        CloseReader(p.reader);
        if (!d.empty()) {
            v.difference = "method " + std::to_string(method) + " data, stated length " +
                           std::to_string(length) + ": " + d;
            break;
        }
    }
    return v;
}

Verdict CheckInput(std::string_view input) {
    if (input.empty()) return Verdict{};
    if (uint8_t(input[0]) == rec::kArcMarker) return CheckArchive(input);
    return CheckData(uint8_t(input[0]) % 9 + 1, input.substr(1));
}

} // namespace arcref
