#include "qlmtool/json_line.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "texts/format.h"

namespace tool {

namespace {

// Numbers the files hold as whole numbers (dates, times, points) print without a fraction.
bool Whole(double value) { return std::isfinite(value) && value == std::floor(value); }

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DaysIn(int64_t year, int64_t month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : days[month - 1];
}

Json Stamp(double number, bool valid, std::string (*text)(double), const std::string& iso) {
    Json j;
    j["number"] = RealJson(number);
    if (valid && Whole(number))
        j["text"] = platform::Cp437ToUtf8(text(number));
    else
        j["text"] = nullptr;
    if (iso.empty())
        j["iso"] = nullptr;
    else
        j["iso"] = iso;
    return j;
}

} // namespace

Json TextJson(std::string_view cp437) {
    // Only the printable range goes through the code page table: its glyphs for 1-31 would
    // hide what the file really holds.
    std::string utf8;
    for (unsigned char c : cp437) {
        if (c < 0x20 || c == 0x7F)
            utf8 += static_cast<char>(c);
        else
            utf8 += platform::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
    return utf8;
}

Json RealJson(double value) {
    if (Whole(value) && std::fabs(value) < 9007199254740992.0) // 2^53: exact as an integer
        return static_cast<int64_t>(value);
    return value; // not finite: null
}

std::string IsoDate(double dateNumber) {
    if (!Whole(dateNumber) || dateNumber < 0 || dateNumber >= 1e9) return {};
    auto n = static_cast<int64_t>(dateNumber);
    int64_t year = n / 100000, month = n / 1000 % 100, day = n / 10 % 100;
    if (year < 1980 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day));
    return text;
}

std::string IsoTime(double timeNumber) {
    if (!Whole(timeNumber) || timeNumber < 0 || timeNumber >= 240000) return {};
    auto t = static_cast<int64_t>(timeNumber);
    int64_t hour = t / 10000, minute = t / 100 % 100, second = t % 100;
    if (minute > 59 || second > 59) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(hour),
                  static_cast<int>(minute), static_cast<int>(second));
    return text;
}

Json DateJson(double dateNumber) {
    return Stamp(dateNumber, dateNumber >= 19800000 && dateNumber < 1e9, texts::DateText,
                 IsoDate(dateNumber));
}

Json TimeJson(double timeNumber) {
    return Stamp(timeNumber, timeNumber >= 0 && timeNumber < 240000, texts::TimeText,
                 IsoTime(timeNumber));
}

Json HexJson(const uint8_t* bytes, size_t n) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += hex[bytes[i] >> 4];
        s += hex[bytes[i] & 15];
    }
    return s;
}

std::string JsonLine(const Json& object) {
    // The texts are made valid UTF-8 above; replace guards the line should one not be.
    std::string line = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The library escapes the codes below 20h but leaves DEL, which is a control byte for a
    // terminal too. A raw DEL can only stand inside a string there.
    for (size_t at = line.find('\x7f'); at != std::string::npos; at = line.find('\x7f', at))
        line.replace(at, 1, "\\u007f");
    return line;
}

} // namespace tool
