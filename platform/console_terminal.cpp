// The console back end on a real terminal through ncursesw: the cell array shown with code page
// 437 as Unicode, raw keys decoded to DOS key bytes, the speaker as the terminal bell.
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <sys/time.h>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal_keys.h"

namespace {

constexpr int kEscapeDelayMs = 25;

bool started = false;
bool monochrome = false;
bool tooSmall = false;
bool forceRedraw = true;
SCREEN* terminalScreen = nullptr;
uint8_t shown[platform::kVideoBytes];
int shownCursorRow = -1, shownCursorCol = -1;
int shownVisibility = -2; // curs_set value last sent
int shownStyle = -1;      // DECSCUSR style last sent
bool canStyleCursor = false;
bool pairsForAll = false; // 128 colour pairs: every attribute has its own
std::string pending;      // raw input not decoded yet
std::deque<uint8_t> keys; // decoded key bytes
bool toneOn = false;
bool toneRung = false;

// What a signal handler needs to give the terminal back without curses: the modes the shell had
// and the sequences endwin would send, made ready while the program runs normally.
termios shellModes{};
bool haveShellModes = false;
int outputFd = STDOUT_FILENO;
char resetBuffers[2][256];
int resetLengths[2] = {0, 0};
volatile sig_atomic_t resetIndex = 0;
volatile sig_atomic_t signalResetArmed = 0;

// A capability as the terminal must see it: without the "$<5>" delays that only tputs reads.
void AppendWithoutPadding(std::string& out, const char* cap) {
    for (const char* p = cap; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
}

void AppendCap(std::string& out, const char* name) {
    const char* cap = tigetstr(const_cast<char*>(name));
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) AppendWithoutPadding(out, cap);
}

// Rebuilt on start and on every resize, since the last row moves with the size.
void PrepareSignalReset() {
    std::string out = "\x18"; // CAN: ends an escape sequence the signal cut short
    AppendCap(out, "sgr0");
    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup != nullptr && cup != reinterpret_cast<char*>(-1))
        AppendWithoutPadding(out, tiparm(cup, LINES - 1, 0));
    AppendCap(out, "Se"); // the cursor style, should one have been set
    AppendCap(out, "cnorm");
    AppendCap(out, "rmkx");
    AppendCap(out, "rmcup");
    int next = 1 - resetIndex;
    size_t length = out.size() < sizeof resetBuffers[0] ? out.size() : sizeof resetBuffers[0];
    std::memcpy(resetBuffers[next], out.data(), length);
    resetLengths[next] = static_cast<int>(length);
    resetIndex = next; // the handler reads whole buffers only: the switch is one store
}

void SignalStop() {
    if (!signalResetArmed) return;
    signalResetArmed = 0;
    int index = resetIndex;
    const char* p = resetBuffers[index];
    ssize_t left = resetLengths[index];
    while (left > 0) {
        ssize_t n = write(outputFd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= n;
    }
    if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
}

// PC colour number -> terminal colour number (the PC puts blue at 1, the terminal red).
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Brightness rank of a PC colour, to tell text from highlight on a monochrome terminal.
int Brightness(int colour) {
    static constexpr int kRank[16] = {0, 1, 3, 4, 2, 2, 3, 6, 5, 6, 7, 8, 6, 7, 9, 10};
    return kRank[colour & 15];
}

void SetupColours() {
    start_color();
    pairsForAll = COLORS >= 16 && COLOR_PAIRS > 128;
    if (pairsForAll) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + bg * 16 + fg),
                          static_cast<short>(kAnsi[fg & 7] + (fg & 8)), kAnsi[bg]);
    } else {
        // Eight colours (often 64 pairs, 0 fixed): pair bg * 8 + fg, bright as bold.
        for (int index = 1; index < 64 && index < COLOR_PAIRS; ++index)
            init_pair(static_cast<short>(index), kAnsi[index & 7], kAnsi[index >> 3]);
    }
}

