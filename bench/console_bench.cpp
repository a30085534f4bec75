// What the terminal back end sends, measured on the real qlmue in a pseudo-terminal with
// TERM=xterm-256color: the bytes and write calls of a highlight-bar move in the user list (two
// 78-column rows) and of a page turn, beside the floor for the cells that changed. A terminal
// emulator (libvterm) reads everything the program sends, so the cells that changed are those
// of the emulated screen before and after the key. The floor is the UTF-8 bytes of those
// cells, one cursor move per run of them and one colour sequence per change of colour.
// Goals: within 1.1x of the floor, one write per flush. Run: build/bench/console_bench
// [ROUNDS]; QLM_BENCH_QLMUE=PATH measures another qlmue.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <vterm.h>
}

#include "bench/bench_util.h"
#include "records/user_record.h"

namespace {

using bench::fs::path;
constexpr int kRows = 25, kCols = 80;

struct Cell {
    uint32_t ch = 0;
    int fg = -1, bg = -1; // colour index, -1 the terminal's default
    unsigned bold = 0, blink = 0, reverse = 0, underline = 0;
    bool SameLook(const Cell& o) const {
        return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink &&
               reverse == o.reverse && underline == o.underline;
    }
    bool operator==(const Cell& o) const { return ch == o.ch && SameLook(o); }
};

using Screen = std::vector<Cell>;

int ColourIndex(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 1000 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
}

struct Terminal {
    VTerm* vt = vterm_new(kRows, kCols);
    VTermScreen* screen = nullptr;
    int master = -1;
    pid_t pid = -1;
    size_t bytes = 0; // everything read from the program so far

    Terminal() {
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~Terminal() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            Drain(200);
            waitpid(pid, nullptr, 0);
        }
        vterm_free(vt);
    }

    // Reads what the program sends; true once it has been quiet for quietMs.
    bool Drain(int quietMs) {
        char buf[16384];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) return true;
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return false;
            bytes += size_t(n);
            vterm_input_write(vt, buf, size_t(n));
        }
    }

    Screen Cells() const {
        Screen s(kRows * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                VTermScreenCell v{};
                vterm_screen_get_cell(screen, VTermPos{r, c}, &v);
                Cell& x = s[r * kCols + c];
                x.ch = v.chars[0] == 0 ? ' ' : v.chars[0];
                x.fg = ColourIndex(v.fg);
                x.bg = ColourIndex(v.bg);
                x.bold = v.attrs.bold;
                x.blink = v.attrs.blink;
                x.reverse = v.attrs.reverse;
                x.underline = v.attrs.underline;
            }
        return s;
    }

    std::string Text() const {
        std::string t;
        for (const Cell& c : Cells()) t += c.ch < 128 ? char(c.ch) : '?';
        return t;
    }

    // Waits (reading all the while) until the screen shows text; false after the deadline.
    bool WaitFor(const std::string& text, int seconds = 10) {
        const auto end = bench::Clock::now() + std::chrono::seconds(seconds);
        while (bench::Clock::now() < end) {
            Drain(20);
            if (Text().find(text) != std::string::npos) return true;
        }
        return false;
    }

    void Send(const std::string& keys) {
        if (write(master, keys.data(), keys.size()) != ssize_t(keys.size())) std::perror("write");
    }
};

// The write calls the process has made so far.
long WriteCalls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

size_t Utf8Bytes(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The shortest SGR sequence that sets a cell's look from any other: "ESC [ 0 ; ... m" when an
// attribute must go off, else only what is set (colours as 30-37 / 90-97 and 40-47).
size_t ColourSequenceBytes(const Cell& c, const Cell* before) {
    std::string params;
    auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
    const bool off = before == nullptr || (before->bold && !c.bold) ||
                     (before->blink && !c.blink) || (before->reverse && !c.reverse) ||
                     (before->underline && !c.underline);
    if (off) add("0");
    if (c.bold) add("1");
    if (c.underline) add("4");
    if (c.blink) add("5");
    if (c.reverse) add("7");
    auto colour = [&](int index, int base, int bright) {
        if (index < 0) return std::to_string(base + 9);
        if (index < 8) return std::to_string(base + index);
        if (index < 16) return std::to_string(bright + index - 8);
        return std::to_string(base + 8) + ";5;" + std::to_string(index);
    };
    if (before == nullptr || before->fg != c.fg || off) add(colour(c.fg, 30, 90));
    if (before == nullptr || before->bg != c.bg || off) add(colour(c.bg, 40, 100));
    return 3 + params.size(); // ESC [ ... m
}

struct Floor {
    size_t cells = 0, runs = 0, colours = 0, bytes = 0;
};

// The floor of a change from a to b: its cells' UTF-8, a cursor move ("ESC [ row ; col H")
// per run of changed cells, a colour sequence per change of colour along them.
Floor FloorOf(const Screen& a, const Screen& b) {
    Floor f;
    const Cell* look = nullptr;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const Cell& x = b[r * kCols + c];
            if (a[r * kCols + c] == x) continue;
            const bool runStart = c == 0 || a[r * kCols + c - 1] == b[r * kCols + c - 1];
            if (runStart) {
                ++f.runs;
                f.bytes += 4 + std::to_string(r + 1).size() + std::to_string(c + 1).size();
            }
            if (look == nullptr || !look->SameLook(x)) {
                ++f.colours;
                f.bytes += ColourSequenceBytes(x, look);
            }
            look = &x;
            ++f.cells;
            f.bytes += Utf8Bytes(x.ch);
        }
    }
    return f;
}

