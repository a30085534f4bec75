#include "qlmtool/host_files.h"

#include <cstdio>

#include "platform/dos.h"

namespace tool {

int LoadRecords(std::string_view name, uint32_t recordSize, RecordFile& out) {
    out = RecordFile{};
    out.recordSize = recordSize;
    dos::File f;
    int rc = dos::Open(f, name, 1, dos::Access::kRead);
    if (rc != dos::kOk) return rc;
    int64_t size = 0;
    rc = dos::ByteSize(f, size);
    if (rc == dos::kOk) {
        out.records = size / recordSize;
        out.trailingBytes = size % recordSize;
        out.bytes.resize(static_cast<size_t>(out.records * recordSize));
        uint32_t done = 0;
        if (!out.bytes.empty()) {
            rc = dos::ReadBlock(f, out.bytes.data(), static_cast<uint32_t>(out.bytes.size()), done);
            if (rc == dos::kOk && done != out.bytes.size()) rc = dos::kReadPastEnd;
        }
    }
    (void)dos::Close(f);
    return rc;
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "qlmtool: %s\n", message.c_str());
    return code;
}

} // namespace tool
