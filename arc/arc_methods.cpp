#include "arc/arc_methods.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "arc/arc_decode_put.h"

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

// The failures any member may end in, whatever its method.
constexpr FailureTexts kCommon[] = {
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
    {5, "   Crunched-5   ", [](Decoder& d) { return Uncrunch(d, false, false); }, true,
     {kStackOverflow}},
    {6, "   Crunched-6   ", [](Decoder& d) { return Uncrunch(d, false, true); }, true,
     {kStackOverflow}},
    {7, "   Crunched-7   ", [](Decoder& d) { return Uncrunch(d, true, true); }, true,
     {kStackOverflow}},
    {8, "   Crunched-8   ", [](Decoder& d) { return UnpackLzw(d, 12, true); }, true,
     {kBadMaxBits, kBadCodes}},
    {9, "   Squashed-9   ", [](Decoder& d) { return UnpackLzw(d, 13, false); }, true,
     {kBadCodes}},
};

const char* TextOf(const FailureTexts& f, Voice voice) {
    return voice == Voice::kMenu ? f.menu : f.tool;
}

void Replace(std::string& text, std::string_view field, std::string_view value) {
    const size_t at = text.find(field);
    if (at != std::string::npos) text.replace(at, field.size(), value);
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

std::string FailureText(int method, UnpackResult code, Voice voice, std::string_view name,
                        int bits) {
    const char* found = "";
    for (const FailureTexts& f : kCommon)
        if (f.code == code) found = TextOf(f, voice);
    // The member's own method first; a code its row does not name keeps the text another
    // method gives it.
    const Method* own = FindMethod(method);
    for (const Method& m : kMethods) {
        if (*found != 0) break;
        for (const FailureTexts& f : (own != nullptr ? *own : m).failures)
            if (f.code == code && code != UnpackResult::kOk) found = TextOf(f, voice);
        own = nullptr;
    }
    std::string text = found;
    // The width first: a member's name may hold anything.
    Replace(text, "{bits}", std::to_string(bits));
    Replace(text, "{name}", name);
    return text;
}

} // namespace arc
