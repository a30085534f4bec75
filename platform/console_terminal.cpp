// The console back end on a real terminal through ncursesw: the cell array shown with code page
// 437 as Unicode, raw keys decoded to DOS key bytes, the speaker as the terminal bell.
//
// ncursesw sets the terminal up, reads the keys, shows the too-small notice and gives the
// terminal back; the cells themselves go out from the terminal's own capabilities, each flush
// gathered into one write of only what changed: a cursor move per run of changed cells, a
// colour sequence where the colour changes, and no attribute reset behind it.
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <sys/time.h>

#include "platform/console.h"
#include "platform/keys.h"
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
int shownVisibility = -2; // cursor visibility last sent (0 hidden, 1 shown)
int shownStyle = -1;      // DECSCUSR style last sent
bool canStyleCursor = false;
bool pairsForAll = false;     // 128 colour pairs: every attribute has its own
std::string pending;          // raw input not decoded yet
std::deque<uint8_t> keyBytes; // decoded key bytes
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
}

// How the terminal shows a PC text attribute: its attributes and colours.
struct Look {
    attr_t attrs = A_NORMAL;
    int fg = -1, bg = -1; // -1: no colour (monochrome)
    bool operator==(const Look&) const = default;
};

Look LookOf(uint8_t attr) {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    Look look;
    look.attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    if (monochrome) {
        if (bg != 0 && Brightness(bg) > Brightness(fg)) {
            look.attrs |= A_REVERSE;
        } else if (fg == 0 && bg == 0) {
            look.attrs |= A_INVIS;
        } else {
            if (fg & 8) look.attrs |= A_BOLD;
            if (fg == 1 || fg == 9) look.attrs |= A_UNDERLINE;
        }
        return look;
    }
    if (pairsForAll) {
        look.fg = kAnsi[fg & 7] + (fg & 8);
        look.bg = kAnsi[bg];
        return look;
    }
    // Eight colours: pair bg * 8 + fg, bright as bold; pair 0 (and a pair past the terminal's
    // count) is white on black, as curses shows it.
    int pair = bg * 8 + (fg & 7);
    const bool ownPair = pair < COLOR_PAIRS && pair != 0;
    look.fg = ownPair ? kAnsi[fg & 7] : COLOR_WHITE;
    look.bg = ownPair ? kAnsi[bg] : COLOR_BLACK;
    if (fg & 8)
        look.attrs |= A_BOLD;
    else if (pair == 0 && bg == 0 && fg == 0)
        look.attrs |= A_INVIS; // black on black
    return look;
}

// The terminal's capabilities that drawing uses, looked up once.
struct Caps {
    const char* cup = nullptr;
    const char* cuf = nullptr; // cursor right by n
    const char* sgr0 = nullptr;
    const char* bold = nullptr;
    const char* blink = nullptr;
    const char* rev = nullptr;
    const char* smul = nullptr;
    const char* invis = nullptr;
    const char* setaf = nullptr;
    const char* setab = nullptr;
    const char* setf = nullptr; // colours numbered blue-first, as on a PC
    const char* setb = nullptr;
    const char* clear = nullptr;
    const char* civis = nullptr;
    const char* cnorm = nullptr;
    const char* ss = nullptr;
    bool lastCellScrolls = false; // writing the bottom-right cell would scroll the screen
    const char* smir = nullptr;   // insert mode on and off, or insert one character: how the
    const char* rmir = nullptr;   // bottom-right cell is filled on such a terminal
    const char* ich = nullptr;
};
Caps caps;

const char* Cap(const char* name) {
    const char* cap = tigetstr(const_cast<char*>(name));
    return cap == nullptr || cap == reinterpret_cast<char*>(-1) ? nullptr : cap;
}

