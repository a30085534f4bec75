#include "qlmtool/host_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/dos.h"

namespace tool {

int ScanRecords(std::string_view name, uint32_t recordSize, const RecordVisitor& take,
                RecordScan& scan) {
    constexpr size_t kBlockBytes = 256 * 1024;
    scan = RecordScan{};
    dos::File f;
    int rc = dos::Open(f, name, recordSize, dos::Access::kRead);
    if (rc != dos::kOk) return rc;
    int64_t size = 0;
    rc = dos::ByteSize(f, size);
    if (rc == dos::kOk) scan.trailingBytes = size % recordSize;
    const uint32_t perBlock = static_cast<uint32_t>(std::max<size_t>(kBlockBytes / recordSize, 1));
    std::vector<uint8_t> block(size_t{perBlock} * recordSize);
    for (bool more = rc == dos::kOk; more;) {
        uint32_t done = 0;
        rc = dos::ReadBlock(f, block.data(), perBlock, done);
        for (uint32_t k = 0; k < done && more; ++k)
            more = take(++scan.records, block.data() + size_t{k} * recordSize);
        if (rc != dos::kOk || done < perBlock) more = false;
    }
    (void)dos::Close(f);
    return rc;
}

std::string OpenProblem(std::string_view name, bool readWrite) {
    dos::File f;
    const int rc = dos::Open(f, name, 1, readWrite ? dos::Access::kReadWrite : dos::Access::kRead);
    if (rc == dos::kOk) {
        (void)dos::Close(f);
        return {};
    }
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) {
        // Relative names are looked up in the home; say where that is.
        const bool relative = name.size() < 2 || name[1] != ':';
        return relative ? "not found in the current directory " + dos::CurrentDirectory()
                        : std::string("not found");
    }
    if (rc == dos::kAccessDenied) {
        if (dos::DirectoryExists(name)) return "is a directory, not a file";
        if (!dos::Exists(name)) return "is not a plain file (a FIFO, a device or a socket)";
        if (readWrite && dos::IsReadOnly(name))
            return "is read-only, and it is opened for reading and writing, as the editors do";
        return "access denied";
    }
    return "cannot be opened (DOS error " + std::to_string(rc) + ")";
}

std::string ReadProblem(int code) {
    return "cannot be read (DOS error " + std::to_string(code) + ")";
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "qlmtool: %s\n", message.c_str());
    return code;
}

} // namespace tool
