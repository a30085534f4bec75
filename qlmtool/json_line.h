// A JSON object written as one line, field by field in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

class JsonLine {
public:
    JsonLine& Text(std::string_view key, std::string_view cp437); // converted to UTF-8
    JsonLine& Int(std::string_view key, int64_t value);
    JsonLine& Real(std::string_view key, double value);
    JsonLine& Bool(std::string_view key, bool value);
    JsonLine& Raw(std::string_view key, std::string_view json); // already JSON
    JsonLine& Date(std::string_view key, double dateNumber);    // {"number":..,"text":..}
    JsonLine& Time(std::string_view key, double timeNumber);
    JsonLine& Hex(std::string_view key, const uint8_t* bytes, size_t n);
    std::string Finish(); // the line, with "}" and no line end

private:
    void Key(std::string_view key);
    JsonLine& Stamp(std::string_view key, double number, bool valid, std::string (*text)(double));
    std::string out_ = "{";
};

std::string JsonString(std::string_view utf8);
std::string JsonNumber(double value);

} // namespace tool
