// libFuzzer target over the archive decoding core: the header reader and every decoder.
//
// An input that starts with the marker 26 is read as an archive, each member decoded in turn;
// any other input is one member's data, its first byte choosing the method (1 to 9).
#include <cstddef>
#include <cstdint>

#include "fileeditor/arc/arc_decode.h"
#include "fileeditor/arc/arc_format.h"

using namespace fe::arc;

namespace {

ByteReader reader;
ByteWriter writer;
constexpr int kMaxMembersRead = 4096;

// One decoder for the whole run, its tables cleared for every input so that each run of an
// input is the same (a fresh allocation per input costs more than the decoding).
Decoder& FreshDecoder() {
    static Decoder d;
    AllocateTables(d);
    *d.tables = DecodeTables{};
    d.rleLast = 0;
    d.in = &reader;
    d.out = &writer;
    return d;
}

void DecodeArchive(const uint8_t* data, size_t size) {
    OpenMemoryReader(reader, data, size);
    Decoder& d = FreshDecoder();
    for (int m = 0; m < kMaxMembersRead; ++m) {
        HeaderRead h = ReadHeaderBytes(reader);
        if (h.result != HeaderResult::kMember) break;
        OpenDiscardWriter(writer);
        uint64_t end = reader.position + ArcSize(h.header);
        (void)UnpackData(d, h.method, ArcSize(h.header));
        (void)CloseWriter(writer);
        SeekReader(reader, end);
    }
    CloseReader(reader);
}

void DecodeData(const uint8_t* data, size_t size) {
    int method = data[0] % 9 + 1;
    OpenMemoryReader(reader, data + 1, size - 1);
    OpenDiscardWriter(writer);
    Decoder& d = FreshDecoder();
    (void)UnpackData(d, method, uint32_t(size - 1));
    (void)CloseWriter(writer);
    CloseReader(reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] == rec::kArcMarker) {
        DecodeArchive(data, size);
    } else {
        DecodeData(data, size);
    }
    return 0;
}
