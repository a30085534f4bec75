// Decoding of what a terminal sends for a key into the DOS key bytes of console.h. Kept apart
// from the terminal back end so that it can be tested with plain strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct DecodedKey {
    size_t consumed;      // input bytes used; 0 = an incomplete sequence, wait for more
    std::string bytes;    // key bytes for the console: a CP437 byte, or 0 and a scan code; may be
                          // empty for input that is no key of the console (unknown sequences)
    bool refused = false; // a typed character whose code page 437 code is a control code (U+263A
                          // is 01h): only the control keys themselves edit, so it gives no key
                          // and the back end sounds the error beep
};

// Decodes the key at the start of raw terminal input. moreMayCome says whether further bytes
// could still arrive (false after the escape delay): an escape or partial UTF-8 sequence is
// then taken as it stands.
DecodedKey DecodeTerminalKey(std::string_view raw, bool moreMayCome);

} // namespace platform
