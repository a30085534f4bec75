/*
 * Reads files of fixed-size records a block at a time, and puts into words why a file cannot be
 * used. OpenRecords prepares a RecordReader, and NextRecord then moves through it until it returns
 * nullptr. A read error ends that loop just as the end of the file does, so callers look at the
 * reader's error afterwards. Messages go out through Fail, which makes them fit for the terminal.
 */
#include "qlmtool/host_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "platform/process.h"

namespace tool {

int OpenRecords(RecordReader& reader, std::string_view name, uint32_t recordSize) {
    constexpr size_t kBlockBytes = 256 * 1024;
    (void)dos::Close(reader.file);
    // The old file is closed before this, as the reset drops its handle, block and counters.
    reader = RecordReader{};
    // At least 1, because the size is a divisor below.
    reader.recordSize = std::max<uint32_t>(recordSize, 1);
    int rc = dos::Open(reader.file, name, reader.recordSize, dos::Access::kRead);
    if (rc != dos::kOk) return rc;
    int64_t size = 0;
    rc = dos::ByteSize(reader.file, size);
    if (rc != dos::kOk) {
        (void)dos::Close(reader.file);
        return rc;
    }
    // 2050 bytes in records of 1000 give 2 records and 50 trailing bytes.
    reader.records = size / reader.recordSize;
    reader.trailingBytes = size % reader.recordSize;
    // Whole records only, and at least one however large: records of 1000 bytes give 262 of them,
    // 262000 bytes.
    reader.block.resize(std::max<size_t>(kBlockBytes / reader.recordSize, 1) * reader.recordSize);
    return dos::kOk;
}

// The pointer leads into the reader's block, so it is good only until a later call refills that
// block.
const uint8_t* NextRecord(RecordReader& reader) {
    if (reader.next == reader.inBlock) {
        if (reader.ended || !dos::IsOpen(reader.file)) return nullptr;
        const uint32_t perBlock = static_cast<uint32_t>(reader.block.size() / reader.recordSize);
        reader.next = reader.inBlock = 0;
        reader.error = dos::ReadBlock(reader.file, reader.block.data(), perBlock, reader.inBlock);
        // A short block is the last. Records that came with it are still handed out, even after an
        // error; a file that exactly fills its blocks takes one more read, which brings none.
        reader.ended = reader.error != dos::kOk || reader.inBlock < perBlock;
        if (reader.ended) (void)dos::Close(reader.file);
        if (reader.inBlock == 0) return nullptr;
    }
    return reader.block.data() + size_t{reader.next++} * reader.recordSize;
}

std::string OpenProblem(std::string_view name, bool readWrite) {
    dos::File f;
    const int rc = dos::Open(f, name, 1, readWrite ? dos::Access::kReadWrite : dos::Access::kRead);
    if (rc == dos::kOk) {
        (void)dos::Close(f);
        return {};
    }
    // A path that is missing reads the same as a file that is missing.
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) {
        // Relative names are looked up in the home; say where that is.
        const bool relative = name.size() < 2 || name[1] != ':';
        return relative ? "not found in the current directory " + dos::CurrentDirectory()
                        : std::string("not found");
    }
    if (rc == dos::kAccessDenied) {
        // One DOS code covers several causes, so they are told apart here, the directory first.
        if (dos::DirectoryExists(name)) return "is a directory, not a file";
        if (!dos::Exists(name)) return "is not a plain file (a FIFO, a device or a socket)";
        if (readWrite && dos::IsReadOnly(name))
            return "is read-only, and it is opened for reading and writing, as the editors do";
        return "access denied";
    }
    return "cannot be opened (DOS error " + dos::CodeText(rc) + ")";
}

std::string ReadProblem(std::string_view name, int code) {
    std::string why = OpenProblem(name, false);
    // The file may open now although the earlier read failed; then only the code is left to
    // report.
    return why.empty() ? "cannot be read (DOS error " + dos::CodeText(code) + ")" : why;
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "qlmtool: %s\n", Shown(message).c_str());
    return code;
}

namespace {

std::string Escaped(std::string_view text, bool fromCp437) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    // Unsigned, so that bytes from 0x80 up do not compare as negative; 0x1B becomes \x1b.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80 || !fromCp437) {
            out += char(c);
        } else {
            out += platform::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
        }
    }
    return out;
}

} // namespace

std::string Shown(std::string_view cp437) { return Escaped(cp437, true); }

std::string ShownLinuxPath(std::string_view path) { return Escaped(path, false); }

} // namespace tool
