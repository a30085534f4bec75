/*
 * Gets and sets the fields of a member header directly in its raw bytes, at fixed offsets. Numbers
 * pass through the records codec and nothing is cached, so a getter sees what the last setter
 * stored.
 */
#include "fileeditor/arc/arc_header.h"

#include "records/codec.h"

namespace fe::arc {

namespace {
constexpr int kName = 0, kSize = 13, kDate = 17, kTime = 19, kCrc = 21, kLength = 23;
constexpr int kNameField = 13;
} // namespace

std::string ArcName(const ArcHeader& h) {
    std::string name;
    // A field without a zero byte gives all 13 characters.
    for (int i = 0; i < kNameField && h.raw[kName + i] != 0; ++i) name += char(h.raw[kName + i]);
    return name;
}
uint32_t ArcSize(const ArcHeader& h) { return rec::GetLong(&h.raw[kSize]); }
uint16_t ArcDate(const ArcHeader& h) { return rec::GetWord(&h.raw[kDate]); }
uint16_t ArcTime(const ArcHeader& h) { return rec::GetWord(&h.raw[kTime]); }
uint16_t ArcCrc(const ArcHeader& h) { return rec::GetWord(&h.raw[kCrc]); }
uint32_t ArcLength(const ArcHeader& h) { return rec::GetLong(&h.raw[kLength]); }

std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == 7 || c == 8 || c == 10 || c == 13) c = '?';
    return out;
}

void SetArcName(ArcHeader& h, const std::string& name) {
    // The thirteenth byte is set to zero whatever the name's length, so ArcName finds an end. The
    // zeros after a short name also leave nothing of a longer one it replaces.
    for (int i = 0; i < kNameField; ++i)
        h.raw[kName + i] = i < 12 && i < int(name.size()) ? uint8_t(name[i]) : 0;
}
void SetArcSize(ArcHeader& h, uint32_t v) { rec::PutLong(&h.raw[kSize], v); }
void SetArcDate(ArcHeader& h, uint16_t v) { rec::PutWord(&h.raw[kDate], v); }
void SetArcTime(ArcHeader& h, uint16_t v) { rec::PutWord(&h.raw[kTime], v); }
void SetArcCrc(ArcHeader& h, uint16_t v) { rec::PutWord(&h.raw[kCrc], v); }
void SetArcLength(ArcHeader& h, uint32_t v) { rec::PutLong(&h.raw[kLength], v); }

} // namespace fe::arc
