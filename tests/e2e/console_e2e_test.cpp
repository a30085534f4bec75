// The terminal back end in a real terminal: screen_probe in tmux. Keys sent by name must reach
// it as the DOS key codes, the frame must show as box-drawing characters with the highlight in
// place, and the terminal must be back in its normal state after the program ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/tmux_driver.h"
#include "tests/support/scratch_host.h"

namespace {

// Polls the condition until it holds or the time is up.
template <typename Done> bool WaitUntil(Done done, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(20000);
    }
}

class ConsoleE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_FALSE(scratch.Path().empty());
        dir = scratch.Path().string();
    }
    // The pane's shell goes before its folder does.
    void TearDown() override { session = e2e::TmuxSession(); }
    // Starts the probe inside a shell that records the terminal settings before and after it
    // and then reads one line, so that the restored terminal can be tried.
    // A terminal name other than the pane's own is set on the command line: tmux gives the pane
    // its own TERM whatever the environment says.
    void StartProbe(std::vector<std::pair<std::string, std::string>> env = {},
                    const std::string& term = {}) {
        env.push_back({"LANG", "C.UTF-8"});
        std::string setTerm = term.empty() ? std::string() : "TERM=" + term + " ";
        std::string command = "stty -g > before.txt; " + setTerm + "'" + SCREEN_PROBE +
                              "'; echo \"probe exit=$?\"; stty -g > after.txt; "
                              "printf 'say: '; read answer; echo \"heard [$answer]\"";
        session = e2e::Start({command, dir, env});
        ASSERT_TRUE(session.ok) << session.error;
        ASSERT_TRUE(e2e::WaitForText(session, "F10 ends.")) << e2e::Capture(session);
    }
    std::string ReadFile(const std::string& name) {
        return testsupport::ReadFile(dir + "/" + name);
    }
    testsupport::ScratchDir scratch{"qlm_e2e_console"};
    std::string dir;
    e2e::TmuxSession session;
};

TEST_F(ConsoleE2e, KeysArriveAsDosKeyCodes) {
    StartProbe();
    struct Case {
        std::vector<std::string> keys;
        const char* shown;
    };
    const Case cases[] = {
        {{"Up"}, "GetKey=200 bytes=00 48"},     {{"Down"}, "GetKey=208 bytes=00 50"},
        {{"Left"}, "GetKey=203 bytes=00 4B"},   {{"Right"}, "GetKey=205 bytes=00 4D"},
        {{"Home"}, "GetKey=199 bytes=00 47"},   {{"End"}, "GetKey=207 bytes=00 4F"},
        {{"PPage"}, "GetKey=201 bytes=00 49"},  {{"NPage"}, "GetKey=209 bytes=00 51"},
        {{"IC"}, "GetKey=210 bytes=00 52"},     {{"DC"}, "GetKey=211 bytes=00 53"},
        {{"F1"}, "GetKey=187 bytes=00 3B"},     {{"F5"}, "GetKey=191 bytes=00 3F"},
        {{"F9"}, "GetKey=195 bytes=00 43"},     {{"BTab"}, "GetKey=143 bytes=00 0F"},
        {{"C-Left"}, "GetKey=243 bytes=00 73"}, {{"C-Right"}, "GetKey=244 bytes=00 74"},
        {{"Enter"}, "GetKey=13 bytes=0D"},      {{"BSpace"}, "GetKey=8 bytes=08"},
        {{"Escape"}, "GetKey=27 bytes=1B"},     {{"C-h"}, "GetKey=8 bytes=08"},
        {{"C-c"}, "GetKey=3 bytes=03"},         {{"C-s"}, "GetKey=19 bytes=13"},
        {{"C-q"}, "GetKey=17 bytes=11"},        {{"a"}, "GetKey=65 bytes=61"},
        {{"Tab"}, "GetKey=9 bytes=09"},         {{"C-Space"}, "GetKey=131 bytes=00 03"},
    };
    // No two neighbours show the same line, so each wait sees its own key arrive.
    for (const auto& c : cases) {
        ASSERT_TRUE(e2e::SendKeys(session, c.keys));
        EXPECT_TRUE(e2e::WaitForText(session, c.shown)) << c.keys[0] << "\n"
                                                        << e2e::CaptureRow(session, 20);
    }
    // Typed UTF-8 comes back as code page 437: e acute is 82h.
    ASSERT_TRUE(e2e::SendText(session, "\xC3\xA9"));
    EXPECT_TRUE(e2e::WaitForText(session, "GetKey=130 bytes=82")) << e2e::CaptureRow(session, 20);

    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
    EXPECT_TRUE(e2e::WaitForText(session, "probe exit=0")) << e2e::Capture(session);
}

