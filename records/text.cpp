/*
 * Stateless helpers that take a view and return a new string, or for the number conversion a
 * success flag with the value.
 */
#include "records/text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rec {

std::string TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Compares against the a-z range directly, so the result does not depend on the locale.
std::string UpperCase(std::string_view text) {
    std::string r(text.substr(0, 255));
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

bool ConvertNumber(std::string_view text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    // Kept unsigned until the digits end, because -32768 has no positive 16-bit counterpart:
    // "-$8000" converts, "$8000" does not.
    long magnitude = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false; // nothing may follow the digits
        magnitude = magnitude * base + d;
        // Testing after each digit also stops a long digit string before it can overflow.
        if (magnitude > 32768) return false; // out of range, never wrapped
    }
    // Rejects an empty or blank text and a lone "-" or "$".
    if (digits == 0) return false;
    long v = negative ? -magnitude : magnitude;
    if (v > 32767) return false;
    value = int(v);
    return true;
}

} // namespace rec
