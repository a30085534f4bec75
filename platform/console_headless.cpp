// The console back end for tests: keys from a script, a virtual clock, a tone log, and the cell
// array read back as text.
#include <sys/time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/process.h"

namespace {

std::deque<uint8_t> script;
std::function<void()> exhaustedHandler;
uint64_t pausedMillis = 0;
bool clockFixed = false;
platform::ClockReading fixedReading{};
uint64_t fixedMillisAt = 0; // pausedMillis when the clock was fixed
std::vector<headless::ToneEvent> tones;
bool monochrome = false;
int bells = 0;
std::function<void(unsigned)> pauseHandler;
bool realTime = false;
// A screen that polls KeyReady in a loop with an empty script would spin for ever. Empty polls
// in a row across an hour of pauses (an animation waiting for a key), or very many of them with
// no pause at all, are treated like a wait for a key. A long batch job that polls now and then
// for an abort key takes no pauses and stays far below the second limit.
constexpr int kEmptyPollsWithPauses = 1000;
constexpr uint64_t kPausedWhilePolling = 3600 * 1000;
constexpr long kEmptyPollLimit = 50000000;
long emptyPolls = 0;
uint64_t pollStreakStart = 0; // pausedMillis at the first empty poll of the streak

void KeysExhausted() {
    if (exhaustedHandler) {
        exhaustedHandler();
        return;
    }
    std::fprintf(stderr, "headless console: a key was wanted after the key script ran out\n%s",
                 headless::Dump().c_str());
    std::abort();
}

// Calendar arithmetic on a reading, in a time zone of its own (no daylight saving jumps).
platform::ClockReading AdvancedReading(const platform::ClockReading& r, uint64_t ms) {
    std::tm tm{};
    tm.tm_year = r.year - 1900;
    tm.tm_mon = r.month - 1;
    tm.tm_mday = r.day;
    tm.tm_hour = r.hour;
    tm.tm_min = r.minute;
    tm.tm_sec = r.second;
    if (ms == 0) return r; // exactly the reading the test gave, weekday included
    uint64_t total = static_cast<uint64_t>(r.hundredths) * 10 + ms;
    time_t start = timegm(&tm);
    time_t t = start + static_cast<time_t>(total / 1000);
    std::tm out{};
    gmtime_r(&t, &out);
    // The weekday moves on from the one given, by the days that passed.
    long days = static_cast<long>(t / 86400 - start / 86400);
    int weekday = static_cast<int>(((r.weekday + days) % 7 + 7) % 7);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, weekday,
            out.tm_hour,        out.tm_min,     out.tm_sec,  static_cast<int>(total % 1000 / 10)};
}

} // namespace

namespace platform {

void ConsoleStart() { SetVideoMode(monochrome ? 7 : 3); }

void ConsoleStop() {}
void ConsoleFlush() {}

bool KeyReady() {
    if (!script.empty()) {
        emptyPolls = 0;
        return true;
    }
    if (emptyPolls++ == 0) pollStreakStart = pausedMillis;
    if ((emptyPolls >= kEmptyPollsWithPauses &&
         pausedMillis - pollStreakStart >= kPausedWhilePolling) ||
        emptyPolls >= kEmptyPollLimit) {
        emptyPolls = 0;
        KeysExhausted();
    }
    return false;
}

uint8_t ReadKeyByte() {
    if (script.empty()) {
        KeysExhausted();
        if (script.empty())
            return keys::Escape; // the handler returned without keys: leave by Escape
    }
    uint8_t b = script.front();
    script.pop_front();
    emptyPolls = 0;
    return b;
}

void Tone(unsigned hz) { tones.push_back({hz, pausedMillis}); }
void Silence() { tones.push_back({0, pausedMillis}); }
void Bell() { ++bells; }
void Pause(unsigned ms) {
    if (pauseHandler) pauseHandler(ms);
    if (realTime) {
        timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
        return;
    }
    pausedMillis += ms;
}

ClockReading Now() {
    if (clockFixed) return AdvancedReading(fixedReading, pausedMillis - fixedMillisAt);
    timeval tv{};
    gettimeofday(&tv, nullptr);
    uint64_t ms = static_cast<uint64_t>(tv.tv_usec / 1000) + pausedMillis;
    time_t t = tv.tv_sec + static_cast<time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(ms % 1000 / 10)};
}

} // namespace platform

namespace headless {

void Reset() {
    uint8_t* v = platform::Video();
    for (int i = 0; i < platform::kVideoBytes; i += 2) {
        v[i] = ' ';
        v[i + 1] = 7;
    }
    script.clear();
    tones.clear();
    bells = 0;
    pauseHandler = nullptr;
    pausedMillis = 0;
    clockFixed = false;
    emptyPolls = 0;
    platform::SetHardwareCursor(1, 1);
    platform::SetCursorShape(6, 7);
}

void Keys(std::string_view bytes) {
    for (char c : bytes) script.push_back(static_cast<uint8_t>(c));
}

void ExtendedKey(uint8_t scan) {
    script.push_back(0);
    script.push_back(scan);
}

size_t KeysLeft() { return script.size(); }

void OnKeysExhausted(std::function<void()> handler) { exhaustedHandler = std::move(handler); }

void OnPause(std::function<void(unsigned ms)> handler) { pauseHandler = std::move(handler); }

uint64_t PausedMillis() { return pausedMillis; }

void UseRealTime() { realTime = true; }

void FixClock(const platform::ClockReading* reading) {
    clockFixed = reading != nullptr;
    if (clockFixed) {
        fixedReading = *reading;
        fixedMillisAt = pausedMillis;
    }
}

const std::vector<ToneEvent>& Tones() { return tones; }
int Bells() { return bells; }

namespace {
int CellIndex(int row, int col) {
    if (row < 1 || row > platform::kScreenRows || col < 1 || col > platform::kScreenColumns)
        return -1;
    return ((row - 1) * platform::kScreenColumns + (col - 1)) * 2;
}
} // namespace

uint8_t CharAt(int row, int col) {
    int i = CellIndex(row, col);
    return i < 0 ? 0 : platform::Video()[i];
}

uint8_t AttrAt(int row, int col) {
    int i = CellIndex(row, col);
    return i < 0 ? 0 : platform::Video()[i + 1];
}

std::string RowText(int row, int col, int count) {
    std::string out;
    for (int c = col; c < col + count && c <= platform::kScreenColumns; ++c) {
        int i = CellIndex(row, c);
        if (i < 0) break;
        out += static_cast<char>(platform::Video()[i]);
    }
    return out;
}

std::string Dump() {
    std::string out;
    for (int r = 1; r <= platform::kScreenRows; ++r) {
        char label[8];
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label;
        out += platform::Cp437ToUtf8(RowText(r));
        out += "|\n";
    }
    return out;
}

void SetMonochrome(bool mono) { monochrome = mono; }

} // namespace headless
