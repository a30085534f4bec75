// The ARC methods this system decodes, one row each: the number in the member header, the text
// the member list shows, the decoder, and the texts of the decoder's failures; beside them the
// texts of the failures any archive may end in, its headers' included. Adding a method is a row
// here, its decoder file with its header, and its test.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"

namespace arc {

// Who is told of a failure: the archive menu's boxes or qlmtool's lines on standard error.
enum class Voice { kMenu, kTool };

// How reading an archive failed: at a header, or in a member's data.
using Failure = std::variant<HeaderResult, UnpackResult>;

// A failure and its texts. "{name}" stands for the member's name, "{path}" for the archive's,
// "{bits}" for the code width a method 8 member asks for. An empty text is shown as nothing.
struct FailureTexts {
    Failure code = UnpackResult::kOk;
    const char* menu = "";
    const char* tool = "";
};

struct Method {
    int number = 0;
    const char* listed = ""; // the member list's column: 16 characters, of which 14 are shown
    UnpackResult (*decode)(Decoder& d) = nullptr;
    bool tables = false; // decodes with the DecodeTables
    std::array<FailureTexts, 2> failures{};
};

// The row of a method number, or null when no method has it.
const Method* FindMethod(int number);
// The highest method number: a header with a higher one is no member of this system's.
int HighestMethod();

// What a failure's text is filled in with, each as the caller shows it.
struct FailureFields {
    std::string_view name; // the member's name (a header of an unknown method: the name after it)
    std::string_view path; // the archive's path
    int bits = 0;          // Decoder::maxBits
};

// The text of a failure as the voice says it, without the frame each caller puts around it
// ("ABORTING: ", "qlmtool: NAME: "); empty for a header that was read (kMember, kEnd) and a
// decoding that ended well. The failures of every archive (its headers, the archive ending
// inside a member, a wrong length, an unknown method) first, then those of the member's row.
std::string FailureText(int method, Failure failure, Voice voice, const FailureFields& fields = {});

} // namespace arc
