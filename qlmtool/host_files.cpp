#include "qlmtool/host_files.h"

#include <cstdio>

#include "platform/dos.h"
#include "platform/process.h"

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
    std::fprintf(stderr, "qlmtool: %s\n", Shown(message).c_str());
    return code;
}

std::string Shown(std::string_view cp437) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : cp437) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += platform::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
        }
    }
    return out;
}

} // namespace tool
