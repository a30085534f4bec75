/*
 * Keeps a single status line on standard error by returning to its start and writing over it. Show
 * drops calls that come too soon after the last one drawn, and width_ carries the widest line
 * since the last Clear, which tells Clear how much to blank.
 */
#include "qlmtool/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace tool {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);

void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

Progress::Progress(std::string command)
    : command_(std::move(command)), terminal_(isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { Clear(); }

void Progress::Show(std::string_view what, int64_t done, int64_t total) {
    if (!terminal_) return;
    auto now = std::chrono::steady_clock::now();
    if (started_ && now - last_ < kInterval) return;
    started_ = true;
    last_ = now;
    std::string line = "qlmtool " + command_ + ": " + std::string(what) + " " +
                       std::to_string(done) + " of " + std::to_string(total);
    size_t width = line.size();
    // After a line of 32 characters, one of 30 gets two spaces, and width_ stays 32.
    if (width < width_) line.append(width_ - width, ' '); // over the rest of a longer line
    Write("\r" + line);
    width_ = std::max(width_, width);
}

void Progress::Clear() {
    if (width_ == 0) return;
    Write('\r' + std::string(width_, ' ') + '\r');
    width_ = 0;
}

} // namespace tool
