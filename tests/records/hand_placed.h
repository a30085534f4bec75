// Record bytes placed by hand at the offsets the file descriptions give: the expectations of the
// record tests never come from the layout tables they check.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "records/layout.h"

namespace rectest {

inline void Place(std::span<uint8_t> record, int offset, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) record[size_t(offset++)] = b;
}

// A LenString: its length byte and its characters; the bytes behind them stay.
inline void PlaceText(std::span<uint8_t> record, int offset, std::string_view text) {
    record[size_t(offset)] = uint8_t(text.size());
    for (size_t i = 0; i < text.size(); ++i) record[size_t(offset) + 1 + i] = uint8_t(text[i]);
}

// The table line of a field, found by name at run time (nullptr when the table lacks it).
template <size_t N> const rec::Field* Named(const rec::Layout<N>& layout, std::string_view name) {
    for (const rec::Field& f : layout)
        if (f.name == name) return &f;
    return nullptr;
}

// An integer field read through its table line: signedness and width as the line says.
struct IntegerCase {
    const char* name;
    int element; // 0-based
    int64_t value;
};
template <size_t N>
void ExpectIntegers(const rec::Layout<N>& layout, const uint8_t* record,
                    std::initializer_list<IntegerCase> cases) {
    for (const IntegerCase& c : cases) {
        const rec::Field* f = Named(layout, c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->kind(), rec::Kind::kInteger) << c.name;
        EXPECT_EQ(rec::GetInteger(record, *f, c.element), c.value)
            << c.name << "[" << c.element << "]";
    }
}

} // namespace rectest
