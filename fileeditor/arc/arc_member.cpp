/*
 * Extracts one archive member into a directory, after checking that its name and target may be
 * written. WriteMember expects the reader at the first byte of the member's data and leaves it
 * just behind that data whatever the outcome, so the caller can go on to the next header. In
 * between, the decoder pulls from the reader and pushes into the writer.
 */
#include "fileeditor/arc/arc_member.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/entry_names.h"
#include "platform/dos.h"
#include "records/text.h"

namespace fe::arc {

bool SafeMemberName(std::string_view name) {
    // Two dots are refused anywhere in a name, so "A..B" fails as well as "..".
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':') return false;
    // Trailing blanks and dots would name the same file on DOS.
    std::string upper = rec::UpperCase(rec::TrimBlanks(name));
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' ')) upper.pop_back();
    // Also the longer names that DOS cuts to one of them (DIR.QLMX).
    return upper != "DIR.QLM" && upper != "DIR.BAK" && upper != "DIR.TMP" &&
           !datafiles::IsDirectoryFileName(upper);
}

// Here kWritten only means that nothing stands against writing; no file has been touched yet.
MemberOutcome CheckMemberTarget(std::string_view directory, std::string_view memberName,
                                std::string_view outputName, std::string_view archivePath) {
    if (!SafeMemberName(memberName) || !SafeMemberName(outputName))
        return MemberOutcome::kUnsafeName;
    // The host's file names are barred only in the home directory; elsewhere a member may carry
    // one.
    if (datafiles::IsHostFileName(outputName) && dos::IsHomeDirectory(directory))
        return MemberOutcome::kUnsafeName;
    const std::string path = std::string(directory) + "\\" + std::string(outputName);
    // Writing it would truncate the file being read.
    if (dos::SameFile(path, archivePath)) return MemberOutcome::kArchiveItself;
    if (dos::IsOtherThanFile(path)) return MemberOutcome::kNotPlainFile;
    return MemberOutcome::kWritten;
}

MemberWrite WriteMember(ByteReader& r, ByteWriter& w, Decoder& d, const rec::ArcHeader& header,
                        int method, std::string_view directory, std::string_view outputName,
                        std::string_view archivePath) {
    // Taken before any data is read, because the decoder moves position and may stop short of the
    // member's end.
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
    out.unpack = UnpackData(d, method, ArcSize(header));
    if (out.unpack == UnpackResult::kOk) {
        // The date goes on after the last byte is written, so the close keeps it.
        FlushWriter(w);
        // The packed date fills the high 16 bits and the time the low 16. A failure to set them
        // does not spoil the extraction.
        if (w.error == 0)
            (void)dos::SetFileTime(w.file, uint32_t(ArcDate(header)) << 16 | ArcTime(header));
    }
    // Closed before the branches below, so that the erase does not meet an open handle; a flush
    // error also surfaces here.
    int rc = CloseWriter(w);
    if (out.unpack != UnpackResult::kOk) {
        out.outcome = MemberOutcome::kStopped;
        (void)dos::Erase(path);
    } else if (rc != 0) {
        out.outcome = MemberOutcome::kWriteFailed;
        out.code = rc;
        (void)dos::Erase(path);
    } else if (d.crc != ArcCrc(header)) {
        // Unlike the two cases above, the complete but mismatching file is kept, and the outcome
        // tells the caller.
        out.outcome = MemberOutcome::kCrcMismatch;
    }
    SeekReader(r, end);
    return out;
}

} // namespace fe::arc
