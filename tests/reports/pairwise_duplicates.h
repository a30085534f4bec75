// The duplicate report as the plain pairwise comparison: for each user i that is not deleted,
// every later user j is looked at again. The fast report must give the same text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "records/codec.h"
#include "reports/duplicates_testing.h"

namespace reports_test {

// LenStrings compared as texts: the length (capped) and the characters, nothing behind them.
inline bool SameText(const uint8_t* a, const uint8_t* b, int cap) {
    const int la = std::min<int>(a[0], cap);
    const int lb = std::min<int>(b[0], cap);
    return la == lb && std::memcmp(a + 1, b + 1, static_cast<size_t>(la)) == 0;
}

inline std::string PairwiseDuplicateText(std::span<const uint8_t> users, std::string_view date) {
    const size_t n = users.size() / 337;
    std::string text = "\r\n\r\n" + reports::DuplicateHeading(date) + "\r\n\r\n";
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* a = users.data() + i * 337;
        if (a[195] != 0) continue;
        for (size_t j = i + 1; j < n; ++j) {
            const uint8_t* b = users.data() + j * 337;
            if (SameText(a + 107, b + 107, 13)) {
                text += reports::PhoneLine(
                    i + 1, rec::GetLenString(a, 30), rec::GetLenString(a + 107, 13), j + 1,
                    rec::GetLenString(b, 30), rec::GetLenString(b + 107, 13));
                text += "\r\n";
            }
            if (SameText(a + 94, b + 94, 12)) {
                text += reports::PasswordLine(i + 1, rec::GetLenString(a, 30), j + 1,
                                              rec::GetLenString(b, 30));
                text += "\r\n";
            }
        }
    }
    return text + "\r\n";
}

} // namespace reports_test