void LoadCaps() {
    caps.cup = Cap("cup");
    caps.cuf = Cap("cuf");
    caps.sgr0 = Cap("sgr0");
    caps.bold = Cap("bold");
    caps.blink = Cap("blink");
    caps.rev = Cap("rev");
    caps.smul = Cap("smul");
    caps.invis = Cap("invis");
    caps.setaf = Cap("setaf");
    caps.setab = Cap("setab");
    caps.setf = Cap("setf");
    caps.setb = Cap("setb");
    caps.clear = Cap("clear");
    caps.civis = Cap("civis");
    caps.cnorm = Cap("cnorm");
    caps.ss = Cap("Ss");
    caps.smir = Cap("smir");
    caps.rmir = Cap("rmir");
    caps.ich = Cap("ich");
    caps.lastCellScrolls =
        tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
}

// One flush's bytes, and what the terminal shows as they leave: its look and cursor.
std::string out;
bool lookKnown = false; // false: the terminal's look is not known, set it in full
Look termLook;
int termRow = -1, termCol = -1; // the terminal's cursor; -1: not known

void Put(const char* cap) {
    if (cap != nullptr) AppendWithoutPadding(out, cap);
}

// A colour sequence ESC [ ... m put right behind another one becomes one sequence.
void PutSgr(const char* sequence) {
    if (sequence == nullptr) return; // the terminal has no such attribute
    std::string text;
    AppendWithoutPadding(text, sequence);
    const size_t n = out.size();
    const bool plain = text.size() > 3 && text[0] == '\x1b' && text[1] == '[' &&
                       text.back() == 'm' &&
                       text.find_first_not_of("0123456789;", 2) == text.size() - 1;
    if (plain && n > 3 && out[n - 1] == 'm' && out.rfind("\x1b[", n - 1) != std::string::npos) {
        const size_t start = out.rfind("\x1b[", n - 1);
        if (out.find_first_not_of("0123456789;", start + 2) == n - 1 && n - 1 > start + 2) {
            out.back() = ';';
            out.append(text, 2, std::string::npos);
            return;
        }
    }
    out += text;
}

void PutColour(const char* af, const char* f, int colour) {
    if (af != nullptr) {
        PutSgr(tiparm(af, colour));
    } else if (f != nullptr) {
        // Red and blue change places in the blue-first numbering.
        PutSgr(tiparm(f, (colour & ~5) | (colour & 1) << 2 | (colour & 4) >> 2));
    }
}

void SetLook(const Look& look) {
    if (lookKnown && look == termLook) return;
    // Attributes go off only all together; colours are set again after that.
    const bool reset = !lookKnown || (termLook.attrs & ~look.attrs) != 0;
    attr_t on = look.attrs;
    int fg = look.fg, bg = look.bg;
    bool setFg = true, setBg = true;
    if (reset) {
        Put(caps.sgr0);
    } else {
        on &= ~termLook.attrs;
        setFg = fg != termLook.fg;
        setBg = bg != termLook.bg;
    }
    if (on & A_BOLD) PutSgr(caps.bold);
    if (on & A_UNDERLINE) PutSgr(caps.smul);
    if (on & A_BLINK) PutSgr(caps.blink);
    if (on & A_REVERSE) PutSgr(caps.rev);
    if (on & A_INVIS) PutSgr(caps.invis);
    if (setFg && fg >= 0) PutColour(caps.setaf, caps.setf, fg);
    if (setBg && bg >= 0) PutColour(caps.setab, caps.setb, bg);
    termLook = look;
    lookKnown = true;
}

void MoveTo(int row, int col) {
    if (row == termRow && col == termCol) return;
    std::string move;
    if (caps.cup != nullptr) AppendWithoutPadding(move, tiparm(caps.cup, row, col));
    if (row == termRow && termCol >= 0 && col > termCol && caps.cuf != nullptr) {
        std::string right;
        AppendWithoutPadding(right, tiparm(caps.cuf, col - termCol));
        if (move.empty() || right.size() < move.size()) move = right;
    }
    out += move;
    termRow = row;
    termCol = col;
}

