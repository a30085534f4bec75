// The key bytes of the DOS console, named once for the back ends that make them and the screens
// that read them. An ordinary key is one code page 437 byte; an extended key is a 0 byte followed
// by its scan code. The screens' folded codes (scan code + 128) are in screen/keys.h.
#pragma once

#include <cstdint>

namespace keys {

// Ordinary keys; a control character goes by its letter (^C is character 3).
constexpr uint8_t ExtendedPrefix = 0; // the first byte of an extended key
constexpr uint8_t CtrlA = 1;
constexpr uint8_t CtrlC = 3;
constexpr uint8_t CtrlD = 4;
constexpr uint8_t CtrlE = 5;
constexpr uint8_t CtrlF = 6;
constexpr uint8_t Backspace = 8; // ^H
constexpr uint8_t Tab = 9;       // ^I
constexpr uint8_t CtrlL = 12;
constexpr uint8_t Enter = 13; // ^M
constexpr uint8_t CtrlN = 14;
constexpr uint8_t CtrlP = 16;
constexpr uint8_t CtrlQ = 17;
constexpr uint8_t CtrlR = 18;
constexpr uint8_t CtrlS = 19;
constexpr uint8_t CtrlU = 21;
constexpr uint8_t CtrlX = 24;
constexpr uint8_t Escape = 27;
constexpr uint8_t Space = 32;

// Scan codes of the extended keys.
constexpr uint8_t ScanCtrlAt = 3; // Ctrl-@ (Ctrl-Space): DOS gives it as an extended key
constexpr uint8_t ScanShiftTab = 15;
constexpr uint8_t ScanF1 = 59;
constexpr uint8_t ScanF2 = 60;
constexpr uint8_t ScanF3 = 61;
constexpr uint8_t ScanF4 = 62;
constexpr uint8_t ScanF5 = 63;
constexpr uint8_t ScanF6 = 64;
constexpr uint8_t ScanF7 = 65;
constexpr uint8_t ScanF8 = 66;
constexpr uint8_t ScanF9 = 67;
constexpr uint8_t ScanF10 = 68;
constexpr uint8_t ScanHome = 71;
constexpr uint8_t ScanUp = 72;
constexpr uint8_t ScanPgUp = 73;
constexpr uint8_t ScanLeft = 75;
constexpr uint8_t ScanRight = 77;
constexpr uint8_t ScanEnd = 79;
constexpr uint8_t ScanDown = 80;
constexpr uint8_t ScanPgDn = 81;
constexpr uint8_t ScanIns = 82;
constexpr uint8_t ScanDel = 83;
constexpr uint8_t ScanCtrlLeft = 115;
constexpr uint8_t ScanCtrlRight = 116;

} // namespace keys
