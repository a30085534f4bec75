// The lines of DUPES.TXT one at a time, for the plain pairwise check of the tests and the bench.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reports {

// The heading line and one duplicate line, without their line ends.
std::string DuplicateHeading(std::string_view dateText);
std::string PhoneLine(size_t i, std::string_view nameI, std::string_view phoneI, size_t j,
                      std::string_view nameJ, std::string_view phoneJ);
std::string PasswordLine(size_t i, std::string_view nameI, size_t j, std::string_view nameJ);

} // namespace reports
