// tmux through its command line: every call is one tmux client run against the private server.
#include "tests/e2e/tmux_driver.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

namespace {

// Number of sessions started so far in this process. It goes into each socket name, and being
// atomic it gives two threads that call Start at once different numbers.
std::atomic<int> sessionCounter{0};
// The same name serves every session without a clash, because each one lives on its own server,
// chosen by -L in TmuxArgs.
constexpr const char* kSessionName = "e2e";

// Builds the full command line that ties a call to this session's server. tmux reads the -f file
// only when a call starts the server, so it matters for new-session and changes nothing later.
std::vector<std::string> TmuxArgs(const TmuxSession& s, std::vector<std::string> rest) {
    // -u: UTF-8 output whatever the test's locale.
    std::vector<std::string> argv = {"tmux", "-u", "-L", s.socket, "-f", s.config};
    argv.insert(argv.end(), rest.begin(), rest.end());
    return argv;
}

RunResult Tmux(const TmuxSession& s, std::vector<std::string> rest) {
    return Run(TmuxArgs(s, std::move(rest)));
}

// Picks the TERM value for programs in the pane. They look it up in terminfo, so the name
// tmux-256color is used only where one of these directories has its entry.
std::string TerminalName() {
    for (const char* dir : {"/lib/terminfo/t/", "/usr/share/terminfo/t/", "/etc/terminfo/t/"})
        if (std::filesystem::exists(std::string(dir) + "tmux-256color")) return "tmux-256color";
    return "screen-256color";
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Checks first and looks at the clock afterwards, so done() runs at least once even with a timeout
// of 0. The deadline is tested only between checks: a slow tmux call inside done() can make the
// wait longer than timeoutMs.
template <typename Done> bool Poll(int timeoutMs, Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(40);
    }
}

} // namespace

