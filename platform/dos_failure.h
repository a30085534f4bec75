// A failed step of a file operation, named for messages: what was being done, to which file, and
// the DOS code with its meaning. The data file modules answer with one; the editors turn it into
// the runtime error, qlmtool into its line on standard error.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos.h"

namespace dos {

// What a DOS code means: "access denied" for 5; "error" for a code without a name.
const char* ErrorMeaning(int code);
// "5, access denied".
std::string CodeText(int code);

// The name qualified with the current drive and directory: "FILEAREA.QLM" run in C:\QLM is
// "C:\QLM\FILEAREA.QLM"; "\FILES" is "C:\FILES"; a name with its drive and root stays as it is,
// and a Linux path name reads as its Linux path (NameText).
std::string FullName(std::string_view name);

struct Failure {
    Error code = kOk;
    std::string operation; // "reading", "writing", "creating", "renaming", "flushing", ...
    std::string path;      // the DOS path, qualified
    explicit operator bool() const { return code != kOk; }
};

// kOk gives no failure; any other code the step on FullName(name).
Failure FailureOf(int code, std::string_view operation, std::string_view name);
// "writing C:\QLM\FILEAREA.QLM (101, disk full)".
std::string Describe(const Failure& failure);

} // namespace dos
