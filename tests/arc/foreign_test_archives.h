// What the tests of archives in other formats than ARC share: the 7-Zip program, a long
// description, and LZH archives written byte by byte from the format's description (no LZH
// maker is installed for the tests).
#pragma once

#include <cstdint>
#include <string>

namespace arctest {

// The 7-Zip program: Debian 12 calls it 7z (p7zip-full) or 7zz (7zip), Debian 13 7z. Empty
// when neither is installed.
std::string SevenZipProgram();

// 20 CRLF lines "Line NN of a long description.", 35 bytes each.
std::string LongDescription();

// CRC-16 of LZH: polynomial 0xA001 bit-reversed, starting from 0.
uint16_t LzhCrc16(const std::string& data);

// A stored (-lh0-) member with a level 0 header: header size (the bytes from the method to the
// CRC), checksum (their sum, modulo 256), method, compressed and original size, DOS time and
// date, attribute, level, name length, name, CRC-16 of the data; then the data.
std::string LzhStoredMember(const std::string& name, const std::string& data);

// The end of an LZH archive: a header size of 0.
inline std::string LzhEnd() { return std::string(1, '\0'); }

} // namespace arctest
