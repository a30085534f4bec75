// Key codes of the screens. ReadKeyByte gives the console's key bytes (platform/keys.h: ordinary
// keys, and 0 followed by a scan code); GetKey folds an extended key into one code, its scan code
// + 128 taken modulo 256, so a plain character of code 128 or more looks like an extended key.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace scr {

constexpr uint8_t Folded(uint8_t scan) { return static_cast<uint8_t>(scan + 128); }

// Key codes as GetKey returns them.
enum Key : uint8_t {
    KeyBackspace = keys::Backspace,
    KeyTab = keys::Tab,
    KeyEnter = keys::Enter,
    KeyEscape = keys::Escape,
    KeyF1 = Folded(keys::ScanF1),
    KeyF2 = Folded(keys::ScanF2),
    KeyF3 = Folded(keys::ScanF3),
    KeyF4 = Folded(keys::ScanF4),
    KeyF5 = Folded(keys::ScanF5),
    KeyF6 = Folded(keys::ScanF6),
    KeyF7 = Folded(keys::ScanF7),
    KeyF8 = Folded(keys::ScanF8),
    KeyF9 = Folded(keys::ScanF9),
    KeyF10 = Folded(keys::ScanF10),
    KeyHome = Folded(keys::ScanHome),
    KeyUp = Folded(keys::ScanUp),
    KeyPgUp = Folded(keys::ScanPgUp),
    KeyLeft = Folded(keys::ScanLeft),
    KeyRight = Folded(keys::ScanRight),
    KeyEnd = Folded(keys::ScanEnd),
    KeyDown = Folded(keys::ScanDown),
    KeyPgDn = Folded(keys::ScanPgDn),
    KeyIns = Folded(keys::ScanIns),
    KeyDel = Folded(keys::ScanDel)
};

} // namespace scr
