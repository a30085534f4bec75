/*
 * Decides whether a member may be written, creating nothing itself: the names are judged first,
 * and only names that pass are joined to the directory for the checks on the path.
 */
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
    // Both names must pass: the output name may differ from the member's, and it alone goes into
    // the path.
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

} // namespace arc