void MakeUsers(const path& file) {
    std::string users;
    for (int u = 1; u <= 200; ++u) {
        rec::UserRecord r;
        r.Name = "Caller Number " + std::to_string(u);
        r.City = "Harbor Falls";
        r.State = "OR";
        r.Age = std::to_string(20 + u % 50);
        r.Phone = "(555)555-" + std::to_string(1000 + u);
        r.Password = "PW" + std::to_string(u);
        r.IdNumber = int16_t(u);
        r.Logons = int16_t(u * 3);
        r.Level = int16_t(10 + u % 5);
        r.LastLogDate = 198706151;
        r.LastLogTime = 143000;
        r.Deleted = u % 17 == 0 ? 1 : 0;
        uint8_t raw[rec::kUserRecordSize] = {};
        rec::EncodeUserRecord(r, raw);
        users.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    bench::WriteFile(file, users);
}

struct Measure {
    size_t bytes = 0;
    long writes = 0;
    Floor floor;
};

Measure Key(Terminal& t, const std::string& key) {
    t.Drain(300);
    const Screen before = t.Cells();
    const size_t bytes = t.bytes;
    const long writes = WriteCalls(t.pid);
    t.Send(key);
    t.Drain(400);
    Measure m;
    m.bytes = t.bytes - bytes;
    m.writes = WriteCalls(t.pid) - writes;
    m.floor = FloorOf(before, t.Cells());
    return m;
}

void Report(const char* what, const std::vector<Measure>& ms) {
    std::vector<double> ratios, bytes, floors, writes;
    for (const Measure& m : ms) {
        bytes.push_back(double(m.bytes));
        floors.push_back(double(m.floor.bytes));
        writes.push_back(double(m.writes));
        ratios.push_back(m.floor.bytes ? double(m.bytes) / double(m.floor.bytes) : 0);
    }
    const double r = bench::Median(ratios), w = bench::Median(writes);
    std::printf("%-32s %6.0f bytes  floor %6.0f (%zu cells, %zu runs, %zu colours)  %5.2fx "
                "goal within 1.1x %s\n",
                what, bench::Median(bytes), bench::Median(floors), ms.back().floor.cells,
                ms.back().floor.runs, ms.back().floor.colours, r, r <= 1.1 ? "met" : "short");
    std::printf("%-32s %6.0f writes a flush                       goal 1 %s\n", "", w,
                w <= 1 ? "met" : "short");
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::Rounds(argc, argv);
    const char* other = std::getenv("QLM_BENCH_QLMUE");
    const std::string qlmue = other != nullptr ? other : QLMUE_PATH;
    bench::Scratch scratch("qlm-console-bench");
    MakeUsers(scratch.root / "USERLIST.QLM");

    Terminal t;
    winsize size{kRows, kCols, 0, 0};
    t.pid = forkpty(&t.master, nullptr, nullptr, &size);
    if (t.pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (t.pid == 0) {
        if (chdir(scratch.root.c_str()) != 0) _exit(2);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        setenv("QLM_DRIVES", ("C=" + scratch.root.string()).c_str(), 1);
        execl(qlmue.c_str(), qlmue.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (!t.WaitFor("Display Quillmere User List")) {
        std::fprintf(stderr, "qlmue did not show its menu\n");
        return 1;
    }
    t.Send("\r");
    if (!t.WaitFor("[Last Log]") || !t.WaitFor("Caller Number 1 ")) {
        std::fprintf(stderr, "qlmue did not show its user list\n");
        return 1;
    }
    std::printf("qlmue user list on a pseudo-terminal (TERM=xterm-256color), medians of %d\n",
                rounds);
    std::vector<Measure> bar, page;
    for (int r = 0; r < rounds; ++r) bar.push_back(Key(t, "\x1b[B"));   // Down
    for (int r = 0; r < rounds; ++r) page.push_back(Key(t, "\x1b[6~")); // PgDn
    Report("bar moved one row", bar);
    Report("page turned", page);
    return 0;
}
