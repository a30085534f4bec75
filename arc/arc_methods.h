// The ARC methods this system decodes, one row each: the number in the member header, the text
// the member list shows, the decoder, and the texts of the decoder's failures. Adding a method
// is a row here, its decoder file and its test.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "arc/arc_decode.h"

namespace arc {

// Who is told of a failure: the archive menu's boxes or qlmtool's lines on standard error.
enum class Voice { kMenu, kTool };

// A failure and its texts. "{name}" stands for the member's name, "{bits}" for the code
// width a method 8 member asks for. An empty text is shown as nothing.
struct FailureTexts {
    UnpackResult code = UnpackResult::kOk;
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

// The text of a member's failure as the voice says it, without the frame each caller puts
// around it ("ABORTING: ", "qlmtool: NAME: "). The failures of every method (the archive ending
// inside the member, a wrong length, an unknown method) first, then those of its row.
std::string FailureText(int method, UnpackResult code, Voice voice, std::string_view name = {},
                        int bits = 0);

} // namespace arc
