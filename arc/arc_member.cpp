#include "arc/arc_member.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/entry_names.h"
#include "platform/dos.h"

namespace arc {

bool SafeMemberName(std::string_view name) {
    return datafiles::EntryFileBarFor(name, false) == datafiles::EntryFileBar::kNone;
}

MemberOutcome CheckMemberTarget(std::string_view directory, std::string_view memberName,
                                std::string_view outputName, std::string_view archivePath) {
    if (!SafeMemberName(memberName) || !SafeMemberName(outputName))
        return MemberOutcome::kUnsafeName;
    if (datafiles::IsHostFileName(outputName) && dos::IsHomeDirectory(directory))
        return MemberOutcome::kUnsafeName;
    const std::string path = std::string(directory) + "\\" + std::string(outputName);
    // The archive would be gone once the member took its name.
    if (dos::SameFile(path, archivePath)) return MemberOutcome::kArchiveItself;
    if (dos::IsOtherThanFile(path)) return MemberOutcome::kNotPlainFile;
    return MemberOutcome::kWritten;
}

MemberWrite WriteMember(ByteReader& r, ByteWriter& w, Decoder& d, const rec::ArcHeader& header,
                        int method, std::string_view directory, std::string_view outputName,
                        std::string_view archivePath) {
    const uint64_t end = r.position + ArcSize(header);
    MemberWrite out;
    out.outcome = CheckMemberTarget(directory, ArcName(header), outputName, archivePath);
    if (out.outcome != MemberOutcome::kWritten) {
        SeekReader(r, end);
        return out;
    }
    const std::string path = std::string(directory) + "\\" + std::string(outputName);
    if (int rc = OpenWriter(w, path)) {
        out.outcome = MemberOutcome::kCannotCreate;
        out.code = rc;
        SeekReader(r, end);
        return out;
    }
    d.in = &r;
    d.out = &w;
    out.unpack = UnpackMember(d, header, method);
    if (out.unpack != UnpackResult::kOk) {
        DiscardWriter(w);
        out.outcome = MemberOutcome::kStopped;
    } else {
        SetWriterTime(w, uint32_t(ArcDate(header)) << 16 | ArcTime(header));
        if (int rc = CloseWriter(w)) {
            out.outcome = MemberOutcome::kWriteFailed;
            out.code = rc;
        } else if (d.crc != ArcCrc(header)) {
            out.outcome = MemberOutcome::kCrcMismatch;
        }
    }
    SeekReader(r, end);
    return out;
}

} // namespace arc
