// Date, time and number formatting, file dates and disk space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace texts {

// DateNumber: year * 100000 + month * 1000 + day * 10 + weekday. TimeNumber: HHMMSS.
double CurrentDateNumber();
double CurrentTimeNumber();
std::string DateText(double dateNumber);
// The names DateText uses: months 1-12, weekdays 0-6 (Sunday first).
inline constexpr std::string_view kMonthNames[12] = {
    "Jan.", "Feb.", "Mar.", "Apr.", "May", "June", "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
inline constexpr std::string_view kDayNames[7] = {"Sun.", "Mon.", "Tue.", "Wed.",
                                                  "Thr.", "Fri.", "Sat."};
inline constexpr std::string_view kNoDateName = "???"; // a month or weekday the tables lack
// DateText made into out, which holds at least kDateTextMax bytes; the length of the text.
constexpr size_t kDateTextMax = 64;
size_t DateTextTo(double dateNumber, char* out);
std::string TimeText(double timeNumber);

std::string HexWord(uint16_t value);
// The decimal value with blanks in front up to width characters (a longer number stays whole).
std::string RightAligned(int64_t value, int width);
std::string PadFileName(std::string_view name);
std::string UpperPath(std::string_view path);
bool FileExists(std::string_view name);
// Free bytes of a drive (0 = current, 1 = A, ...) and the percentage free; 0 and 0 for a drive
// that does not exist.
double DiskFree(int drive, int& percentFree);

} // namespace texts
