// Decoding one member's data by its method (the table of arc_methods.h) into a ByteWriter, with
// the CRC of what was written. No screen: results come back as codes, the callers show them.
#pragma once

#include <cstdint>
#include <memory>

#include "arc/arc_io.h"
#include "records/arc_header.h"

namespace arc {

enum class UnpackResult {
    kOk,            // decoded to the end of the data (the CRC is still to be compared)
    kBadTree,       // squeeze tree node count outside 0..256, or a child outside the tree
    kStackOverflow, // crunch string longer than its 4096-byte stack (or a looping chain)
    kBadMaxBits,    // method 8 data whose first byte is not 12 (Decoder::maxBits holds it)
    kBadCodes,      // method 8/9 string longer than the 8192-byte stack (or a looping chain),
                    // a first code that is no character, or a code past the next free one
    kTruncated,     // the archive ended before the member's data did
    kBadMethod,     // not 1..9
    kLengthError,   // the output passed the length its header states (decoding stopped there),
                    // or ended short of it
};

// The tables of methods 4 to 9; they exist only during an extraction.
struct DecodeTables {
    static constexpr int kNodes = 257;
    int16_t tree[kNodes][2];

    static constexpr int kCrunchEntries = 4096;
    uint8_t used[kCrunchEntries];
    uint16_t next[kCrunchEntries];
    uint16_t pred[kCrunchEntries];
    uint8_t follower[kCrunchEntries];
    uint8_t crunchStack[4096];

    static constexpr int kLzwCodes = 8192;
    uint16_t prefix[kLzwCodes];
    uint8_t suffix[kLzwCodes];
    uint8_t lzwStack[kLzwCodes];
    // What the decoding loop knows of each code's string, while no definition can change it:
    // its length (0: not known), its first eight bytes (lowest first), whether it holds a
    // run-length marker.
    uint16_t length[kLzwCodes];
    uint64_t head[kLzwCodes];
    uint8_t marked[kLzwCodes];
};

constexpr uint64_t kAnyLength = UINT64_MAX; // a decoding whose length is not checked

struct Decoder {
    ByteReader* in = nullptr;
    ByteWriter* out = nullptr;
    uint32_t remaining = 0; // compressed bytes not yet read
    bool truncated = false; // the archive ran out while bytes remained
    uint16_t crc = 0;
    uint32_t crcFrom = 0;         // the first byte of out's buffer not in crc yet
    uint64_t produced = 0;        // bytes of the member put so far
    uint64_t length = kAnyLength; // the length its header states
    bool pastLength = false;      // produced passed it: nothing more goes out
    bool rleAfterMarker = false;
    uint8_t rleLast = 0; // kept across members
    int maxBits = 0;     // method 8: the width byte read
    std::unique_ptr<DecodeTables> tables;
};

void AllocateTables(Decoder& d);
void ReleaseTables(Decoder& d);

// Decodes size bytes of data of the method from d.in to d.out. The CRC starts at 0; the
// run-length state starts in normal mode and keeps its last byte. With a length, the output
// must have exactly that many bytes: the decoding stops as soon as it passes them (the output
// buffer past them is never written out; the reader is stopped, so the decoder ends at its next
// byte), and ends in kLengthError then and when it ends short of them.
UnpackResult UnpackData(Decoder& d, int method, uint32_t size, uint64_t length = kAnyLength);
// A member whose header was just read: its data with the length its header states.
UnpackResult UnpackMember(Decoder& d, const rec::ArcHeader& header, int method);

} // namespace arc
