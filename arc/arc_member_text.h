// The first bytes of one member of an ARC archive, found by name, decoded in memory with the
// archive code's own header reader and decoders. No screen: results come back by status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace arc {

enum class MemberTextStatus {
    kRead,       // bytes holds the start of the member (all of it unless cut)
    kNoMember,   // the archive ends without a member of that name
    kDamaged,    // the header chain or the member's data is damaged, its output passes or
                 // falls short of its stated length, or its CRC is wrong
    kUnreadable, // the archive could not be opened
};

struct MemberText {
    MemberTextStatus status = MemberTextStatus::kNoMember;
    std::string bytes;     // at most limit bytes
    bool cut = false;      // the member goes on past them
    uint64_t consumed = 0; // compressed bytes the decoder read
};

// The first limit bytes of the first member named name (compared without regard to case).
// Decoding stops once they are there, so a huge member costs little time and no memory. A CRC
// can only be checked on a member read whole.
MemberText ReadMemberStart(std::string_view archivePath, std::string_view name, uint64_t limit);

} // namespace arc
