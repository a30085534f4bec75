// Reading member headers: the marker search with its stray bytes, the method byte and the
// 23- or 27-byte header. Reports by result; the archive layer shows the messages.
#pragma once

#include <string>

#include "arc/arc_io.h"
#include "records/arc_header.h"

namespace arc {

constexpr int kMaxStrayBytes = 10;

enum class HeaderResult {
    kMember,        // header and method (2..9; method 1 comes back as 2) read
    kEnd,           // end flag already set, or the end marker 26, 0
    kNotArchive,    // more than 10 stray bytes before a marker
    kLengthError,   // the file ended while looking for a marker
    kUnknownMethod, // above the highest method; name holds the 12 bytes after it up to a zero
    kShortHeader,   // the file ends after a marker, inside the method byte or the header
};

struct HeaderRead {
    HeaderResult result = HeaderResult::kEnd;
    rec::ArcHeader header;
    int method = 0;
    std::string name; // kUnknownMethod only
};

HeaderRead ReadHeaderBytes(ByteReader& r);

} // namespace arc
