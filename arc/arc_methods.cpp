#include "arc/arc_methods.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "arc/arc_crunch.h"
#include "arc/arc_decode_put.h"
#include "arc/arc_lzw.h"
#include "arc/arc_squeeze.h"

namespace arc {

namespace {

// Stored and packed data: the reader's buffer goes out a span at a time.
template <bool kRle> UnpackResult CopyData(Decoder& d) {
    for (uint32_t n; (n = CodedAtHand(d)) != 0;) {
        EmitSpan<kRle>(d, CodedBytes(d), n);
        TakeCoded(d, n);
    }
    NoteDataEnd(d);
    return UnpackResult::kOk;
}

constexpr FailureTexts kBadTree{UnpackResult::kBadTree, "File has an invalid decode tree",
                                "invalid decode tree"};
constexpr FailureTexts kStackOverflow{UnpackResult::kStackOverflow, "stack overflow",
                                      "damaged compressed data"};
constexpr FailureTexts kBadCodes{UnpackResult::kBadCodes, "stack overflow",
                                 "damaged compressed data"};
constexpr FailureTexts kBadMaxBits{UnpackResult::kBadMaxBits,
                                   "File packed with {bits} bits, I can only handle 12",
                                   "packed with a code width other than 12 bits"};

// The failures of any archive, whatever its members' methods: those of a header read, then
// those any member's data may end in.
constexpr FailureTexts kCommon[] = {
    {HeaderResult::kNotArchive, "{path} is not an archive", "not an ARC archive"},
    {HeaderResult::kLengthError, "Archive length error", "archive length error"},
    {HeaderResult::kShortHeader, "Archive length error",
     "archive length error: the file ends inside a member header"},
    {HeaderResult::kUnknownMethod, "What is file {name} in archive {path}", "unknown method"},
    {UnpackResult::kTruncated, "Archive length error", "archive ends inside the member"},
    {UnpackResult::kLengthError, "File {name} fails length check", "fails length check"},
    {UnpackResult::kBadMethod, "", "unknown method"},
};

// Methods 1 and 2 are both stored data (a method 1 header is read as method 2).
const Method kMethods[] = {
    {1, "   1-Stored-2   ", CopyData<false>, false, {}},
    {2, "   1-Stored-2   ", CopyData<false>, false, {}},
    {3, "   --Packed-3   ", CopyData<true>, false, {}},
    {4, "   Squeezed-4   ", Unsqueeze, true, {kBadTree}},
    {5,
     "   Crunched-5   ",
     [](Decoder& d) { return Uncrunch(d, false, false); },
     true,
     {kStackOverflow}},
    {6,
     "   Crunched-6   ",
     [](Decoder& d) { return Uncrunch(d, false, true); },
     true,
     {kStackOverflow}},
    {7,
     "   Crunched-7   ",
     [](Decoder& d) { return Uncrunch(d, true, true); },
     true,
     {kStackOverflow}},
    {8,
     "   Crunched-8   ",
     [](Decoder& d) { return UnpackLzw(d, 12, true); },
     true,
     {kBadMaxBits, kBadCodes}},
    {9, "   Squashed-9   ", [](Decoder& d) { return UnpackLzw(d, 13, false); }, true, {kBadCodes}},
};

const char* TextOf(const FailureTexts& f, Voice voice) {
    return voice == Voice::kMenu ? f.menu : f.tool;
}

// The text with its fields filled in, in one pass: a name or path may hold "{...}" itself.
std::string Filled(std::string_view text, const FailureFields& fields) {
    const std::string bits = std::to_string(fields.bits);
    const std::pair<std::string_view, std::string_view> values[] = {
        {"{name}", fields.name}, {"{path}", fields.path}, {"{bits}", bits}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool filled = false;
        for (const auto& [field, value] : values) {
            if (text.substr(i, field.size()) != field) continue;
            out += value;
            i += field.size();
            filled = true;
            break;
        }
        if (!filled) out += text[i++];
    }
    return out;
}

const FailureTexts* FindIn(const auto& rows, const Failure& failure) {
    for (const FailureTexts& f : rows)
        if (f.code == failure) return &f;
    return nullptr;
}

} // namespace

const Method* FindMethod(int number) {
    for (const Method& m : kMethods)
        if (m.number == number) return &m;
    return nullptr;
}

int HighestMethod() {
    int highest = 0;
    for (const Method& m : kMethods)
        if (m.number > highest) highest = m.number;
    return highest;
}

std::string FailureText(int method, Failure failure, Voice voice, const FailureFields& fields) {
    const FailureTexts* found = FindIn(kCommon, failure);
    // The member's own row first; a code its row does not name keeps the text another row
    // gives it.
    if (const Method* own = FindMethod(method); found == nullptr && own != nullptr)
        found = FindIn(own->failures, failure);
    for (const Method& m : kMethods) {
        if (found != nullptr) break;
        found = FindIn(m.failures, failure);
    }
    // Unused slots of a row hold kOk: a decoding that ended well has no text.
    if (found == nullptr || failure == Failure(UnpackResult::kOk)) return "";
    return Filled(TextOf(*found, voice), fields);
}

} // namespace arc
