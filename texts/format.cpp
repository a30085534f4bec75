/*
 * Turns packed date and time numbers into text and back from the clock, and holds small helpers
 * for numbers, file names and disk space. A date or time is a double whose decimal digits are the
 * fields. The text functions first pass it through WholeNumber and then split it with integer
 * division, so a damaged record gives odd text but no undefined conversion. DateText only wraps
 * DateTextTo, which writes into the caller's buffer without allocating.
 */
#include "texts/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos.h"

namespace texts {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The whole part of a stored number; values no record should hold become 0.
int64_t WholeNumber(double v) {
    // Converting NaN or a value beyond the int64_t range is undefined, so such values stop here.
    // Up to 9.0e15, below 2^53, a double still holds every whole number exactly.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15) return 0;
    return int64_t(v);
}

} // namespace

double CurrentDateNumber() {
    platform::ClockReading c = platform::Now();
    // Monday, June 15, 1987 gives 198706151.
    return double(int64_t(c.year) * 100000 + c.month * 1000 + c.day * 10 + c.weekday);
}

double CurrentTimeNumber() {
    platform::ClockReading c = platform::Now();
    return double(c.hour * 10000 + c.minute * 100 + c.second);
}

size_t DateTextTo(double dateNumber, char* out) {
    int64_t n = WholeNumber(dateNumber);
    int64_t year = n / 100000;
    int64_t r = n - year * 100000;
    int64_t month = r / 1000;
    r -= month * 1000;
    int64_t day = r / 10;
    int64_t weekday = r - day * 10;
    char* o = out;
    auto put = [&o](std::string_view text) {
        std::memcpy(o, text.data(), text.size());
        o += text.size();
    };
    // Days and years of real dates are short: their digits are put directly.
    auto number = [&o, out](int64_t v) {
        if (v >= 0 && v < 10) {
            *o++ = char('0' + v);
        } else if (v >= 10 && v < 100) {
            *o++ = char('0' + v / 10);
            *o++ = char('0' + v % 10);
        } else if (v >= 1000 && v < 10000) {
            *o++ = char('0' + v / 1000);
            *o++ = char('0' + v / 100 % 10);
            *o++ = char('0' + v / 10 % 10);
            *o++ = char('0' + v % 10);
        } else {
            // Three-digit, five-digit and longer values and negative ones come here. The limit
            // counts from out, the start of the buffer, not from o.
            o = std::to_chars(o, out + kDateTextMax, v).ptr;
        }
    };
    // The last digit can be 7 to 9, and a negative number gives negative parts, so both are
    // checked before they index the tables.
    put(weekday >= 0 && weekday <= 6 ? kDayNames[weekday] : kNoDateName);
    *o++ = ' ';
    put(month >= 1 && month <= 12 ? kMonthNames[month - 1] : kNoDateName);
    *o++ = ' ';
    number(day);
    *o++ = ',';
    *o++ = ' ';
    number(year);
    return size_t(o - out);
}

std::string DateText(double dateNumber) {
    char text[kDateTextMax];
    // DateTextTo writes no terminating zero, so the length has to be passed on.
    return std::string(text, DateTextTo(dateNumber, text));
}

std::string TimeText(double timeNumber) {
    int64_t t = WholeNumber(timeNumber);
    int64_t hour = t / 10000;
    // Noon is already P.M., and hour 0 is shown as 12 A.M. For 140509 the result is "2:05 P.M.".
    std::string suffix = std::string(hour > 11 ? " P.M. " : " A.M. ").substr(0, 5);
    std::string hourText = hour == 0 ? "12" : std::to_string(hour > 12 ? hour - 12 : hour);
    std::string minutes = std::to_string((t - hour * 10000) / 100);
    if (minutes.size() != 2) minutes = "0" + minutes;
    return hourText + ":" + minutes + suffix;
}

std::string HexWord(uint16_t value) {
    std::string out(4, '0');
    // Fills from the right, the lowest four bits first, so leading zeros stay: 0x1AF gives "01AF".
    for (int i = 3; i >= 0; --i, value >>= 4) out[size_t(i)] = kHexDigits[value & 15];
    return out;
}

std::string RightAligned(int64_t value, int width) {
    std::string s = std::to_string(value);
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
    return s;
}

std::string PadFileName(std::string_view name) {
    std::string out(name.substr(0, 12));
    size_t dot = out.find('.');
    // Without a dot, or with the dot already at the 9th place or beyond, nothing moves.
    if (dot != std::string::npos && dot < 8) out.insert(dot, 8 - dot, ' ');
    return out.substr(0, 12);
}

std::string UpperPath(std::string_view path) {
    std::string out(path.substr(0, 70));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

bool FileExists(std::string_view name) {
    dos::File f;
    // A file counts as existing only if it can be opened, so one that is there but refused gives
    // false.
    if (dos::Open(f, name, 128) != dos::kOk) return false;
    (void)dos::Close(f);
    return true;
}

double DiskFree(int drive, int& percentFree) {
    percentFree = 0;
    int64_t free = dos::DiskFree(drive), total = dos::DiskSize(drive);
    if (free < 0 || total <= 0) return 0.0;
    // The division is done in double, since whole numbers would give 0 for any disk that is not
    // entirely free. The result is cut, not rounded: 999 of 1000 gives 99.
    percentFree = int(double(free) / double(total) * 100.0);
    return double(free);
}

} // namespace texts
