// The duplicate report: every pair of users who share a phone number or a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "reports/report_result.h"

namespace reports {

constexpr const char* kDuplicateReportName = "DUPES.TXT";

// DUPES.TXT from one read of the user file through a handle of its own; progress, when given,
// has the RecordNumber of every user as it is read. The older report stays unless the new one
// is written whole.
using DuplicateProgress = std::function<void(int64_t recordNumber)>;
[[nodiscard]] ReportResult MakeDuplicateReport(const DuplicateProgress& progress = {});

// The text of DUPES.TXT (CRLF line ends) for the user records in users, dated with dateText.
// Lines come as the pairwise comparison gives them: for each user i whose Deleted byte is 0,
// for each later user j (deleted or not), the phone line, then the password line. The pairs
// are found in memory from one read of the file, so the cost follows the number of lines, not
// n x n.
std::string DuplicateText(std::span<const uint8_t> users, std::string_view dateText);
// The same text handed to sink in pieces of bounded size, in order.
void WriteDuplicates(std::span<const uint8_t> users, std::string_view dateText,
                     const std::function<void(std::string_view)>& sink);

} // namespace reports
