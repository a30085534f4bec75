// Reading the host's record files whole, without changing them or blocking the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

struct RecordFile {
    std::vector<uint8_t> bytes; // the whole records only
    int64_t records = 0;
    int64_t trailingBytes = 0; // a partial record at the end
    const uint8_t* Record(int64_t i) const { return bytes.data() + i * recordSize; }
    uint32_t recordSize = 1;
};

// Reads a file of fixed-size records with read-only access and no lock. Returns the DOS error
// code (0 on success).
[[nodiscard]] int LoadRecords(std::string_view name, uint32_t recordSize, RecordFile& out);

// "Runtime" failures and usage errors of a subcommand: one line on standard error.
int Fail(int code, const std::string& message);

// Code page 437 text as it may reach a terminal: control bytes escaped as \xHH (a name from a
// file must not clear the screen or move the cursor), the rest as UTF-8.
std::string Shown(std::string_view cp437);

} // namespace tool
