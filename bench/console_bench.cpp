// Bytes the terminal back end sends to the terminal, measured on a pseudo-terminal with
// TERM=xterm-256color: a flush with nothing changed (must be 0), a highlight bar moved by one
// row (target under 200 bytes), and a full screen changed. Run: build/bench/console_bench
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace {

struct Phase {
    const char* name;
    void (*run)();
};

constexpr int kBarRow = 5, kBarCol = 10, kBarWidth = 60;
int barAt = 0;
int pattern = 0;

void DrawMenuScreen() {
    scr::FillBlock(1, 1, 25, 80, 0x1F, ' ');
    scr::DrawFrame(1, 1, 25, 80, 0x1F, 0x1F, scr::FrameStyle(1), true, " Bench ");
    for (int i = 0; i < 15; ++i) {
        std::string item = "Menu item number " + std::to_string(i + 1);
        item.resize(kBarWidth, ' ');
        scr::WriteAt(kBarRow + i, kBarCol, 0x1E, item);
    }
    scr::FillAttr(kBarRow, kBarCol, 1, kBarWidth, 0x70);
    scr::SetCursor(24, 2);
}

void NothingChanged() {}

void MoveBar() {
    scr::FillAttr(kBarRow + barAt, kBarCol, 1, kBarWidth, 0x1E);
    barAt = (barAt + 1) % 15;
    scr::FillAttr(kBarRow + barAt, kBarCol, 1, kBarWidth, 0x70);
}

void FullScreen() {
    ++pattern;
    for (int r = 1; r <= 25; ++r) {
        std::string row(80, ' ');
        for (int c = 0; c < 80; ++c) row[c] = static_cast<char>(0x21 + (r * 7 + c + pattern) % 90);
        scr::WriteAt(r, 1,
                     static_cast<uint8_t>(((r + pattern) % 7 + 1) << 4 | ((r + pattern) % 15 + 1)),
                     row);
    }
}

const Phase kPhases[] = {
    {"start-up and first screen", DrawMenuScreen},  {"flush with nothing changed", NothingChanged},
    {"highlight bar moved by one row", MoveBar},    {"highlight bar moved again", MoveBar},
    {"flush with nothing changed", NothingChanged}, {"full screen changed", FullScreen},
    {"full screen changed again", FullScreen},      {"flush with nothing changed", NothingChanged},
};
constexpr int kPhaseCount = sizeof kPhases / sizeof kPhases[0];

[[noreturn]] void Child(int done, int go) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    for (int i = 0; i < kPhaseCount; ++i) {
        char token;
        if (read(go, &token, 1) != 1) _exit(2);
        if (i == 0) scr::ScreenInit();
        kPhases[i].run();
        platform::ConsoleFlush();
        if (write(done, "d", 1) != 1) _exit(2);
    }
    char token;
    if (read(go, &token, 1) != 1) _exit(2);
    platform::ConsoleStop();
    _exit(0);
}

// Reads everything the child sends until it has been quiet for a while.
size_t Drain(int master, int quietMs) {
    size_t total = 0;
    char buf[8192];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, quietMs) <= 0) return total;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return total;
        total += static_cast<size_t>(n);
    }
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int done[2], go[2];
    if (pipe(done) != 0 || pipe(go) != 0) return 1;
    winsize size{25, 80, 0, 0};
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        close(done[0]);
        close(go[1]);
        Child(done[1], go[0]);
    }
    close(done[1]);
    close(go[0]);
    std::vector<size_t> bytes;
    int failures = 0;
    for (int i = 0; i < kPhaseCount; ++i) {
        if (write(go[1], "g", 1) != 1) return 1;
        size_t total = 0;
        char token;
        // Keep the pty drained while the phase runs, so the child never blocks on output.
        for (;;) {
            pollfd p[2] = {{master, POLLIN, 0}, {done[0], POLLIN, 0}};
            if (poll(p, 2, 5000) <= 0) return 1;
            if (p[0].revents & POLLIN) total += Drain(master, 0);
            if (p[1].revents & POLLIN) {
                if (read(done[0], &token, 1) != 1) return 1;
                break;
            }
        }
        total += Drain(master, 100);
        bytes.push_back(total);
        std::printf("%-34s %6zu bytes\n", kPhases[i].name, total);
        if (kPhases[i].run == NothingChanged && total != 0) ++failures;
        if (kPhases[i].run == MoveBar && total >= 200) ++failures;
    }
    if (write(go[1], "g", 1) != 1) return 1;
    std::printf("%-34s %6zu bytes\n", "exit, terminal restored", Drain(master, 200));
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("%s\n", failures == 0 ? "targets met: 0 bytes for no change, under 200 for the bar"
                                      : "TARGETS MISSED");
    return failures == 0 ? 0 : 1;
}
