// Scratch demo hosts for the end-to-end tests: the demo maker's parts run into a fresh folder
// under /tmp laid out as a real host: c is drive C:, its QLM folder the host's home C:\QLM (the
// areas below it in C:\QLM\FILES), and d is the CD-ROM drive D:.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/e2e/tmux_driver.h"
#include "tests/support/scratch_host.h"

namespace e2e {

// Makes /tmp/PREFIX-XXXXXX with the named parts ("areas", "users": tools/make-demo-PART.sh).
// Empty on failure, with what the maker said in error.
std::filesystem::path MakeDemoHost(const std::string& prefix,
                                   std::initializer_list<const char*> parts, std::string& error);

// The home folder (c/QLM) and the QLM_DRIVES value ("C=HOST/c,D=HOST/d") of a demo host.
std::filesystem::path DemoHome(const std::filesystem::path& host);
std::string DemoDrives(const std::filesystem::path& host);

// Starts the program in a demo host's home with its two drives mapped; the pane keeps the
// program's last screen and says "exit code N" when it ends.
TmuxSession StartOnDemo(const std::filesystem::path& host, const std::string& program);

// The whole file, as bytes.
std::string FileBytes(const std::filesystem::path& path);
// Waits until the file holds exactly the bytes; false after the timeout.
bool WaitForBytes(const std::filesystem::path& path, const std::string& bytes, int ms = 10000);
// Waits until row (1-based) of the pane starts with the text; false after the timeout.
bool WaitRowStarts(const TmuxSession& session, int row, const std::string& text, int ms = 5000);

// The text as one single-quoted shell word.
std::string ShellQuote(const std::string& text);

} // namespace e2e
