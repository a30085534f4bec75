// A second ARC decoder for the tests and the fuzz targets, written plainly from the decoding
// rules, a byte and a bit at a time, with its own header walk, bit readers, tables and CRC:
// nothing of it is shared with fileeditor/arc, whose fast decoders are checked against it.
//
// Where the rules leave a choice open, it reads as this system does:
// - the length a member's header states is enforced: a member whose output passes it fails as
//   it passes (a length error), and so does one whose output ends short of it;
// - a squeeze leaf below -257 decodes to the leaf's value taken modulo 256;
// - the squeeze tree is part of ArcSize (as arc writes it), and a child past the stored nodes
//   is an invalid tree;
// - damaged LZW data stops the member: a first code that is no character, a code past the next
//   free one, a string longer than the 8192-byte stack;
// - a header the archive does not hold in full is no member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arcref {

enum class Result {
    kOk,            // decoded to the end of its data, to the stated length
    kBadTree,       // squeeze node count outside 0..256, or a child past the stored nodes
    kStackOverflow, // crunch string longer than its 4096-byte stack
    kBadMaxBits,    // method 8 data whose width byte is not 12 (Decoded::maxBits holds it)
    kBadCodes,      // method 8 or 9 data that no encoder writes
    kTruncated,     // the archive ended before the member's data did
    kLengthError,   // the output passed the stated length, or ended short of it
    kCapped,        // the output passed the caller's cap: checked that far, no further
    kBadMethod,     // not 1..9
};
const char* ResultName(Result r);

inline constexpr uint64_t kNoLength = UINT64_MAX;

struct Member {
    std::string_view data;       // the archive from the member's first data byte to its end
    int method = 2;              // 1..9
    uint32_t size = 0;           // ArcSize
    uint64_t length = kNoLength; // ArcLength; kNoLength: no length to hold the output to
    uint8_t rleLast = 0;         // the run-length byte the member starts from
    uint64_t cap = 1 << 20;      // decoding stops once the output passes it
};

struct Decoded {
    Result result = Result::kOk;
    // The bytes put. A member stopped at its length or the cap holds one byte past it: the
    // smaller of the two plus one.
    std::string out;
    uint16_t crc = 0; // of out
    uint8_t rleLast = 0;
    int maxBits = 0; // kBadMaxBits: the width byte
};

Decoded Decode(const Member& m);

// CRC-16/ARC, a bit at a time.
uint16_t Crc16(std::string_view bytes, uint16_t crc = 0);

// The member headers of an archive as the header reader walks them, each member's data
// skipped by its ArcSize.
enum class End {
    kEnd,           // end marker, or the archive ends where a header would start
    kNotArchive,    // more than 10 bytes other than 26 before a marker
    kLengthError,   // the archive ended while looking for a marker
    kUnknownMethod, // method 10 or more (Listing::unknownName)
    kShortHeader,   // the archive ends inside the method byte or the header
    kTooMany,       // the caller's count of members was reached; nothing more read
};
const char* EndName(End e);

struct Header {
    std::string name; // up to its zero byte
    int method = 0;   // 2..9: method 1 reads as 2, its length as its size
    uint32_t size = 0;
    uint16_t date = 0, time = 0, crc = 0;
    uint32_t length = 0;
    uint64_t dataAt = 0; // offset of the data in the archive
};

struct Listing {
    std::vector<Header> members;
    End end = End::kEnd;
    std::string unknownName; // kUnknownMethod: the 12 bytes after the method up to a zero
};

Listing List(std::string_view archive, size_t maxMembers = SIZE_MAX);

// The member a listed header starts, for Decode.
Member MemberAt(std::string_view archive, const Header& h, uint8_t rleLast, uint64_t cap);

// Every listed member decoded in turn, the run-length byte going from each to the next.
struct DecodedMember {
    Header header;
    Decoded decoded;
};
std::vector<DecodedMember> DecodeArchive(std::string_view archive, uint64_t cap = 1 << 20);

} // namespace arcref