TEST_F(ConsoleE2e, FrameAndHighlightShowAsBoxCharactersAndAttributes) {
    StartProbe();
    // The bottom border is the last row the first screen draws.
    EXPECT_TRUE(e2e::WaitForRow(session, 25, [](const std::string& row) {
        return row.find("\u255D") != std::string::npos;
    })) << e2e::Capture(session);
    std::string top = e2e::CaptureRow(session, 1);
    EXPECT_EQ(top.rfind("\u2554\u2550\u2550", 0), 0u) << top;
    EXPECT_NE(top.find("\u2550 Screen probe \u2550"), std::string::npos) << top;
    EXPECT_NE(top.find("\u2557"), std::string::npos) << top;
    EXPECT_EQ(e2e::CaptureRow(session, 25).rfind("\u255A\u2550", 0), 0u);
    EXPECT_NE(e2e::CaptureRow(session, 25).find("\u255D"), std::string::npos);
    std::string boxes = e2e::CaptureRow(session, 3);
    EXPECT_NE(boxes.find("\u250C\u2500\u252C\u2510 \u2502 \u251C\u253C\u2524 \u2514\u2534\u2518"),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("\u2591\u2592\u2593\u2588"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("\u263A\u2665\u2191\u25C4\u2302\u00DF"), std::string::npos) << boxes;

    // The bar (black on light grey) sits on the first item, then moves down with Down.
    auto barRow = [&] {
        std::istringstream lines(e2e::Capture(session, true));
        std::string line;
        for (int row = 1; std::getline(lines, line); ++row) {
            size_t at = line.find("\x1b[30m\x1b[47m");
            if (at == std::string::npos) at = line.find("\x1b[30;47m");
            if (at != std::string::npos) return row;
        }
        return 0;
    };
    EXPECT_TRUE(WaitUntil([&] { return barRow() == 6; })) << e2e::Capture(session, true);
    ASSERT_TRUE(e2e::SendKeys(session, {"Down", "Down"}));
    EXPECT_TRUE(WaitUntil([&] { return barRow() == 8; })) << e2e::Capture(session, true);
    EXPECT_TRUE(WaitUntil([&] { return e2e::Cursor(session) == std::make_pair(20, 4); }))
        << e2e::Cursor(session).first << "," << e2e::Cursor(session).second;
    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
}

TEST_F(ConsoleE2e, TerminalIsRestoredAfterTheProgramEnds) {
    StartProbe();
    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
    ASSERT_TRUE(e2e::WaitForText(session, "say:")) << e2e::Capture(session);
    EXPECT_NE(e2e::Capture(session).find("Screen probe ended."), std::string::npos);
    EXPECT_EQ(ReadFile("before.txt"), ReadFile("after.txt"));
    // Back on the normal screen with a visible cursor.
    EXPECT_EQ(e2e::Query(session, "#{alternate_on} #{cursor_flag}"), "0 1");
    // Line input with echo works again: the typed word shows, then the shell's answer.
    ASSERT_TRUE(e2e::SendText(session, "hello"));
    ASSERT_TRUE(e2e::SendKeys(session, {"Enter"}));
    EXPECT_TRUE(e2e::WaitForText(session, "heard [hello]")) << e2e::Capture(session);
    EXPECT_NE(e2e::Capture(session).find("say: hello"), std::string::npos);
    EXPECT_EQ(e2e::WaitForExit(session), std::optional<int>(0));
}

TEST_F(ConsoleE2e, TerminalIsRestoredAfterHangUpOrTerminate) {
    struct Case {
        const char* signal;
        const char* shown;
        bool boxUp;       // the signal comes while a message box waits out its time
        const char* term; // empty: the driver's terminal
    };
    // vt100's capabilities carry delays ("$<2>") that must not reach the screen.
    const Case cases[] = {{"-TERM", "probe exit=143", false, ""},
                          {"-HUP", "probe exit=129", false, ""},
                          {"-TERM", "probe exit=143", true, ""},
                          {"-HUP", "probe exit=129", true, ""},
                          {"-TERM", "probe exit=143", false, "vt100"}};
    for (const auto& c : cases) {
        StartProbe({}, c.term);
        if (c.boxUp) {
            ASSERT_TRUE(e2e::SendKeys(session, {"F4"}));
            ASSERT_TRUE(e2e::WaitForText(session, "A box that closes itself")) << c.signal;
        }
        // The probe is the child of the pane's shell.
        e2e::RunResult child = e2e::Run({"pgrep", "-P", std::to_string(e2e::PanePid(session))});
        ASSERT_EQ(child.code, 0) << c.signal;
        e2e::Run({"kill", c.signal, child.output.substr(0, child.output.find('\n'))});
        ASSERT_TRUE(e2e::WaitForText(session, c.shown)) << c.signal << "\n"
                                                        << e2e::Capture(session);
        ASSERT_TRUE(e2e::WaitForText(session, "say:")) << c.signal;
        EXPECT_EQ(ReadFile("before.txt"), ReadFile("after.txt")) << c.signal;
        EXPECT_EQ(e2e::Query(session, "#{alternate_on} #{cursor_flag}"), "0 1") << c.signal;
        EXPECT_EQ(e2e::Capture(session).find("$<"), std::string::npos)
            << c.signal << " " << c.term << "\n"
            << e2e::Capture(session);
        ASSERT_TRUE(e2e::SendKeys(session, {"q", "Enter"}));
        EXPECT_TRUE(e2e::WaitForText(session, "heard [q]")) << c.signal << "\n"
                                                            << e2e::Capture(session);
    }
}

// Ins in the field editor changes only the cursor's shape: no cell and no position changes, and
// the terminal's cursor style must follow all the same (block, then underline again).
TEST_F(ConsoleE2e, CursorStyleFollowsAShapeChangeAlone) {
    StartProbe();
    ASSERT_TRUE(e2e::RecordOutput(session, dir + "/out.txt"));
    auto waitForOutput = [&](const std::string& text, size_t from) {
        size_t at = std::string::npos;
        WaitUntil([&] { return (at = ReadFile("out.txt").find(text, from)) != std::string::npos; });
        return at;
    };
    ASSERT_TRUE(e2e::SendKeys(session, {"F5"}));
    size_t block = waitForOutput("\x1b[1 q", 0);
    ASSERT_NE(block, std::string::npos) << "block cursor";
    ASSERT_TRUE(e2e::SendKeys(session, {"F5"}));
    EXPECT_NE(waitForOutput("\x1b[3 q", block), std::string::npos) << "underline cursor again";
    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
}

TEST_F(ConsoleE2e, ALastingToneRingsTheBellAndAClickDoesNot) {
    StartProbe();
    auto bell = [&] { return e2e::Query(session, "#{window_bell_flag}") == "1"; };
    ASSERT_FALSE(bell());
    ASSERT_TRUE(e2e::SendKeys(session, {"F3"}));
    // The probe shows the key once the click is over, and a bell would come before that
    // screen update on the same terminal: no wait after it can make a silent click ring.
    ASSERT_TRUE(e2e::WaitForText(session, "GetKey=189"));
    EXPECT_FALSE(bell()) << "a click is silent";
    ASSERT_TRUE(e2e::SendKeys(session, {"F2"}));
    ASSERT_TRUE(e2e::WaitForText(session, "GetKey=188"));
    EXPECT_TRUE(WaitUntil(bell)) << "a tone that lasts rings the bell";
    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
}

TEST_F(ConsoleE2e, MonochromeWithNoColor) {
    StartProbe({{"NO_COLOR", "1"}});
    // The bar shows reversed once the first screen is all there.
    std::string screen;
    EXPECT_TRUE(WaitUntil([&] {
        screen = e2e::Capture(session, true);
        size_t bar = screen.find("  Apples  ");
        if (bar == std::string::npos) return false;
        std::string before = screen.substr(bar > 20 ? bar - 20 : 0, bar > 20 ? 20 : bar);
        return before.find("[0;7m") != std::string::npos || before.find("[7m") != std::string::npos;
    })) << "the bar shows reversed\n"
        << screen;
    EXPECT_EQ(screen.find("\x1b[30m"), std::string::npos) << "no colours";
    EXPECT_EQ(screen.find("\x1b[44m"), std::string::npos) << "no colours";
    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
    EXPECT_TRUE(e2e::WaitForText(session, "probe exit=0"));
}

TEST_F(ConsoleE2e, SmallTerminalShowsANoticeUntilResized) {
    std::string command = std::string("'") + SCREEN_PROBE + "'; echo \"probe exit=$?\"";
    session = e2e::Start({command, dir, {{"LANG", "C.UTF-8"}}, 60, 20});
    ASSERT_TRUE(session.ok) << session.error;
    ASSERT_TRUE(e2e::WaitForText(session, "at least 80 x 25")) << e2e::Capture(session);
    ASSERT_TRUE(e2e::Resize(session, 80, 25));
    EXPECT_TRUE(e2e::WaitForText(session, "F10 ends.")) << e2e::Capture(session);
    // Larger is fine: the screen stays whole in the top-left corner, drawn again.
    ASSERT_TRUE(e2e::Resize(session, 100, 30));
    ASSERT_TRUE(e2e::SendKeys(session, {"Up"}));
    ASSERT_TRUE(e2e::WaitForText(session, "GetKey=200")) << e2e::Capture(session);
    EXPECT_EQ(e2e::CaptureRow(session, 1).rfind("\u2554\u2550", 0), 0u);
    EXPECT_TRUE(e2e::WaitForRow(session, 25, [](const std::string& row) {
        return row.find("\u255D") != std::string::npos;
    })) << e2e::Capture(session);
    EXPECT_EQ(e2e::CaptureRow(session, 26), "");
    ASSERT_TRUE(e2e::SendKeys(session, {"F10"}));
    EXPECT_TRUE(e2e::WaitForText(session, "probe exit=0"));
}

} // namespace
