// Writing one member into a directory, free of screen code: the names that are never written,
// and an output that stays only when its member was decoded to its end.
#pragma once

#include <string_view>

#include "arc/arc_decode.h"
#include "arc/arc_io.h"
#include "records/arc_header.h"

namespace arc {

// A member name that may be written into a directory: no path characters ("\", "/", ":"), no
// "..", no control characters, not empty, not one of the area's own directory files, and a
// name DOS can open (no * ? < > | " + , ; = [ ], not blanks only, no device name).
bool SafeMemberName(std::string_view name);

enum class MemberOutcome {
    kWritten,       // decoded to its end, its CRC matches
    kCrcMismatch,   // decoded to its end, its CRC does not match: the file stays
    kUnsafeName,    // SafeMemberName says no, or it names one of the host's files in its home
    kArchiveItself, // the output would replace the archive being read
    kNotPlainFile,  // a link, directory or device has that name there: nothing goes through it
    kCannotCreate,  // the output could not be created (code)
    kStopped,       // the decoding stopped (unpack says why): nothing of it is kept
    kWriteFailed,   // the output could not be written in full (code): nothing of it is kept
};

struct MemberWrite {
    MemberOutcome outcome = MemberOutcome::kWritten;
    UnpackResult unpack = UnpackResult::kOk;
    int code = 0; // the DOS error of kCannotCreate and kWriteFailed
};

// Whether directory + "\" + outputName may receive the member memberName: kWritten when it
// may, otherwise the refusal.
MemberOutcome CheckMemberTarget(std::string_view directory, std::string_view memberName,
                                std::string_view outputName, std::string_view archivePath);

} // namespace arc
