/*
 * Builds a throwaway host folder by running shell scripts into it, and starts programs in a tmux
 * pane whose home and drive map are derived from that same folder.
 */
#include "tests/e2e/demo_host.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/e2e/tmux_driver.h"
#include "tests/support/scratch_host.h"

namespace e2e {

std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds \'
    // and reopens it: it's becomes 'it'\''s'.
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::filesystem::path DemoHome(const std::filesystem::path& host) {
    return testsupport::HostHome(host);
}

std::string DemoDrives(const std::filesystem::path& host) { return testsupport::HostDrives(host); }

TmuxSession StartOnDemo(const std::filesystem::path& host, const std::string& program) {
    // The echo must come straight after the program, since $? holds only the last command's
    // status; the sleep keeps the pane open for reading.
    return Start({.command = ShellQuote(program) + "; echo \"exit code $?\"; sleep 30",
                  .workdir = DemoHome(host).string(),
                  .env = {{"QLM_DRIVES", DemoDrives(host)}, {"TERM", "xterm-256color"}}});
}

std::string FileBytes(const std::filesystem::path& path) { return testsupport::ReadFile(path); }

std::filesystem::path MakeDemoHost(const std::string& prefix,
                                   std::initializer_list<const char*> parts, std::string& error) {
    testsupport::ScratchDir scratch(prefix);
    if (scratch.Path().empty()) {
        error = "no scratch folder";
        return {};
    }
    const std::filesystem::path host = scratch.Path();
    std::filesystem::create_directories(DemoHome(host));
    std::filesystem::create_directories(testsupport::HostDriveD(host));
    const char* source = std::getenv("QLM_SOURCE_DIR");
    const char* build = std::getenv("QLM_BINARY_DIR");
    // Parts run in the order given, and the first failure ends the loop with that script's output
    // as the error.
    for (const char* part : parts) {
        RunResult made =
            Run({"env", std::string("QLM_BUILD=") + (build ? build : ""), "bash",
                 std::string(source ? source : ".") + "/tools/make-demo-" + part + ".sh",
                 host.string()});
        if (made.code != 0) {
            error = made.output;
            return {};
        }
    }
    // Up to here the scratch object owns the folder, early returns included; from here the caller
    // does.
    return scratch.Release();
}

} // namespace e2e
