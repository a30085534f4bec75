// qlmue run for real in a tmux terminal of 80 x 25 on the demo user file.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace {

// Each test runs qlmue inside its own tmux session on a freshly built demo home, sends keys, and
// judges the outcome by the screen text and by the bytes of the user file. SetUp reads the file
// into original before the program starts, and ExpectOnly later compares the whole file with that
// copy plus the listed changes, so a stray write anywhere shows up. Keys reach the program
// asynchronously, so a step waits for screen text or for a file byte before the next one relies on
// it. Records are 337 bytes long and numbered from 1.
constexpr size_t kRecord = 337;
// Low byte of a two-byte level, low byte first: level 77 is stored as 77 here and 0 in the byte
// after it.
constexpr size_t kLevel = 191;
// One byte per user, 0 or 1; the D key in the list changes it.
constexpr size_t kDeleted = 195;

std::vector<uint8_t> Bytes(const std::filesystem::path& p) { return testsupport::ReadBytes(p); }

// The session's calls in the few words the tests below use.
struct Terminal {
    // Owns the tmux server. A test's Terminal is a local, so the server is killed before TearDown
    // deletes the directory the program runs in.
    e2e::TmuxSession session;

    // Success means that tmux took the key, not that the program has acted on it; follow it with a
    // wait.
    void Keys(const std::string& name) { EXPECT_TRUE(e2e::SendKeys(session, {name})); }
    void Text(const std::string& text) { EXPECT_TRUE(e2e::SendText(session, text)); }
    std::string Screen() { return e2e::Capture(session); }
    bool WaitFor(const std::string& text, int millis = 5000) {
        return e2e::WaitForText(session, text, millis);
    }
    bool WaitGone(const std::string& text, int millis = 5000) {
        return e2e::WaitForTextGone(session, text, millis);
    }
    std::optional<int> Exit() { return e2e::WaitForExit(session, 10000); }
};

class QlmueInTmux : public ::testing::Test {
protected:
    // demo stays empty when SetUp skips or fails early. TearDown still runs then, and uses that to
    // know there is nothing to delete.
    std::filesystem::path demo, home, users;
    std::vector<uint8_t> original;

    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not available";
        std::string error;
        demo = e2e::MakeDemoHost("qlmue-e2e", {"users"}, error);
        ASSERT_FALSE(demo.empty()) << error;
        home = e2e::DemoHome(demo);
        users = home / "USERLIST.QLM";
        original = Bytes(users);
        // The tests index original directly, up to record 21, so a short demo file has to stop the
        // test here.
        ASSERT_GE(original.size(), 60 * kRecord);
    }
    void TearDown() override {
        if (!demo.empty()) std::filesystem::remove_all(demo);
    }
    Terminal Start() const {
        // QLM_BUILD_TREE is a string literal joined to the path at compile time. The program
        // starts in the demo home, where USERLIST.QLM lies.
        Terminal t{e2e::Start(
            {.command = QLM_BUILD_TREE "/usereditor/qlmue",
             .workdir = home.string(),
             .env = {{"QLM_DRIVES", e2e::DemoDrives(demo)}, {"TERM", "xterm-256color"}}})};
        // ASSERT_TRUE would not compile in a function that returns a value, so a failed start is
        // only recorded here and the caller's first wait ends the test.
        EXPECT_TRUE(t.session.ok) << t.session.error;
        return t;
    }
    // Starts holdlock on the user file and waits until it holds the lock.
    FILE* HoldLock(int seconds) {
        // The single quotes keep a path with spaces as one word for the shell that popen starts.
        std::string cmd = "'" QLM_BUILD_TREE "/tools/holdlock' '" + users.string() + "' " +
                          std::to_string(seconds);
        FILE* p = popen(cmd.c_str(), "r");
        char line[32] = {};
        // fgets blocks until holdlock prints its line, so the lock is already held when the caller
        // starts its clock. The caller ends with pclose, which waits for holdlock to finish.
        if (!p || !fgets(line, sizeof line, p) || std::string(line) != "locked\n") {
            ADD_FAILURE() << "holdlock did not take the lock";
        }
        return p;
    }
    // The file must be the original but for the given (record, offset, value) bytes.
    void ExpectOnly(const std::vector<std::tuple<size_t, size_t, uint8_t>>& changes) {
        std::vector<uint8_t> expect = original;
        // Records count from 1: record 21, offset 195 is index 20 * 337 + 195 = 6935.
        for (auto [record, offset, value] : changes)
            expect[(record - 1) * kRecord + offset] = value;
        std::vector<uint8_t> now = Bytes(users);
        // Equal sizes make the indexing below valid. A failed ASSERT here leaves this helper, not
        // the calling test.
        ASSERT_EQ(now.size(), expect.size());
        for (size_t i = 0; i < now.size(); ++i)
            ASSERT_EQ(now[i], expect[i]) << "record " << i / kRecord + 1 << " byte " << i % kRecord;
    }
    void WaitForByte(size_t record, size_t offset, uint8_t value, int millis) {
        // Only the sleeps are counted, not the time spent reading, so the real wait can be
        // somewhat longer than millis.
        for (int waited = 0; waited < millis; waited += 50) {
            std::vector<uint8_t> now = Bytes(users);
            // A file found shorter than the wanted byte counts as not yet written instead of being
            // read past its end.
            if (now.size() > (record - 1) * kRecord + offset &&
                now[(record - 1) * kRecord + offset] == value)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "byte " << offset << " of record " << record << " never became "
                      << int(value);
    }
};

