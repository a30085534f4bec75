// The cell array and hardware cursor state shared by both console back ends.
#include <cstdint>

#include "platform/console.h"

namespace platform {

namespace {

uint8_t cells[kVideoBytes];
int cursorRow = 1;
int cursorColumn = 1;
uint8_t cursorStart = 6;
uint8_t cursorEnd = 7;
int videoMode = 3;
// Both hooks start as null, so the restore calls below do nothing until one is registered. Each
// holds a single function: a later registration replaces the earlier one.
void (*stopHook)() = nullptr;
void (*signalStopHook)() = nullptr;

} // namespace

// Hands out the shared array itself, so a write through the pointer changes the cells at once;
// callers must stay within kVideoBytes.
uint8_t* Video() { return cells; }

void SetHardwareCursor(int row, int col) {
    cursorRow = row;
    cursorColumn = col;
}

int HardwareCursorRow() { return cursorRow; }
int HardwareCursorColumn() { return cursorColumn; }

void SetCursorShape(uint8_t start, uint8_t end) {
    cursorStart = start;
    cursorEnd = end;
}

uint8_t CursorStart() { return cursorStart; }
uint8_t CursorEnd() { return cursorEnd; }

int VideoMode() { return videoMode; }
void SetVideoMode(int mode) { videoMode = mode; }

void RegisterConsoleStop(void (*stop)()) { stopHook = stop; }

void RestoreConsole() {
    if (stopHook != nullptr) stopHook();
}

void RegisterConsoleSignalStop(void (*stop)()) { signalStopHook = stop; }

// Uses its own hook, so registering a stop for RestoreConsole alone leaves this call without
// effect.
void RestoreConsoleFromSignal() {
    if (signalStopHook != nullptr) signalStopHook();
}

} // namespace platform
