/*
 * Turns a typed MM/DD/YY answer into the date number stored in user records, or into the reason it
 * was refused. ParseLogonDate does the splitting and checking without touching the screen;
 * ReadLogonDate wraps it and shows the matching text in an error box.
 */
#include "usereditor/users/date_entry.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "usereditor/session/editor_screen.h"
#include "usereditor/users/prompt.h"

namespace ue::users {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so it must already be checked to lie in 1 to 12.
int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 0 = Sunday.
int Weekday(int y, int m, int d) {
    // Month offsets for the weekday sum. January and February count with the year before, so that
    // a leap day only affects the dates after it.
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Shorter text, even empty, passes through as it is.
std::string FirstTwo(std::string_view s) { return std::string(s.substr(0, 2)); }

} // namespace

// Writes dateNumber only on success; after a refusal the caller's value is unchanged. For "3/5/04"
// the slash is at 1, so the day text is 6 - 1 - 4 = 1 character, "5".
DateCheck ParseLogonDate(std::string_view answer, double& dateNumber) {
    size_t slash = answer.find('/');
    std::string_view monthText, dayText;
    if (slash != std::string_view::npos) {
        monthText = answer.substr(0, slash);
        // The day runs from after the first "/" to before the "/YY" of the last three.
        if (answer.size() >= slash + 4)
            dayText = answer.substr(slash + 1, answer.size() - slash - 4);
    }
    std::string_view yearText = answer.size() >= 2 ? answer.substr(answer.size() - 2) : answer;

    int month = 0, day = 0, year = 0;
    // An answer without a slash has an empty month text and is refused here.
    if (!ToNumber(FirstTwo(monthText), month) || month < 1 || month > 12) return DateCheck::kMonth;
    // Text that is no number becomes 0, which the range check refuses.
    if (!ToNumber(FirstTwo(dayText), day)) day = 0;
    if (day < 1 || day > 31) return DateCheck::kDay;
    if (!ToNumber(FirstTwo(yearText), year)) year = 0;
    // Two digits cover 1980 to 2079: 80 gives 1980, 79 gives 2079.
    year = year >= 80 && year <= 99 ? 1900 + year : 2000 + year;
    if (year < 1980 || year > 2099) return DateCheck::kYear;
    // The calendar has no 30 February: such a date is refused like a day out of range.
    if (day > DaysInMonth(year, month)) return DateCheck::kNoSuchDay;
    // 12/25/95, a Monday, gives 199500000 + 12000 + 250 + 1 = 199512251.
    dateNumber = double(year) * 100000 + month * 1000 + day * 10 + Weekday(year, month, day);
    return DateCheck::kOk;
}

const char* DateCheckText(DateCheck check) {
    switch (check) {
    case DateCheck::kMonth:
        return "Month out of range i.e. <> 1-12";
    case DateCheck::kDay:
    case DateCheck::kNoSuchDay:
        return "Date out of range i.e. <> 1-31";
    case DateCheck::kYear:
        return "Year out of range i.e. <> 1980-2099";
    case DateCheck::kOk:
        break;
    }
    return "";
}

bool ReadLogonDate(std::string_view answer, double& dateNumber) {
    DateCheck check = ParseLogonDate(answer, dateNumber);
    if (check == DateCheck::kOk) return true;
    session::ErrorBox(DateCheckText(check));
    return false;
}

} // namespace ue::users
