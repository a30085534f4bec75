// libFuzzer target over the archive decoding core, held against the reference decoder: the
// header reader and every decoder, each member's bytes, CRC, result and run-length byte, as the
// program decodes a member (held to the length its header states).
//
// An input that starts with the marker 26 is read as an archive, each member decoded in turn
// and checked no further than its stated length and a cap; any other input is one member's
// data, its first byte choosing the method (1 to 9), decoded as a member stating a few lengths
// around the one the reference decodes it to, checked as far as the cap. Any difference stops
// the run with its description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/arc/decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const arcref::Verdict v =
        arcref::CheckInput(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!v.difference.empty()) {
        std::fprintf(stderr, "decoders differ from the reference: %s\n", v.difference.c_str());
        std::abort();
    }
    return 0;
}
