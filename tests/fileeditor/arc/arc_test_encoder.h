// A test-only ARC writer for the methods the real peers cannot write (1, 5, 6, 7), and for
// hand-made members of any method with chosen data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arctest {

std::string RleEncode(std::string_view data);
// 12-bit LZW over the hashed string table of methods 5-7, codes packed two in three bytes.
std::string CrunchEncode(std::string_view data, bool newHash);

// A whole member: marker, method, header (23 bytes for method 1) and data. The data is the
// original compressed by the method (1, 2, 3, 5, 6, 7); crc and length from the original.
std::string EncodeMember(std::string_view name, int method, std::string_view original,
                         uint16_t date = 0x5596, uint16_t time = 0x7000);
// A member with data given as it is stored, and the header fields as given.
std::string RawMember(std::string_view name, int method, std::string_view data, uint16_t crc,
                      uint32_t length, uint16_t date = 0x5596, uint16_t time = 0x7000);
inline std::string EndMarker() { return std::string("\x1a\x00", 2); }

uint16_t Crc16(std::string_view data);

// Dynamic LZW codes (methods 8 and 9) packed as the decoder reads them.
std::string PackLzw(const std::vector<int>& codes, int maxBits);
// The codes of a valid LZW stream of the data, a clear code after every clearEvery codes (0:
// none).
std::vector<int> LzwCodes(std::string_view data, int maxBits, size_t clearEvery);

} // namespace arctest
