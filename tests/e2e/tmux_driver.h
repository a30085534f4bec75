// Drives a program in a real terminal for end-to-end tests: a detached tmux session of 80 x 25
// on a private server socket, so tests never touch a user's tmux and can run in parallel.
//
//   e2e::TmuxSession s = e2e::Start({.command = "./qlmfe", .workdir = dir, .env = {{"K", "V"}}});
//   ASSERT_TRUE(s.ok);
//   ASSERT_TRUE(e2e::WaitForText(s, "Thanks"));
//   e2e::SendKeys(s, {"F10"});          // tmux key names: Up, BTab, C-Left, Enter, Escape ...
//   e2e::SendText(s, "literal text");   // typed as it stands
//   std::optional<int> code = e2e::WaitForExit(s);
//
// The pane stays after the program ends, so its last screen can still be captured and its exit
// code read. The session's server is killed when the TmuxSession dies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct TmuxOptions {
    std::string command; // run by the shell inside the pane
    std::string workdir; // empty: the current directory
    std::vector<std::pair<std::string, std::string>> env;
    int columns = 80;
    int rows = 25;
};

struct TmuxSession {
    bool ok = false;        // the session started
    std::string socket;     // private server: tmux -L socket
    std::string config;     // the server's configuration file
    std::string error;      // why it did not start
    std::string socketPath; // the server's socket file, removed with the session

    TmuxSession() = default;
    TmuxSession(TmuxSession&& other) noexcept;
    TmuxSession& operator=(TmuxSession&& other) noexcept;
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;
    ~TmuxSession();
};

// tmux is installed and can start a server.
bool TmuxAvailable();

TmuxSession Start(const TmuxOptions& options);

// Sends keys by their tmux names ("F10", "Up", "BTab", "C-Left", "Enter", "Escape", "a" ...).
bool SendKeys(const TmuxSession& session, const std::vector<std::string>& names);
// Types a text literally.
bool SendText(const TmuxSession& session, std::string_view text);

// The pane as UTF-8 text, one line per row ("\n" separated). withAttributes adds the escape
// sequences of colours and attributes (capture-pane -e).
std::string Capture(const TmuxSession& session, bool withAttributes = false);
// One row (1-based) of the pane, without attributes.
std::string CaptureRow(const TmuxSession& session, int row);
// The cursor position, 1-based (row, column); (0, 0) when it cannot be read.
std::pair<int, int> Cursor(const TmuxSession& session);

// The process id of the pane's command (the shell when the command is a shell line); 0 if gone.
int PanePid(const TmuxSession& session);

// A tmux format expanded for the pane, without the line end: Query(s, "#{alternate_on}").
std::string Query(const TmuxSession& session, const std::string& format);
// Resizes the pane's window.
bool Resize(const TmuxSession& session, int columns, int rows);
// Appends from now on everything the program writes to the terminal to a file (pipe-pane), for
// checking sequences that capture-pane does not show, such as the cursor style.
bool RecordOutput(const TmuxSession& session, const std::string& path);

// Waits until the text appears on the pane; false after the timeout.
bool WaitForText(const TmuxSession& session, std::string_view text, int timeoutMs = 5000);
// Waits until one row (1-based) satisfies the test.
bool WaitForRow(const TmuxSession& session, int row,
                const std::function<bool(const std::string&)>& test, int timeoutMs = 5000);
// Waits until the text is no longer on the pane.
bool WaitForTextGone(const TmuxSession& session, std::string_view text, int timeoutMs = 5000);
// Waits until the command has ended and gives its exit code; nothing after the timeout.
std::optional<int> WaitForExit(const TmuxSession& session, int timeoutMs = 5000);

// Ends the session and its server now (also done by the destructor).
void Kill(TmuxSession& session);

// Runs a program with arguments (no shell) and gives its exit code and standard output.
struct RunResult {
    int code = -1;
    std::string output;
};
RunResult Run(const std::vector<std::string>& argv);

} // namespace e2e
