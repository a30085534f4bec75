// The MM/DD/YY answer of the last-logon prompts, with its three range errors.
#pragma once

#include <string_view>

namespace ue::users {

enum class DateCheck { kOk, kMonth, kDay, kYear, kNoSuchDay };

// Splits and checks an answer; on kOk, dateNumber is the date number with its weekday.
DateCheck ParseLogonDate(std::string_view answer, double& dateNumber);
// The error box text of a failed check.
const char* DateCheckText(DateCheck check);
// Parses the answer and shows the error box when it fails; true with the date number on success.
bool ReadLogonDate(std::string_view answer, double& dateNumber);

} // namespace ue::users