void PutUtf8(uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// On a terminal that scrolls when its last cell is written, the last cell goes in one column
// to the left and the cell that belongs there is inserted in front of it, which pushes it into
// place. Without a way to insert, the corner stays as it is.
void PutLastCell(uint8_t ch, uint8_t attr) {
    const bool insertMode = caps.smir != nullptr && caps.rmir != nullptr;
    if (!insertMode && caps.ich == nullptr) return;
    const int row = platform::kScreenRows - 1, col = platform::kScreenColumns - 1;
    const uint8_t* v = platform::Video();
    const int left = row * platform::kScreenColumns + col - 1;
    MoveTo(row, col - 1);
    SetLook(LookOf(attr));
    PutUtf8(platform::Cp437CodePoint(ch));
    termRow = termCol = -1;
    MoveTo(row, col - 1);
    if (insertMode) {
        Put(caps.smir);
    } else {
        AppendWithoutPadding(out, tiparm(caps.ich, 1));
    }
    SetLook(LookOf(v[2 * left + 1]));
    PutUtf8(platform::Cp437CodePoint(v[2 * left]));
    if (insertMode) Put(caps.rmir);
    termRow = termCol = -1;
}

void PutCell(int index, uint8_t ch, uint8_t attr) {
    const int row = index / platform::kScreenColumns, col = index % platform::kScreenColumns;
    if (caps.cup == nullptr) return; // a terminal that cannot place the cursor shows nothing
    if (caps.lastCellScrolls && row == platform::kScreenRows - 1 &&
        col == platform::kScreenColumns - 1) {
        PutLastCell(ch, attr);
        return;
    }
    MoveTo(row, col);
    SetLook(LookOf(attr));
    PutUtf8(platform::Cp437CodePoint(ch));
    // After the last column the cursor waits to wrap: where it is, is not certain.
    termCol = col + 1 < platform::kScreenColumns ? col + 1 : -1;
    if (termCol < 0) termRow = -1;
}

// The bytes of a flush in one write.
void WriteOut() {
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        ssize_t n = write(outputFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            fd_set w;
            FD_ZERO(&w);
            FD_SET(outputFd, &w);
            select(outputFd + 1, nullptr, &w, nullptr, nullptr);
            continue;
        }
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    out.clear();
}

// What ncurses drew itself (the too-small notice) leaves the terminal's state unknown.
void ForgetTerminalState() {
    lookKnown = false;
    termRow = termCol = -1;
}

void ShowTooSmall() {
    clearok(curscr, TRUE); // curses does not know what the flushes drew
    werase(stdscr);
    char line[96];
    std::snprintf(line, sizeof line, "Please make the terminal at least 80 x 25 (it is %d x %d).",
                  COLS, LINES);
    mvwaddnstr(stdscr, 0, 0, line, COLS > 0 ? COLS : 0);
    wrefresh(stdscr);
    ForgetTerminalState();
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
        Put(visibility ? caps.cnorm : caps.civis);
        shownVisibility = visibility;
    }
    if (visibility == 0 || !canStyleCursor) return;
    int style = WantedStyle();
    if (style != shownStyle) {
        if (caps.ss != nullptr) AppendWithoutPadding(out, tiparm(caps.ss, style));
        shownStyle = style;
    }
}

// Waits, with the notice on the screen, until the terminal is large enough again.
void WaitForSize() {
    while (!CheckSize()) {
        wtimeout(stdscr, -1);
        errno = 0; // a stale EINTR would keep this loop spinning once the input is gone
        untouchwin(stdscr);
        int c = wgetch(stdscr);
        if (c == ERR && errno != EINTR) break; // input is gone: nothing left to wait for
    }
    forceRedraw = true;
}

void Decode(bool moreMayCome) {
    while (!pending.empty()) {
        platform::DecodedKey d = platform::DecodeTerminalKey(pending, moreMayCome);
        if (d.consumed == 0) return;
        if (d.refused) beep(); // the error beep: a glyph typed for a control code is no key
        for (char b : d.bytes) keyBytes.push_back(static_cast<uint8_t>(b));
        pending.erase(0, d.consumed);
    }
}

