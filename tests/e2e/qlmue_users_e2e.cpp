// qlmue run for real in a tmux terminal of 80 x 25 on the demo user file.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr size_t kRecord = 337;
constexpr size_t kLevel = 191;
constexpr size_t kDeleted = 195;

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One tmux server of our own (its own socket), one session running the command.
class Terminal {
  public:
    explicit Terminal(const std::string& command)
        : socket_("qlm-users-e2e-" + std::to_string(getpid())) {
        Tmux("new-session -d -s main -x 80 -y 25 " + Quote(command));
    }
    ~Terminal() { Tmux("kill-server"); }

    void Keys(const std::string& names) { Tmux("send-keys -t main " + names); }
    void Text(const std::string& text) { Tmux("send-keys -t main -l " + Quote(text)); }
    std::string Screen() { return Tmux("capture-pane -p -t main"); }
    bool WaitFor(const std::string& text, int millis = 5000) {
        for (int waited = 0; waited < millis; waited += 50) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool WaitGone(const std::string& text, int millis = 5000) {
        for (int waited = 0; waited < millis; waited += 50) {
            if (Screen().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string Tmux(const std::string& args) {
        return Shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
    }
    std::string socket_;
};

class QlmueInTmux : public ::testing::Test {
  protected:
    std::filesystem::path demo, bbs, users;
    std::vector<uint8_t> original;

    void SetUp() override {
        if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "/tmp/qlmue-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        demo = pattern;
        bbs = demo / "bbs";
        users = bbs / "USERLIST.QLM";
        Shell("QLM_BUILD=" + Quote(QLM_BUILD_TREE) + " bash " +
              Quote(std::string(QLM_SOURCE) + "/tools/make-demo-users.sh") + " " +
              Quote(demo.string()));
        original = Bytes(users);
        ASSERT_GE(original.size(), 60 * kRecord);
    }
    void TearDown() override {
        if (!demo.empty()) std::filesystem::remove_all(demo);
    }
    std::string Command() const {
        return "cd " + Quote(bbs.string()) + " && QLM_DRIVES=" + Quote("C=" + bbs.string()) +
               " TERM=xterm-256color " + Quote(std::string(QLM_BUILD_TREE) + "/usereditor/qlmue") +
               "; echo \"exit code $?\"; sleep 60";
    }
    // Starts holdlock on the user file and waits until it holds the lock.
    FILE* HoldLock(int seconds) {
        std::string cmd = Quote(std::string(QLM_BUILD_TREE) + "/tools/holdlock") + " " +
                          Quote(users.string()) + " " + std::to_string(seconds);
        FILE* p = popen(cmd.c_str(), "r");
        char line[32] = {};
        if (!p || !fgets(line, sizeof line, p) || std::string(line) != "locked\n") {
            ADD_FAILURE() << "holdlock did not take the lock";
        }
        return p;
    }
    // The file must be the original but for the given (record, offset, value) bytes.
    void ExpectOnly(const std::vector<std::tuple<size_t, size_t, uint8_t>>& changes) {
        std::vector<uint8_t> expect = original;
        for (auto [record, offset, value] : changes)
            expect[(record - 1) * kRecord + offset] = value;
        std::vector<uint8_t> now = Bytes(users);
        ASSERT_EQ(now.size(), expect.size());
        for (size_t i = 0; i < now.size(); ++i)
            ASSERT_EQ(now[i], expect[i]) << "record " << i / kRecord + 1 << " byte " << i % kRecord;
    }
    void WaitForByte(size_t record, size_t offset, uint8_t value, int millis) {
        for (int waited = 0; waited < millis; waited += 50) {
            std::vector<uint8_t> now = Bytes(users);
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
    Terminal t(Command());
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("Quillmere User Editor V1.0"));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("[Last Log]")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("Alice Smith"));
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor("[PassWord]"));
    EXPECT_EQ(t.Screen().find("PW37"), std::string::npos) << "a password in the clear";
    EXPECT_NE(t.Screen().find("(503)555-1001"), std::string::npos);
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor("[Posts]"));
    t.Keys("PageDown");
    ASSERT_TRUE(t.WaitFor("Erin Mitchell")) << t.Screen();  // user 21 heads the page
    ASSERT_EQ(original[20 * kRecord + kDeleted], 0);
    t.Keys("D");
    WaitForByte(21, kDeleted, 1, 5000);
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List"));
    ExpectOnly({{21, kDeleted, 1}});
    t.Keys("F10");  // ends the run through the sorted list
    ASSERT_TRUE(t.WaitFor("exit code 0", 10000)) << t.Screen();
    ExpectOnly({{21, kDeleted, 1}});
}

TEST_F(QlmueInTmux, EditOneUserAndGlobalLevel) {
    Terminal t(Command());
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
    ASSERT_TRUE(t.WaitFor("77"));
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("Edit Individual User")) << t.Screen();
    WaitForByte(5, kLevel, 77, 3000);
    ExpectOnly({{5, kLevel, 77}, {5, kLevel + 1, 0}});

    t.Keys("Down");
    t.Keys("Down");
    t.Keys("Enter");  // Global Change
    ASSERT_TRUE(t.WaitFor("Exit\\Return")) << t.Screen();
    t.Keys("Enter");  // Level
    ASSERT_TRUE(t.WaitFor("Enter New System Level:"));
    t.Text("55");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitGone("Enter New System Level:"));
    WaitForByte(64, kLevel, 55, 3000);
    for (int i = 0; i < 7; ++i) t.Keys("Down");
    t.Keys("Enter");  // Exit\Return
    ASSERT_TRUE(t.WaitGone("Exit\\Return"));
    std::vector<std::tuple<size_t, size_t, uint8_t>> levels;
    for (size_t r = 1; r <= original.size() / kRecord; ++r) {
        levels.push_back({r, kLevel, 55});
        levels.push_back({r, kLevel + 1, 0});
    }
    ExpectOnly(levels);
}

TEST_F(QlmueInTmux, SaveWaitsForTheLockOrSaysItIsInUse) {
    Terminal t(Command());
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
    EXPECT_LT(waited, 26.0);
    ExpectOnly({{1, kDeleted, 1}});
    ASSERT_TRUE(t.WaitGone("in use; changes not saved"));
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("Display Quillmere User List"));
    if (thirty) pclose(thirty);
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("exit code 0", 10000)) << t.Screen();
}

TEST_F(QlmueInTmux, MissingUserFileEndsWithCodeZero) {
    std::filesystem::remove(users);
    Terminal t(Command());
    ASSERT_TRUE(t.WaitFor("exit code 0")) << t.Screen();
    EXPECT_NE(t.Screen().find("Quillmere | 'USERLIST.QLM'  not available."), std::string::npos);
}

}  // namespace
