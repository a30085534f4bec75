// The JSON values of the dumped records: one object per record, written as one line, its fields
// in the order of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tool {

using Json = nlohmann::ordered_json;

// A text of the files (code page 437) in UTF-8; control codes stay control codes.
Json TextJson(std::string_view cp437);
// A Real6 value: whole numbers as integers, others as they are.
Json RealJson(double value);
// {"number": N, "text": as the screens show it or null, "iso": "1987-06-15" or null}.
Json DateJson(double dateNumber);
// {"number": N, "text": as the screens show it or null, "iso": "15:07:42" or null}.
Json TimeJson(double timeNumber);
// Raw bytes as lower-case hexadecimal.
Json HexJson(const uint8_t* bytes, size_t n);

// The ISO 8601 forms, empty when the number is no date (or time) a record can hold: a date of
// the years 1980 to 9999 with a real month and day, a time of 00:00:00 to 23:59:59.
std::string IsoDate(double dateNumber);
std::string IsoTime(double timeNumber);

// The object as one line of JSON, without the line end.
std::string JsonLine(const Json& object);

} // namespace tool
