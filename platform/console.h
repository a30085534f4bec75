// The text console: video memory, hardware cursor, keyboard, speaker and clock.
//
// The video memory is the 80 x 25 cell array every screen writes into (character, attribute,
// row-major, as on a PC text screen). A back end shows it: console_terminal.cpp on a real
// terminal through ncursesw, console_headless.cpp for tests. Exactly one of them is linked into
// an executable. Nothing outside platform/ includes ncurses or Linux headers.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kVideoBytes = kScreenRows * kScreenColumns * 2;

// The cell array: byte 2*i is the character (code page 437), byte 2*i+1 its attribute, for the
// cell of linear index i = (row - 1) * 80 + (col - 1).
uint8_t* Video();

// Hardware cursor, 1-based absolute position; shape as start and end scan lines (0-31). A start
// line with bit 5 set hides the cursor.
void SetHardwareCursor(int row, int col);
int HardwareCursorRow();
int HardwareCursorColumn();
void SetCursorShape(uint8_t start, uint8_t end);
uint8_t CursorStart();
uint8_t CursorEnd();

// Video mode as the BIOS would report it: 3 (colour text) or 7 (monochrome, when the terminal has
// no colours or NO_COLOR is set).
int VideoMode();
// Set by the back end when it starts.
void SetVideoMode(int mode);

// Starts the back end (idempotent). The terminal back end enters curses mode; every later exit
// path restores the terminal (see process.h).
void ConsoleStart();
// Restores the terminal; harmless when not started.
void ConsoleStop();
// Pushes the cells changed since the last flush to the display. Called by KeyReady, ReadKeyByte
// and Pause, so screens rarely call it themselves.
void ConsoleFlush();

// The back end registers its ConsoleStop here when it starts, so that the exit paths of
// process.cpp restore the terminal without a link-time tie to one back end. RestoreConsole calls
// it (nothing when no back end started).
void RegisterConsoleStop(void (*stop)());
void RestoreConsole();
// The same for a signal handler: the registered stop may use async-signal-safe calls only (it
// writes prepared reset sequences and puts back the saved terminal modes).
void RegisterConsoleSignalStop(void (*stop)());
void RestoreConsoleFromSignal();

// Keyboard, as the DOS console delivers it: an ordinary key is one code page 437 byte; an
// extended key is a 0 byte followed by its scan code (the key bytes are named in
// platform/keys.h).
bool KeyReady();
uint8_t ReadKeyByte(); // waits for a key

// Speaker and time.
void Tone(unsigned hz);
void Silence();
void Pause(unsigned ms);
// The console's own bell (character 7 written to the console): rings at once, takes no time.
void Bell();

struct ClockReading {
    int year, month, day, weekday; // weekday 0 = Sunday
    int hour, minute, second, hundredths;
};
ClockReading Now();

} // namespace platform
