// The headless screen session the screen tests run in: the console reset, the screen started,
// and a program end or a wait for a key after the script ran out thrown as exceptions, so a test
// fails (or looks at what was printed) instead of the binary exiting or hanging.
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// What the program's end (EndProgram, the fatal rule) would have printed, and its exit code.
struct ProgramEnded {
    int code;
    std::string text;
};

struct KeysUsedUp : std::runtime_error {
    KeysUsedUp() : std::runtime_error("the screen waited for a key") {}
};

struct SessionOptions {
    bool keysThrow = true;  // a wait after the key script throws KeysUsedUp
    bool exitThrows = true; // the program's end throws ProgramEnded
};

// Resets the headless console (screen, keys, tones, clock) and starts the screen layer.
void StartHeadlessSession(const SessionOptions& options = {});

// The texts a screen shows while it pauses: at each pause of a watched length, that watch's part
// of a row, blanks trimmed at both ends, in the order shown. One at a time (it owns the pause
// hook while it lives).
struct PauseWatch {
    unsigned ms;
    int row, col, count;
};
// A 3-second FileErrorBox, the text inside its frame.
inline constexpr PauseWatch kErrorBoxText{3000, 16, 5, 70};
class PauseTexts {
public:
    explicit PauseTexts(std::vector<PauseWatch> watches);
    ~PauseTexts();
    PauseTexts(const PauseTexts&) = delete;
    PauseTexts& operator=(const PauseTexts&) = delete;
    std::vector<std::string> texts;

private:
    std::vector<PauseWatch> watches_;
};

// A stretch of a screen row as it must read: the text from that column on, as many cells as the
// text is long (col 1 and an 80-character text: the whole row).
struct ExpectedRow {
    int row;
    int col;
    std::string text;
};
// Fails the calling test once for each stretch that reads otherwise, naming its row and column
// with the expected and the actual text; answers whether all matched.
bool ExpectRows(const std::vector<ExpectedRow>& rows,
                std::source_location where = std::source_location::current());

class HeadlessSession : public ::testing::Test {
protected:
    void SetUp() override { StartHeadlessSession(); }
};

} // namespace testsupport