TEST_F(QlmueInTmux, BrowseLayoutsAndToggleDeleted) {
    Terminal t = Start();
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("Quillmere User Editor V1.0"));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("[Last Log]")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("Alice Smith"));
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor("[PassWord]"));
    // The phone column comes with this layout only: once it shows, the page is drawn.
    EXPECT_TRUE(t.WaitFor("(503)555-1001")) << t.Screen();
    // Checked after the phone column has appeared; on a half-drawn page the password's absence
    // would prove nothing.
    EXPECT_EQ(t.Screen().find("PW37"), std::string::npos) << "a password in the clear";
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor("[Posts]"));
    t.Keys("PageDown");
    ASSERT_TRUE(t.WaitFor("Erin Mitchell")) << t.Screen(); // user 21 heads the page
    // The byte must start at 0, or finding 1 later would not show that D wrote it.
    ASSERT_EQ(original[20 * kRecord + kDeleted], 0);
    t.Keys("D");
    // Waited for while the list is still open, so this also shows that the change is saved at once
    // and not on leaving.
    WaitForByte(21, kDeleted, 1, 5000);
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List"));
    ExpectOnly({{21, kDeleted, 1}});
    t.Keys("F10"); // ends the run through the sorted list
    EXPECT_EQ(t.Exit(), std::optional<int>(0)) << t.Screen();
    // The same check after the exit shows that ending the program writes nothing further.
    ExpectOnly({{21, kDeleted, 1}});
}

TEST_F(QlmueInTmux, EditOneUserAndGlobalLevel) {
    Terminal t = Start();
    ASSERT_TRUE(t.WaitFor("Edit Individual User")) << t.Screen();
    t.Keys("Down");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Enter Name or ID#:"));
    t.Text("5");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Press Key To Select")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("ERIN SMITH"));
    t.Text("I");
    ASSERT_TRUE(t.WaitFor("Enter New Level:"));
    t.Text("77");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("I. Level     :77")) << t.Screen();
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("Edit Individual User")) << t.Screen();
    WaitForByte(5, kLevel, 77, 10000);
    // Both bytes of the level are listed, since the save writes the full value: 77 and a high byte
    // of 0.
    ExpectOnly({{5, kLevel, 77}, {5, kLevel + 1, 0}});

    t.Keys("Down");
    t.Keys("Down");
    t.Keys("Enter"); // Global Change
    ASSERT_TRUE(t.WaitFor("Exit\\Return")) << t.Screen();
    t.Keys("Enter"); // Level
    ASSERT_TRUE(t.WaitFor("Enter New System Level:"));
    t.Text("55");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitGone("Enter New System Level:"));
    WaitForByte(original.size() / kRecord, kLevel, 55, 10000); // the last user
    // Seven steps down from Level, the first entry, reach the menu's exit.
    for (int i = 0; i < 7; ++i) t.Keys("Down");
    t.Keys("Enter"); // Exit\Return
    ASSERT_TRUE(t.WaitGone("Exit\\Return"));
    // ExpectOnly starts from the original file, so user 5 needs no special case: the 77 set
    // earlier must have become 55 as well.
    std::vector<std::tuple<size_t, size_t, uint8_t>> levels;
    for (size_t r = 1; r <= original.size() / kRecord; ++r) {
        levels.push_back({r, kLevel, 55});
        levels.push_back({r, kLevel + 1, 0});
    }
    ExpectOnly(levels);
}

TEST_F(QlmueInTmux, SaveWaitsForTheLockOrSaysItIsInUse) {
    Terminal t = Start();
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List")) << t.Screen();
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Alice Smith"));
    ASSERT_EQ(original[kDeleted], 0);

    // Held for 5 seconds: the save waits, then lands, and nothing is shown.
    FILE* five = HoldLock(5);
    auto start = std::chrono::steady_clock::now();
    t.Keys("D");
    WaitForByte(1, kDeleted, 1, 12000);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Below the 5 seconds of the lock because part of it has passed before the clock starts; an
    // unblocked save would land far sooner.
    EXPECT_GT(waited, 3.5);
    EXPECT_EQ(t.Screen().find("in use"), std::string::npos);
    if (five) pclose(five);

    // Held for 30 seconds: after about 20 the box says so, the file keeps its byte, the program
    // goes on.
    FILE* thirty = HoldLock(30);
    start = std::chrono::steady_clock::now();
    t.Keys("D");
    ASSERT_TRUE(t.WaitFor("USERLIST.QLM is in use; changes not saved", 30000)) << t.Screen();
    waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(waited, 18.0);
    // Less than the 30 seconds of the lock, so the message came from giving up and not from the
    // lock being released.
    EXPECT_LT(waited, 26.0);
    // The 1 from the first save is still there, so the refused save left the file untouched.
    ExpectOnly({{1, kDeleted, 1}});
    ASSERT_TRUE(t.WaitGone("in use; changes not saved", 10000)) << t.Screen();
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List"));
    // pclose returns when holdlock has ended, so the exit that follows does not meet the lock.
    if (thirty) pclose(thirty);
    t.Keys("F10");
    EXPECT_EQ(t.Exit(), std::optional<int>(0)) << t.Screen();
}

TEST_F(QlmueInTmux, MissingUserFileEndsWithCodeZero) {
    // Removed before the start, so the program meets the missing file on its first look.
    std::filesystem::remove(users);
    Terminal t = Start();
    EXPECT_EQ(t.Exit(), std::optional<int>(0)) << t.Screen();
    // The screen can still be read after the exit because the pane's shell stays alive behind the
    // program.
    EXPECT_NE(t.Screen().find("Quillmere | 'USERLIST.QLM'  not available."), std::string::npos);
}

} // namespace
