// Reading the host's record files without changing them or blocking the host, and saying why one
// cannot be used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace tool {

// A file of fixed-size records read with read-only access and no lock, one block of records at a
// time: only that block is held, whatever the file's size.
struct RecordReader {
    dos::File file;
    uint32_t recordSize = 1;
    std::vector<uint8_t> block;
    uint32_t inBlock = 0;      // whole records in the block
    uint32_t next = 0;         // the next of them to hand out
    bool ended = false;        // the file gave its last block
    int error = 0;             // the DOS error code that ended the reading early
    int64_t records = 0;       // whole records in the file when it was opened
    int64_t trailingBytes = 0; // a partial record at the end
};

// Opens the file; returns the DOS error code (0 on success).
[[nodiscard]] int OpenRecords(RecordReader& reader, std::string_view name, uint32_t recordSize);
// The next whole record, or nullptr at the end of the file or on a read error (then in error);
// the file is closed when nullptr comes.
const uint8_t* NextRecord(RecordReader& reader);

// Why the named host file cannot be opened (for reading, or for reading and writing as the
// editors open it), as the text after "NAME: "; empty when it can.
std::string OpenProblem(std::string_view name, bool readWrite);
// The text for a DOS error code met while opening or reading a file: OpenProblem's text when the
// file cannot be opened, otherwise the read error.
std::string ReadProblem(std::string_view name, int code);

// "Runtime" failures and usage errors of a subcommand: one line on standard error.
int Fail(int code, const std::string& message);

// Code page 437 text as it may reach a terminal: control bytes escaped as \xHH (a name from a
// file must not clear the screen or move the cursor), the rest as UTF-8.
std::string Shown(std::string_view cp437);
// A Linux path as the operator typed it (the terminal's own bytes): control bytes escaped, the
// rest as it is.
std::string ShownLinuxPath(std::string_view path);

} // namespace tool