// Forks, runs argv with its standard output on a pipe, and collects that output until the child
// ends. The code stays -1 when argv is empty, pipe or fork fails, or a signal ended the child; a
// program that cannot be executed gives 127.
RunResult Run(const std::vector<std::string>& argv) {
    RunResult result;
    int out[2];
    if (argv.empty() || pipe(out) != 0) return result;
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    if (pid == 0) {
        // The program gets no input and its error messages are dropped, so callers learn of a
        // failure through the code alone.
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        unsetenv("TMUX"); // a test run from inside tmux still gets its own server
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the argument list by this null pointer. The other pointers
        // borrow the strings in argv.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp failed. _exit leaves out the exit handlers and stdio buffers
        // copied from the test process, which exit would run and write a second time.
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of the output.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    // The output is drained before waitpid: a child that fills the pipe blocks in write and would
    // never exit if it were waited for first. A read broken off by a signal is tried again.
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The default member values apply first, so the Kill inside the assignment finds empty names and
// does nothing.
TmuxSession::TmuxSession(TmuxSession&& other) noexcept { *this = std::move(other); }

TmuxSession& TmuxSession::operator=(TmuxSession&& other) noexcept {
    if (this != &other) {
        // The old session must end here, as the next lines overwrite the names needed to reach its
        // server.
        Kill(*this);
        ok = other.ok;
        socket = std::move(other.socket);
        config = std::move(other.config);
        socketPath = std::move(other.socketPath);
        error = std::move(other.error);
        // A moved-from string may still hold its text. Clearing the names keeps the destructor of
        // other from killing the server that now belongs to this object.
        other.ok = false;
        other.socket.clear();
        other.config.clear();
        other.socketPath.clear();
    }
    return *this;
}

TmuxSession::~TmuxSession() { Kill(*this); }

// Without a tmux binary the child ends with 127, which counts as not available.
bool TmuxAvailable() { return Run({"tmux", "-V"}).code == 0; }

// Writes the configuration, starts a detached server with the command, then fixes the window size.
// The closing brace around the command stands on a new line, so a trailing shell comment cannot
// hide it. A command that calls exit ends the wrapping shell too and leaves no status file;
// WaitForExit then asks tmux.
TmuxSession Start(const TmuxOptions& options) {
    TmuxSession s;
    s.socket = "qlm-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++) +
               "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
    s.config = (std::filesystem::temp_directory_path() / (s.socket + ".conf")).string();
    {
        // The inner block closes the file, so its text is on disk before new-session makes the
        // server read it.
        std::ofstream conf(s.config);
        conf << "set -g remain-on-exit on\n"
             << "set -g default-terminal " << TerminalName() << "\n"
             << "set -g status off\n"
             << "set -g history-limit 0\n"
             << "set -sg escape-time 0\n";
    }
    std::vector<std::string> rest = {"new-session", "-d",
                                     "-s",          kSessionName,
                                     "-x",          std::to_string(options.columns),
                                     "-y",          std::to_string(options.rows)};
    if (!options.workdir.empty()) {
        rest.push_back("-c");
        rest.push_back(options.workdir);
    }
    for (const auto& [name, value] : options.env) {
        rest.push_back("-e");
        rest.push_back(name + "=" + value);
    }
    // The shell records the command's exit code itself: tmux can mark a pane dead before it
    // has collected the status. The shell then stays, so the pane keeps the program's last
    // screen: tmux's notice on a dead pane scrolls its top row away.
    rest.push_back("{ " + options.command + "\n}; echo $? > '" + s.config +
                   ".status'; exec sleep 86400");
    RunResult r = Tmux(s, rest);
    if (r.code != 0) {
        s.error = "tmux new-session failed with code " + std::to_string(r.code);
        // Kill also removes the configuration file but leaves error alone, so the caller can still
        // read the reason.
        Kill(s);
        return s;
    }
    // Must come before Query, which returns an empty string for a session that is not ok; Kill
    // would then have no socket file to remove.
    s.ok = true;
    s.socketPath = Query(s, "#{socket_path}");
    // The window keeps its size even though no client is attached.
    Tmux(s, {"set-option", "-t", kSessionName, "window-size", "manual"});
    Tmux(s, {"resize-window", "-t", kSessionName, "-x", std::to_string(options.columns), "-y",
             std::to_string(options.rows)});
    return s;
}

// True means that tmux took the keys, not that the program has handled them; a test has to wait
// for the effect.
bool SendKeys(const TmuxSession& session, const std::vector<std::string>& names) {
    if (!session.ok) return false;
    std::vector<std::string> rest = {"send-keys", "-t", kSessionName};
    rest.insert(rest.end(), names.begin(), names.end());
    return Tmux(session, rest).code == 0;
}

bool SendText(const TmuxSession& session, std::string_view text) {
    if (!session.ok) return false;
    // With -l the text "Enter" arrives as five letters instead of a key press.
    return Tmux(session, {"send-keys", "-t", kSessionName, "-l", std::string(text)}).code == 0;
}

std::string Capture(const TmuxSession& session, bool withAttributes) {
    if (!session.ok) return {};
    std::vector<std::string> rest = {"capture-pane", "-p", "-t", kSessionName};
    if (withAttributes) rest.push_back("-e");
    return Tmux(session, rest).output;
}

// Skips row - 1 line ends: row 1 starts at offset 0, row 3 after the second '\n'. A row below the
// last one gives an empty string.
std::string CaptureRow(const TmuxSession& session, int row) {
    std::string all = Capture(session);
    size_t start = 0;
    for (int r = 1; r < row; ++r) {
        start = all.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = all.find('\n', start);
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::pair<int, int> Cursor(const TmuxSession& session) {
    if (!session.ok) return {0, 0};
    RunResult r =
        Tmux(session, {"display-message", "-p", "-t", kSessionName, "#{cursor_y} #{cursor_x}"});
    int y = -1, x = -1;
    if (std::sscanf(r.output.c_str(), "%d %d", &y, &x) != 2) return {0, 0};
    // tmux counts from 0, so "4 9" becomes (5, 10), and (0, 0) can never be a real position.
    return {y + 1, x + 1};
}

// This is the shell that Start wraps around the command. Its final exec keeps the process id, so
// the value stays the same after the command ends. Empty output becomes 0 through atoi.
int PanePid(const TmuxSession& session) {
    if (!session.ok) return 0;
    RunResult r = Tmux(session, {"display-message", "-p", "-t", kSessionName, "#{pane_pid}"});
    return std::atoi(r.output.c_str());
}

std::string Query(const TmuxSession& session, const std::string& format) {
    if (!session.ok) return {};
    std::string out = Tmux(session, {"display-message", "-p", "-t", kSessionName, format}).output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool Resize(const TmuxSession& session, int columns, int rows) {
    if (!session.ok) return false;
    return Tmux(session, {"resize-window", "-t", kSessionName, "-x", std::to_string(columns), "-y",
                          std::to_string(rows)})
               .code == 0;
}

bool RecordOutput(const TmuxSession& session, const std::string& path) {
    if (!session.ok) return false;
    // pipe-pane hands its command to a shell, so the path is put in single quotes. A quote inside
    // it closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    return Tmux(session, {"pipe-pane", "-O", "-t", kSessionName, "cat >> " + quoted}).code == 0;
}

// Rows are joined by '\n', so a text that wraps onto the next row is not found.
bool WaitForText(const TmuxSession& session, std::string_view text, int timeoutMs) {
    return Poll(timeoutMs, [&] { return Capture(session).find(text) != std::string::npos; });
}

bool WaitForRow(const TmuxSession& session, int row,
                const std::function<bool(const std::string&)>& test, int timeoutMs) {
    return Poll(timeoutMs, [&] { return test(CaptureRow(session, row)); });
}

bool WaitForTextGone(const TmuxSession& session, std::string_view text, int timeoutMs) {
    return Poll(timeoutMs, [&] { return Capture(session).find(text) == std::string::npos; });
}

// Looks for the status file first and asks tmux only when no number can be read from it. A file
// that the shell has created but not yet filled fails the read, and the next round tries again.
std::optional<int> WaitForExit(const TmuxSession& session, int timeoutMs) {
    std::optional<int> code;
    if (!session.ok) return code;
    Poll(timeoutMs, [&] {
        std::ifstream written(session.config + ".status");
        int value = -1;
        if (written >> value) {
            code = value;
            return true;
        }
        // The shell itself is gone: "dead:status:signal" (a signal leaves no status).
        RunResult r = Tmux(session, {"display-message", "-p", "-t", kSessionName,
                                     "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}"});
        // "1:3:" gives status 3. "1::9" has an empty status and signal 9, so the code is 128 + 9 =
        // 137, as a shell would report it.
        if (r.output.rfind("1:", 0) != 0) return false;
        size_t second = r.output.find(':', 2);
        std::string status =
            r.output.substr(2, second == std::string::npos ? std::string::npos : second - 2);
        std::string signal = second == std::string::npos ? "" : r.output.substr(second + 1);
        int signalNumber = std::atoi(signal.c_str());
        if (!status.empty())
            code = std::atoi(status.c_str());
        else if (signalNumber > 0)
            code = 128 + signalNumber;
        else
            return false; // dead, but its status is not recorded yet
        return true;
    });
    return code;
}

// May run more than once on a session: each step depends on a name that is cleared at the end. The
// server goes first, since TmuxArgs still needs socket and config.
void Kill(TmuxSession& session) {
    if (!session.socket.empty()) Run(TmuxArgs(session, {"kill-server"}));
    // The server leaves its socket file behind.
    if (!session.socketPath.empty()) {
        std::error_code ignored;
        // The error_code form does not throw, which matters because Kill runs in the destructor
        // and in the noexcept move. A file that is already gone is no error.
        std::filesystem::remove(session.socketPath, ignored);
        session.socketPath.clear();
    }
    if (!session.config.empty()) {
        std::error_code ignored;
        std::filesystem::remove(session.config, ignored);
        std::filesystem::remove(session.config + ".status", ignored);
    }
    session.ok = false;
    session.socket.clear();
    session.config.clear();
}

} // namespace e2e
