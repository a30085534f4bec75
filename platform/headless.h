// Test control of the headless console back end (console_headless.cpp).
//
// Keys come from a script; the clock is virtual (real time plus every Pause taken, so nothing
// sleeps); the cell array can be read back as text and attributes. A screen that waits for a key
// after the script is used up calls the exhausted handler, which in tests throws, so the test
// fails at once instead of hanging.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console.h"
#include "platform/keys.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// Clears the video memory (blanks in attribute 7), the key script, the tone log and the virtual
// clock offset, and goes back to the real clock; the cursor goes to (1, 1) with shape 6-7.
void Reset();

// Appends key bytes to the script, as the console would deliver them.
void Keys(std::string_view bytes);
// Appends an extended key: a 0 byte and the scan code.
void ExtendedKey(uint8_t scan);
// Named extended keys for readable tests.
enum Scan : uint8_t {
    kShiftTab = keys::ScanShiftTab,
    kF1 = keys::ScanF1,
    kF2 = keys::ScanF2,
    kF3 = keys::ScanF3,
    kF4 = keys::ScanF4,
    kF5 = keys::ScanF5,
    kF6 = keys::ScanF6,
    kF7 = keys::ScanF7,
    kF8 = keys::ScanF8,
    kF9 = keys::ScanF9,
    kF10 = keys::ScanF10,
    kHome = keys::ScanHome,
    kUp = keys::ScanUp,
    kPgUp = keys::ScanPgUp,
    kLeft = keys::ScanLeft,
    kRight = keys::ScanRight,
    kEnd = keys::ScanEnd,
    kDown = keys::ScanDown,
    kPgDn = keys::ScanPgDn,
    kIns = keys::ScanIns,
    kDel = keys::ScanDel,
    kCtrlLeft = keys::ScanCtrlLeft,
    kCtrlRight = keys::ScanCtrlRight
};
size_t KeysLeft();

// Called when a key is wanted and the script is empty, and also when KeyReady keeps finding it
// empty (at least 1000 polls in a row across an hour of virtual pauses, or 50 million polls): a
// screen polling for a key would otherwise spin for ever. The default prints a message and the
// screen, and aborts. A handler that returns makes the wait read Escape.
void OnKeysExhausted(std::function<void()> handler);

// Called at each Pause (before the clock advances), so a test can look at the screen while a box
// that closes by itself is up. Reset removes it.
void OnPause(std::function<void(unsigned ms)> handler);

// For a program that runs without a terminal (the batch tool): Pause really sleeps and the clock
// is the real one, so its sharing waits last as long as the editors'. Reset does not undo it.
void UseRealTime();

// Virtual milliseconds taken by Pause since Reset.
uint64_t PausedMillis();
// Fixes the clock at a reading (advanced by Pause); pass nothing to go back to the real clock.
void FixClock(const platform::ClockReading* reading);

// Every Tone (frequency) and Silence (0) since Reset, with the virtual time it happened at.
struct ToneEvent {
    unsigned hz;
    uint64_t atMillis;
};
const std::vector<ToneEvent>& Tones();
// Console bells (character 7 written by ConsoleWrite) since Reset.
int Bells();

// Reading the screen back (1-based).
uint8_t CharAt(int row, int col);
uint8_t AttrAt(int row, int col);
// The characters of a row (80 bytes, code page 437) or a part of it.
std::string RowText(int row, int col = 1, int count = 80);
// The whole screen as 25 lines of text, for failure messages.
std::string Dump();

// Selects monochrome (video mode 7) or colour (3) for the next ConsoleStart.
void SetMonochrome(bool mono);

} // namespace headless
