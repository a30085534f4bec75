// A test-only ARC writer for the methods the real peers cannot write (1, 5, 6, 7), for
// hand-made members of any method with chosen data, and for members of methods 8 and 9 that a
// test makes without the peers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arctest {

std::string RleEncode(std::string_view data);
// 12-bit LZW over the hashed string table of methods 5-7, codes packed two in three bytes.
std::string CrunchEncode(std::string_view data, bool newHash);

// Codes of a valid dynamic LZW stream (methods 8 and 9) of the data, with a clear code after
// every clearEvery codes (0: none), and those codes packed as the decoder reads them.
std::vector<int> LzwCodes(std::string_view data, int maxBits, size_t clearEvery);
std::string PackLzw(const std::vector<int>& codes, int maxBits);

// A whole member: marker, method, header (23 bytes for method 1) and data. The data is the
// original compressed by the method (1, 2, 3, 5 to 9); crc and length from the original.
std::string EncodeMember(std::string_view name, int method, std::string_view original,
                         uint16_t date = 0x5596, uint16_t time = 0x7000);
// A member with data given as it is stored, and the header fields as given.
std::string RawMember(std::string_view name, int method, std::string_view data, uint16_t crc,
                      uint32_t length, uint16_t date = 0x5596, uint16_t time = 0x7000);
// A method 8 member whose data decodes to output zero bytes in a few kilobytes at most, and
// whose header states length (and the CRC of the zeros, 0).
std::string ZeroBomb(std::string_view name, size_t output, uint32_t length);
// The member with another stated length (bytes 25 to 28 of a 27-byte header).
std::string WithLength(std::string member, uint32_t length);
inline std::string EndMarker() { return std::string("\x1a\x00", 2); }

uint16_t Crc16(std::string_view data);

} // namespace arctest