// The rendition of a PC text attribute: colour pair and attributes.
void Rendition(uint8_t attr, attr_t& attrs, short& pair) {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    pair = 0;
    if (monochrome) {
        if (bg != 0 && Brightness(bg) > Brightness(fg)) {
            attrs |= A_REVERSE;
        } else if (fg == 0 && bg == 0) {
            attrs |= A_INVIS;
        } else {
            if (fg & 8) attrs |= A_BOLD;
            if (fg == 1 || fg == 9) attrs |= A_UNDERLINE;
        }
        return;
    }
    if (pairsForAll) {
        pair = static_cast<short>(1 + bg * 16 + fg);
    } else {
        pair = static_cast<short>(bg * 8 + (fg & 7));
        if (pair >= COLOR_PAIRS) pair = 0;
        if (fg & 8)
            attrs |= A_BOLD;
        else if (pair == 0 && bg == 0 && fg == 0)
            attrs |= A_INVIS; // black on black: pair 0 is the terminal's own colours
    }
}

void PutCell(int index, uint8_t ch, uint8_t attr) {
    wchar_t text[2] = {static_cast<wchar_t>(platform::Cp437CodePoint(ch)), 0};
    attr_t attrs;
    short pair;
    Rendition(attr, attrs, pair);
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, index / platform::kScreenColumns, index % platform::kScreenColumns, &cell);
}

void ShowTooSmall() {
    werase(stdscr);
    char line[96];
    std::snprintf(line, sizeof line, "Please make the terminal at least 80 x 25 (it is %d x %d).",
                  COLS, LINES);
    mvwaddnstr(stdscr, 0, 0, line, COLS > 0 ? COLS : 0);
    wrefresh(stdscr);
}

bool CheckSize() {
    PrepareSignalReset(); // the bottom row moves with the size
    tooSmall = LINES < platform::kScreenRows || COLS < platform::kScreenColumns;
    if (tooSmall) ShowTooSmall();
    return !tooSmall;
}

int WantedVisibility() { return (platform::CursorStart() & 0x20) ? 0 : 1; }

// Blinking, as a PC's cursor: underline for a thin shape at the bottom (6-7, 12-13), block for
// anything taller (the half block 4-7 has no terminal style nearer than the block).
int WantedStyle() {
    uint8_t start = platform::CursorStart(), end = platform::CursorEnd();
    return end >= start && end - start <= 2 && start >= 5 ? 3 : 1;
}

// The shape alone can change (Ins in the field editor), with no cell and no position changed.
bool CursorLookChanged() {
    int visibility = WantedVisibility();
    if (visibility != shownVisibility) return true;
    return visibility != 0 && canStyleCursor && WantedStyle() != shownStyle;
}

void ApplyCursor() {
    int visibility = WantedVisibility();
    if (visibility != shownVisibility) {
        curs_set(visibility);
        shownVisibility = visibility;
    }
    if (visibility == 0 || !canStyleCursor) return;
    int style = WantedStyle();
    if (style != shownStyle) {
        const char* ss = tigetstr(const_cast<char*>("Ss"));
        if (ss != nullptr && ss != reinterpret_cast<char*>(-1)) {
            putp(tiparm(ss, style));
            std::fflush(stdout); // putp goes through stdio, not through the curses buffer
        }
        shownStyle = style;
    }
}

// Waits, with the notice on the screen, until the terminal is large enough again.
void WaitForSize() {
    while (!CheckSize()) {
        wtimeout(stdscr, -1);
        errno = 0; // a stale EINTR would keep this loop spinning once the input is gone
        int c = wgetch(stdscr);
        if (c == ERR && errno != EINTR) break; // input is gone: nothing left to wait for
    }
    forceRedraw = true;
    clearok(stdscr, TRUE);
}

void Decode(bool moreMayCome) {
    while (!pending.empty()) {
        platform::DecodedKey d = platform::DecodeTerminalKey(pending, moreMayCome);
        if (d.consumed == 0) return;
        if (d.refused) beep(); // the error beep: a glyph typed for a control code is no key
        for (char b : d.bytes) keys.push_back(static_cast<uint8_t>(b));
        pending.erase(0, d.consumed);
    }
}

// Reads raw input into the key queue: everything already typed, and with wait until at least
// one key is decoded. A part of a sequence gets the escape delay to complete.
void Pump(bool wait) {
    platform::ConsoleFlush();
    for (;;) {
        bool blocking = wait && keys.empty() && pending.empty();
        wtimeout(stdscr, blocking ? -1 : pending.empty() ? 0 : kEscapeDelayMs);
        errno = 0;
        int c = wgetch(stdscr);
        if (c == KEY_RESIZE) {
            // Whatever the new size, the whole screen is drawn again.
            if (!CheckSize()) WaitForSize();
            forceRedraw = true;
            clearok(stdscr, TRUE);
            platform::ConsoleFlush();
            continue;
        }
        if (c >= 0 && c <= 255) {
            pending += static_cast<char>(c);
            Decode(true);
            continue;
        }
        if (c != ERR) continue; // some other curses code: not a key
        Decode(false);
        if (!keys.empty() || !wait) return;
        if (blocking && errno != EINTR) std::raise(SIGHUP); // the terminal is gone
    }
}

