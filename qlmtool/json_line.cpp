#include "qlmtool/json_line.h"

#include <charconv>
#include <cmath>

#include "platform/process.h"
#include "screen/format.h"

namespace tool {

std::string JsonString(std::string_view utf8) {
    std::string s = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            s += "\\\"";
            break;
        case '\\':
            s += "\\\\";
            break;
        case '\n':
            s += "\\n";
            break;
        case '\r':
            s += "\\r";
            break;
        case '\t':
            s += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) { // DEL is a control byte for a terminal
                static const char* hex = "0123456789abcdef";
                s += "\\u00";
                s += hex[c >> 4];
                s += hex[c & 15];
            } else {
                s += static_cast<char>(c);
            }
        }
    }
    return s + "\"";
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void JsonLine::Key(std::string_view key) {
    if (out_.size() > 1) out_ += ",";
    out_ += JsonString(key);
    out_ += ":";
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view cp437) {
    // Control codes stay control codes in JSON; only the printable range goes through the
    // code page table (its glyphs for 1-31 would hide what the file really holds).
    std::string utf8;
    for (unsigned char c : cp437) {
        if (c < 0x20 || c == 0x7F)
            utf8 += static_cast<char>(c);
        else
            utf8 += platform::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
    Key(key);
    out_ += JsonString(utf8);
    return *this;
}

JsonLine& JsonLine::Int(std::string_view key, int64_t value) {
    Key(key);
    out_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Real(std::string_view key, double value) {
    Key(key);
    out_ += JsonNumber(value);
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Raw(std::string_view key, std::string_view json) {
    Key(key);
    out_ += json;
    return *this;
}

// A date or time field: its number, and its text where the number is one the calendar knows.
JsonLine& JsonLine::Stamp(std::string_view key, double number, bool valid,
                          std::string (*text)(double)) {
    Key(key);
    out_ += "{\"number\":" + JsonNumber(number) + ",\"text\":";
    out_ += valid && number == std::floor(number) ? JsonString(platform::Cp437ToUtf8(text(number)))
                                                  : std::string("null");
    out_ += "}";
    return *this;
}

JsonLine& JsonLine::Date(std::string_view key, double dateNumber) {
    return Stamp(key, dateNumber, dateNumber >= 19800000 && dateNumber < 1e9, scr::DateText);
}

JsonLine& JsonLine::Time(std::string_view key, double timeNumber) {
    return Stamp(key, timeNumber, timeNumber >= 0 && timeNumber < 240000, scr::TimeText);
}

JsonLine& JsonLine::Hex(std::string_view key, const uint8_t* bytes, size_t n) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += hex[bytes[i] >> 4];
        s += hex[bytes[i] & 15];
    }
    Key(key);
    out_ += JsonString(s);
    return *this;
}

std::string JsonLine::Finish() { return out_ + "}"; }

} // namespace tool
