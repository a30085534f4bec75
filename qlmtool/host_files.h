// Reading the host's record files without changing them or blocking the host, and saying why one
// cannot be used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tool {

// What a scan of a record file found.
struct RecordScan {
    int64_t records = 0;       // whole records handed over
    int64_t trailingBytes = 0; // a partial record at the end
};

// Reads a file of fixed-size records with read-only access and no lock, a block of records at a
// time, and hands every whole record to take with its number (1-based) until take answers false.
// Only one block is held, whatever the file's size. Returns the DOS error code (0 on success).
using RecordVisitor = std::function<bool(int64_t number, const uint8_t* record)>;
[[nodiscard]] int ScanRecords(std::string_view name, uint32_t recordSize, const RecordVisitor& take,
                              RecordScan& scan);

// Why the named host file cannot be opened (for reading, or for reading and writing as the
// editors open it), as the text after "NAME: "; empty when it can.
std::string OpenProblem(std::string_view name, bool readWrite);
// The text for a DOS error code met while reading a file that could be opened.
std::string ReadProblem(int code);

// "Runtime" failures and usage errors of a subcommand: one line on standard error.
int Fail(int code, const std::string& message);

} // namespace tool
