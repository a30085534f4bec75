/*
 * Turns DOS error codes and file names into the text of messages. FailureOf qualifies the name
 * through FullName when the failure is built, so a later change of drive or directory does not
 * alter it. Describe then joins the stored parts, with CodeText and ErrorMeaning wording the code.
 */
#include "platform/dos_failure.h"

#include <string>
#include <string_view>

namespace dos {

const char* ErrorMeaning(int code) {
    switch (code) {
    case kOk:
        return "no error";
    case kFileNotFound:
        return "file not found";
    case kPathNotFound:
        return "path not found";
    case kTooManyOpen:
        return "too many open files";
    case kAccessDenied:
        return "access denied";
    case kNotSameDevice:
        return "not the same device";
    case kNoMoreFiles:
        return "no more files";
    case kSeekError:
        return "seek error";
    case kReadPastEnd:
        return "read past the end";
    case kWriteFailed:
        return "disk full";
    case kNotAssigned:
        return "file not assigned";
    case kNotOpen:
        return "file not open";
    case kNotOpenForInput:
        return "file not open for input";
    case kNotOpenForOutput:
        return "file not open for output";
    case kBadNumber:
        return "bad number format";
    default:
        return "error";
    }
}

std::string CodeText(int code) { return std::to_string(code) + ", " + ErrorMeaning(code); }

std::string FullName(std::string_view name) {
    if (IsLinuxPathName(name)) return NameText(name);
    bool drive = name.size() >= 2 && name[1] == ':';
    if (drive && name.size() >= 3 && name[2] == '\\') return std::string(name);
    if (!drive && !name.empty() && name[0] == '\\')
        return std::string(1, char('A' + CurrentDrive() - 1)) + ":" + std::string(name);
    if (drive) {
        // Clearing bit 0x20 upper-cases an ASCII letter: 'c' (0x63) becomes 0x43, and less 'A'
        // plus 1 gives 3, the numbering of CurrentDrive.
        int letter = (name[0] & ~0x20) - 'A' + 1;
        std::string_view rest = name.substr(2);
        // A relative name on another drive goes under that drive's root: with C: current,
        // "D:A.TXT" becomes "D:\A.TXT".
        if (letter != CurrentDrive())
            return std::string(name.substr(0, 2)) + "\\" + std::string(rest);
        name = rest;
    }
    std::string out = CurrentDirectory();
    // A drive's root already ends in a backslash ("C:\"), a deeper directory does not ("C:\QLM").
    if (out.back() != '\\') out += '\\';
    out.append(name);
    return out;
}

Failure FailureOf(int code, std::string_view operation, std::string_view name) {
    if (code == kOk) return {};
    return {Error(code), std::string(operation), FullName(name)};
}

std::string Describe(const Failure& failure) {
    return failure.operation + " " + failure.path + " (" + CodeText(failure.code) + ")";
}

} // namespace dos
