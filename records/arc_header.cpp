/*
 * Reads and writes the fields of an ARC member header in place. Field positions come from the
 * layout table at compile time, and the codec's word and long functions handle the byte order.
 * Nothing is decoded ahead or cached, so a getter returns what the last setter stored.
 */
#include "records/arc_header.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rec {

namespace {

// A field's place in ArcHeader's bytes.
consteval Field InHeader(std::string_view name) {
    Field f = ArcField(name);
    // The layout counts from the marker byte but raw begins at ArcName, so each offset drops by 2:
    // ArcSize, at 15 in the member head, starts at raw[13].
    f.offset -= kArcHeaderAt;
    return f;
}
constexpr Field kName = InHeader("ArcName");
constexpr Field kSize = InHeader("ArcSize");
constexpr Field kDate = InHeader("ArcDate");
constexpr Field kTime = InHeader("ArcTime");
constexpr Field kCrc = InHeader("ArcCrc");
constexpr Field kLength = InHeader("ArcLength");

} // namespace

std::string ArcName(const ArcHeader& h) {
    std::string name;
    // The field's end also stops the loop, so a name without a zero byte does not run on into
    // ArcSize.
    for (int i = kName.offset; i < kName.End() && h.raw[size_t(i)] != 0; ++i)
        name += char(h.raw[size_t(i)]);
    return name;
}
std::string_view ArcNameField(const ArcHeader& h) {
    // The view points into h.raw: it must not outlive h, and a later SetArcName shows through it.
    return {reinterpret_cast<const char*>(h.raw.data() + kName.offset), size_t(kName.size)};
}
uint32_t ArcSize(const ArcHeader& h) { return GetLong(&h.raw[kSize.offset]); }
uint16_t ArcDate(const ArcHeader& h) { return GetWord(&h.raw[kDate.offset]); }
uint16_t ArcTime(const ArcHeader& h) { return GetWord(&h.raw[kTime.offset]); }
uint16_t ArcCrc(const ArcHeader& h) { return GetWord(&h.raw[kCrc.offset]); }
uint32_t ArcLength(const ArcHeader& h) { return GetLong(&h.raw[kLength.offset]); }

void SetArcName(ArcHeader& h, const std::string& name) {
    // Writes the whole field, so a shorter name leaves no tail of the old one, and the 13th byte
    // is zero even for a name of 12 characters or more.
    for (int i = 0; i < kName.size; ++i)
        h.raw[size_t(kName.offset + i)] =
            i < kArcNameMax && i < int(name.size()) ? uint8_t(name[size_t(i)]) : 0;
}
void SetArcSize(ArcHeader& h, uint32_t v) { PutLong(&h.raw[kSize.offset], v); }
void SetArcDate(ArcHeader& h, uint16_t v) { PutWord(&h.raw[kDate.offset], v); }
void SetArcTime(ArcHeader& h, uint16_t v) { PutWord(&h.raw[kTime.offset], v); }
void SetArcCrc(ArcHeader& h, uint16_t v) { PutWord(&h.raw[kCrc.offset], v); }
void SetArcLength(ArcHeader& h, uint32_t v) { PutLong(&h.raw[kLength.offset], v); }

} // namespace rec
