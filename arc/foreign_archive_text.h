// The start of a description member (FILE_ID.DIZ and the like) of an archive in any format
// other than ARC that libarchive reads: ZIP, LZH, RAR, 7-Zip, CAB, tar (compressed or not) and
// the rest. Read in memory only, within a decoding bound and a time limit; names inside the
// archive are only compared. This is the one place that knows libarchive. No screen: results
// come back by status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arc {

enum class ForeignTextStatus {
    kRead,       // text holds the start of the member named in member
    kNoMember,   // an archive without a member of those names
    kArc,        // the file starts as an ARC archive: for the ARC reader, not read here
    kNotArchive, // no format libarchive reads, and no name that says it is an archive
    kDamaged,    // the archive or the member is damaged (a name that says archive included)
    kEncrypted,  // the member, or the archive's list of members, is encrypted
    kTooLarge,   // the member claims more bytes than may be decoded
    kOverLimit,  // more than the bound would be decoded to reach or finish the member
    kTimedOut,   // the time limit ran out first
    kUnreadable, // the file could not be opened or read (dosError)
};

struct ForeignTextLimits {
    // Reading stops once the text holds this many characters that are neither blanks nor
    // control characters: each of them reaches the description, so it is full.
    size_t fullAt = 72;
    // The bytes decoded per archive: the member's own, and the members before it where the
    // archive is decoded as a whole (7-Zip, RAR, CAB, a compressed tar).
    uint64_t decodeBytes = 1 << 20;
    // Only a backstop: the bound above stops every archive long before.
    int milliseconds = 5000;
};

struct ForeignText {
    ForeignTextStatus status = ForeignTextStatus::kNoMember;
    std::string member;   // the name (of those asked for) read, or the one the trouble is with
    std::string bytes;    // kRead: the member's first bytes, all of them unless cut
    bool cut = false;     // kRead: reading stopped before the member's end
    uint64_t decoded = 0; // bytes decoded, or counted as decoded, in all
    int dosError = 0;     // kUnreadable
};

// Whether the file starts as an ARC archive does (the marker, then a method the ARC reader
// knows): such a file goes to the ARC reader, never to this one.
bool StartsAsArc(std::string_view path);

// The first member whose whole name is one of names (compared without regard to case), the
// earlier names preferred: a later one is kept only until an earlier one turns up. Members in
// folders of the archive are not descriptions of it, as ARC has no folders.
ForeignText ReadForeignText(std::string_view archivePath, const std::vector<std::string>& names,
                            const ForeignTextLimits& limits = {});

} // namespace arc
