// How far a long command has come, on standard error when it is a terminal: one line rewritten
// in place at most ten times a second, and erased when the command ends. Nothing is written
// when standard error is a file or a pipe, so batch logs stay clean.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

class Progress {
public:
    explicit Progress(std::string command); // "check", "dump users"
    ~Progress();                            // erases the line
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // "qlmtool check: area 3 of 50"; the first call shows at once.
    void Show(std::string_view what, int64_t done, int64_t total);
    // Erases the line before the command writes its own output to the same terminal.
    void Clear();

private:
    std::string command_;
    bool terminal_;
    bool started_ = false;
    size_t width_ = 0; // of the line on the terminal, 0 when none is there
    std::chrono::steady_clock::time_point last_;
};

} // namespace tool
