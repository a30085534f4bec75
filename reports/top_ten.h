// The top-ten bulletins: one algorithm, three parameter sets.
#pragma once

#include "reports/report_result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace reports {

struct TopTenKind {
    std::string_view fileName;
    size_t countOffset; // the counted signed 16-bit field in the user record
    std::string_view heading;
    std::string_view prefix;
    std::string_view suffix;
};

extern const TopTenKind Posters;
extern const TopTenKind Uploaders;
extern const TopTenKind Downloaders;

// True for the names that never take part (the host's own accounts and "SYSOP"), compared
// upper-cased.
bool IsExcludedName(std::string_view name);

// The whole bulletin text (CRLF line ends) for the user records in users (whole records only),
// dated with dateText. Every qualifying user is ranked, not only the first 1000.
std::string TopTenText(const TopTenKind& kind, std::span<const uint8_t> users,
                       std::string_view dateText);

// Reads the user file once, through a handle of its own, and writes the kind's file.
[[nodiscard]] ReportResult WriteTopTen(const TopTenKind& kind);

} // namespace reports
