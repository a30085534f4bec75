// ArcHeader: the 27 bytes of a member header from the name to the uncompressed length, kept as
// raw bytes in the archive's own layout (little-endian).
//
//   offset size field
//     0     13  ArcName    name, code page 437, ended by a zero byte
//    13      4  ArcSize    compressed data bytes after the header
//    17      2  ArcDate    packed date (bits 15-9 year - 1980, 8-5 month, 4-0 day)
//    19      2  ArcTime    packed time (bits 15-11 hour, 10-5 minute, 4-0 seconds / 2)
//    21      2  ArcCrc     CRC-16/ARC of the uncompressed data
//    23      4  ArcLength  uncompressed length (absent on disk for method 1)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fe::arc {

constexpr int kHeaderBytes = 27;
constexpr int kOldHeaderBytes = 23; // method 1: no ArcLength
constexpr uint8_t kMarker = 26;

struct ArcHeader {
    std::array<uint8_t, kHeaderBytes> raw{};
};
static_assert(sizeof(ArcHeader::raw) == 27);

// The name up to its zero byte (at most the 13 bytes of the field).
std::string ArcName(const ArcHeader& h);
uint32_t ArcSize(const ArcHeader& h);
uint16_t ArcDate(const ArcHeader& h);
uint16_t ArcTime(const ArcHeader& h);
uint16_t ArcCrc(const ArcHeader& h);
uint32_t ArcLength(const ArcHeader& h);

void SetArcName(ArcHeader& h, const std::string& name); // cut to 12, zero filled

// A name from an archive as the console may show it: the bytes the console acts on (bell,
// backspace, line feed, carriage return) become "?".
std::string Printable(std::string_view text);
void SetArcSize(ArcHeader& h, uint32_t v);
void SetArcDate(ArcHeader& h, uint16_t v);
void SetArcTime(ArcHeader& h, uint16_t v);
void SetArcCrc(ArcHeader& h, uint16_t v);
void SetArcLength(ArcHeader& h, uint32_t v);

} // namespace fe::arc
