// Byte codecs for the fields of the data files: little-endian integers, LenString and Real6.
//
// Records are kept as their raw bytes and fields are read from and written over them, so a
// record written back keeps every byte no operation changed (the bytes behind a text's length,
// reserved areas). The Put functions leave the bytes alone when they already hold the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rec {

int16_t GetInt16(const uint8_t* p);
uint16_t GetWord(const uint8_t* p);
uint32_t GetLong(const uint8_t* p);
void PutInt16(uint8_t* p, int16_t v);
void PutWord(uint8_t* p, uint16_t v);
void PutLong(uint8_t* p, uint32_t v);

// LenString of capacity cap at p (cap + 1 bytes). A length byte above cap reads as cap. Put cuts
// the text to cap and writes only the length byte and the text's characters.
std::string GetLenString(const uint8_t* p, int cap);
void PutLenString(uint8_t* p, int cap, std::string_view text);

// Real6 <-> double, exact for every value a Real6 can hold (byte 0 = 0 reads as 0 whatever the
// rest). Put rounds a double to the nearest Real6 (ties to even); values too large for a Real6
// are clamped to the largest, too small ones become 0.
double GetReal6(const uint8_t* p);
void PutReal6(uint8_t* p, double v);
void EncodeReal6(double v, uint8_t out[6]); // always writes all six bytes
// True when a Real6 holds the value without clamping it (finite, and no larger in magnitude than
// the largest Real6 once rounded); values too small for one become 0 and count as held.
bool FitsReal6(double v);

} // namespace rec