// Reads raw input into the key queue: everything already typed, and with wait until at least
// one key is decoded. A part of a sequence gets the escape delay to complete.
void Pump(bool wait) {
    platform::ConsoleFlush();
    for (;;) {
        bool blocking = wait && keyBytes.empty() && pending.empty();
        wtimeout(stdscr, blocking ? -1 : pending.empty() ? 0 : kEscapeDelayMs);
        untouchwin(stdscr); // curses would refresh a touched stdscr over the flushed cells
        errno = 0;
        int c = wgetch(stdscr);
        if (c == KEY_RESIZE) {
            // Whatever the new size, the whole screen is drawn again.
            if (!CheckSize()) WaitForSize();
            forceRedraw = true;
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
        if (!keyBytes.empty() || !wait) return;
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
    LoadCaps();
    canStyleCursor = caps.ss != nullptr;
    forceRedraw = true;
    shownVisibility = -2;
    shownStyle = -1;
    // curses sends its own start (the alternate screen, a clear) with a first refresh of the
    // empty stdscr; the flushes draw everything after it.
    wrefresh(stdscr);
    ForgetTerminalState();
    if (!CheckSize()) WaitForSize();
}

void ConsoleStop() {
    if (!started) return;
    ConsoleFlush();
    // The look and the cursor as the shell had them: curses knows nothing of what was sent.
    Put(caps.sgr0);
    if (shownStyle >= 0) Put(Cap("Se"));
    Put(caps.cnorm);
    WriteOut();
    mvcur(-1, -1, LINES - 1, 0); // tells curses where the cursor is as it moves it there
    endwin();
    signalResetArmed = 0; // after endwin: a signal during it still gets the terminal back
    started = false;
    std::fflush(stdout);
}

void ConsoleFlush() {
    if (!started || tooSmall) return;
    const uint8_t* v = Video();
    if (forceRedraw) {
        // What the terminal shows is not known (start, resize, the notice): every cell anew.
        Put(caps.clear);
        ForgetTerminalState();
    }
    for (int row = 0; row < kScreenRows; ++row) {
        const int base = row * kScreenColumns;
        for (int col = 0; col < kScreenColumns; ++col) {
            const int i = base + col;
            if (!forceRedraw && v[2 * i] == shown[2 * i] && v[2 * i + 1] == shown[2 * i + 1])
                continue;
            // A few unchanged plain cells back on this row are shorter to write again than a
            // cursor move over them.
            const int gap = col - termCol;
            if (termRow == row && termCol >= 0 && gap > 0 && gap <= 3 && lookKnown) {
                bool plain = true;
                for (int g = termCol; g < col && plain; ++g)
                    plain = v[2 * (base + g)] < 0x80 && v[2 * (base + g)] >= 0x20 &&
                            LookOf(v[2 * (base + g) + 1]) == termLook;
                for (int g = termCol; plain && g < col; ++g)
                    PutCell(base + g, v[2 * (base + g)], v[2 * (base + g) + 1]);
            }
            PutCell(i, v[2 * i], v[2 * i + 1]);
            shown[2 * i] = v[2 * i];
            shown[2 * i + 1] = v[2 * i + 1];
        }
    }
    forceRedraw = false;
    int row = HardwareCursorRow(), col = HardwareCursorColumn();
    row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
    col = col < 1 ? 1 : col > kScreenColumns ? kScreenColumns : col;
    bool moved = row != shownCursorRow || col != shownCursorCol;
    if (out.empty() && !moved && !CursorLookChanged()) return;
    ApplyCursor();
    if (shownVisibility != 0) MoveTo(row - 1, col - 1); // a hidden cursor stays where it is
    shownCursorRow = row;
    shownCursorCol = col;
    WriteOut();
}

bool KeyReady() {
    if (!started) return false;
    if (keyBytes.empty()) Pump(false);
    return !keyBytes.empty();
}

uint8_t ReadKeyByte() {
    if (!started) return keys::Escape;
    if (keyBytes.empty()) {
        RingIfSounding();
        Pump(true);
    }
    if (keyBytes.empty()) return keys::Escape;
    uint8_t b = keyBytes.front();
    keyBytes.pop_front();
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