void RingIfSounding() {
    if (toneOn && !toneRung) {
        beep();
        toneRung = true;
    }
}

void StopAtExit() { platform::ConsoleStop(); }

} // namespace

namespace platform {

void ConsoleStart() {
    if (started) return;
    // Wide characters need a UTF-8 character type; numbers and collation stay as they are.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    const char* noColor = std::getenv("NO_COLOR");
    haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
    outputFd = fileno(stdout);
    terminalScreen = newterm(nullptr, stdout, stdin);
    if (terminalScreen == nullptr) {
        std::fprintf(stderr, "Cannot use this terminal (TERM=%s).\n",
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        std::exit(1);
    }
    started = true;
    static bool firstStart = true;
    if (firstStart) {
        // A fresh screen is blank in light grey on black, as a PC's text screen starts.
        uint8_t* v = Video();
        for (int i = 0; i < kVideoBytes; i += 2) {
            v[i] = ' ';
            v[i + 1] = 7;
        }
        firstStart = false;
    }
    RegisterConsoleStop(&ConsoleStop);
    RegisterConsoleSignalStop(&SignalStop);
    PrepareSignalReset();
    signalResetArmed = 1;
    InstallSignalHandlers();
    std::atexit(StopAtExit);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    monochrome = !has_colors() || (noColor != nullptr && noColor[0] != '\0');
    if (!monochrome) SetupColours();
    SetVideoMode(monochrome ? 7 : 3);
    const char* ss = tigetstr(const_cast<char*>("Ss"));
    canStyleCursor = ss != nullptr && ss != reinterpret_cast<char*>(-1);
    forceRedraw = true;
    shownVisibility = -2;
    shownStyle = -1;
    if (!CheckSize()) WaitForSize();
}

void ConsoleStop() {
    if (!started) return;
    ConsoleFlush();
    if (shownStyle >= 0) {
        const char* se = tigetstr(const_cast<char*>("Se"));
        if (se != nullptr && se != reinterpret_cast<char*>(-1)) putp(se);
    }
    curs_set(1);
    endwin();
    signalResetArmed = 0; // after endwin: a signal during it still gets the terminal back
    started = false;
    std::fflush(stdout);
}

void ConsoleFlush() {
    if (!started || tooSmall) return;
    const uint8_t* v = Video();
    bool changed = false;
    for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
        if (forceRedraw || v[2 * i] != shown[2 * i] || v[2 * i + 1] != shown[2 * i + 1]) {
            PutCell(i, v[2 * i], v[2 * i + 1]);
            shown[2 * i] = v[2 * i];
            shown[2 * i + 1] = v[2 * i + 1];
            changed = true;
        }
    }
    forceRedraw = false;
    int row = HardwareCursorRow(), col = HardwareCursorColumn();
    row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
    col = col < 1 ? 1 : col > kScreenColumns ? kScreenColumns : col;
    bool moved = row != shownCursorRow || col != shownCursorCol;
    if (!changed && !moved && !CursorLookChanged()) return;
    ApplyCursor();
    wmove(stdscr, row - 1, col - 1);
    shownCursorRow = row;
    shownCursorCol = col;
    wrefresh(stdscr);
}

bool KeyReady() {
    if (!started) return false;
    if (keys.empty()) Pump(false);
    return !keys.empty();
}

uint8_t ReadKeyByte() {
    if (!started) return 27;
    if (keys.empty()) {
        RingIfSounding();
        Pump(true);
    }
    if (keys.empty()) return 27;
    uint8_t b = keys.front();
    keys.pop_front();
    return b;
}

void Tone(unsigned hz) {
    if (hz == 0) {
        Silence();
        return;
    }
    if (!toneOn) toneRung = false;
    toneOn = true;
}

void Silence() { toneOn = false; }

void Bell() {
    if (started) beep();
}

void Pause(unsigned ms) {
    if (ms > 0) RingIfSounding();
    ConsoleFlush();
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

ClockReading Now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    time_t t = tv.tv_sec;
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(tv.tv_usec / 10000)};
}

} // namespace platform
