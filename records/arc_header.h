// The member header of an ARC archive: a marker byte, a method byte and the header proper,
// ArcHeader, the 27 bytes from ArcName to ArcLength (23 on disk for method 1, which has no
// ArcLength; it is read as method 2 with ArcLength = ArcSize). The member's compressed data
// follows. Offsets count from the marker; ArcHeader keeps its bytes in the archive's own layout
// (little-endian), from ArcName on.
//
// Who reads the fields: the archive reader (arc/), its menu (fileeditor/arc/) and qlmtool arc
// (qlmtool/archives.cpp), through the accessors below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace rec {

inline constexpr int kArcMemberHeadSize = 29; // marker, method, ArcHeader

// clang-format off
inline constexpr Layout<8> kArcLayout = {{
    // name         offset size  type
    {"marker",          0,   1,  type::Unsigned()},    // always 26
    {"method",          1,   1,  type::Unsigned()},    // 0 end of archive, 1 to 9
    {"ArcName",         2,  13,  type::Bytes()},       // code page 437, ended by a zero byte
    {"ArcSize",        15,   4,  type::Unsigned()},    // compressed bytes after the header
    {"ArcDate",        19,   2,  type::PackedDate()},
    {"ArcTime",        21,   2,  type::PackedTime()},
    {"ArcCrc",         23,   2,  type::Unsigned()},    // CRC-16 of the uncompressed data
    {"ArcLength",      25,   4,  type::Unsigned()},    // uncompressed length; not in method 1
}};
// clang-format on
static_assert(Tiles(kArcLayout, kArcMemberHeadSize));

consteval Field ArcField(std::string_view name) { return FieldNamed(kArcLayout, name); }

inline constexpr uint8_t kArcMarker = 26;
inline constexpr int kArcHeaderAt = ArcField("ArcName").offset; // where ArcHeader starts
inline constexpr int kArcHeaderBytes = kArcMemberHeadSize - kArcHeaderAt;
inline constexpr int kArcOldHeaderBytes = ArcField("ArcLength").offset - kArcHeaderAt; // method 1
inline constexpr int kArcNameMax = ArcField("ArcName").size - 1; // characters before the zero

struct ArcHeader {
    std::array<uint8_t, kArcHeaderBytes> raw{};
};

// The name up to its zero byte (at most the 13 bytes of the field).
std::string ArcName(const ArcHeader& h);
// The name field's 13 bytes as they stand.
std::string_view ArcNameField(const ArcHeader& h);
uint32_t ArcSize(const ArcHeader& h);
uint16_t ArcDate(const ArcHeader& h);
uint16_t ArcTime(const ArcHeader& h);
uint16_t ArcCrc(const ArcHeader& h);
uint32_t ArcLength(const ArcHeader& h);

void SetArcName(ArcHeader& h, const std::string& name); // cut to 12, zero filled
void SetArcSize(ArcHeader& h, uint32_t v);
void SetArcDate(ArcHeader& h, uint16_t v);
void SetArcTime(ArcHeader& h, uint16_t v);
void SetArcCrc(ArcHeader& h, uint16_t v);
void SetArcLength(ArcHeader& h, uint32_t v);

} // namespace rec
