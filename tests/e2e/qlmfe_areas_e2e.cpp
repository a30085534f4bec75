// qlmfe run for real in a tmux terminal of 80 x 25 on a scratch host directory.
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

// The 1-based screen column where the text starts in a captured (UTF-8) line, 0 if absent.
size_t ColumnOf(const std::string& line, const std::string& text) {
    size_t at = line.find(text);
    if (at == std::string::npos) return 0;
    size_t column = 1;
    for (size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One tmux server of our own (its own socket), one session running the command.
class Terminal {
public:
    explicit Terminal(const std::string& command)
        : socket_("qlm-areas-e2e-" + std::to_string(getpid())) {
        Tmux("new-session -d -s main -x 80 -y 25 " + Quote(command));
    }
    ~Terminal() { Tmux("kill-server"); }

    void Keys(const std::string& names) { Tmux("send-keys -t main " + names); }
    void Text(const std::string& text) { Tmux("send-keys -t main -l " + Quote(text)); }
    std::string Screen() { return Tmux("capture-pane -p -t main"); }
    // Waits until the screen shows the text; false after the timeout.
    bool WaitFor(const std::string& text, int millis = 5000) {
        for (int waited = 0; waited < millis; waited += 50) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until the text has left the screen; false after the timeout.
    bool WaitGone(const std::string& text, int millis = 5000) {
        for (int waited = 0; waited < millis; waited += 50) {
            if (Screen().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Line r (1-based) of the screen.
    std::string Row(int r) {
        std::string s = Screen();
        size_t start = 0;
        for (int i = 1; i < r; ++i) {
            start = s.find('\n', start);
            if (start == std::string::npos) return "";
            ++start;
        }
        return s.substr(start, s.find('\n', start) - start);
    }

private:
    std::string Tmux(const std::string& args) {
        return Shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
    }
    std::string socket_;
};

class QlmfeInTmux : public ::testing::Test {
protected:
    std::filesystem::path host;
    std::string qlmfe;

    void SetUp() override {
        if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        qlmfe = QLMFE_PROGRAM;
        ASSERT_TRUE(std::filesystem::exists(qlmfe));
        char pattern[] = "/tmp/qlmfe-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host = pattern;
    }
    void TearDown() override {
        if (!host.empty()) std::filesystem::remove_all(host);
    }
    // qlmfe in the host directory; the shell then tells the exit code and waits to be read.
    std::string Command(const std::string& args = "") {
        return "cd " + Quote(host.string()) + " && QLM_DRIVES=" + Quote("C=" + host.string()) +
               " TERM=xterm-256color " + Quote(qlmfe) + " " + args +
               "; echo \"exit code $?\"; sleep 30";
    }
    void Add(Terminal& t, const std::string& description, const std::string& path) {
        ASSERT_TRUE(t.WaitFor("Enter Area's Name/Description"));
        t.Text(description);
        t.Keys("Enter");
        ASSERT_TRUE(t.WaitFor("Enter Complete DOS Path"));
        t.Text(path);
        t.Keys("Enter");
        ASSERT_TRUE(t.WaitFor("Enter Required UpLoad Level", 8000));
        t.Text("10");
        t.Keys("Enter");
        ASSERT_TRUE(t.WaitFor("Enter Required Access Level"));
        t.Text("20");
        t.Keys("Enter");
    }
};

TEST_F(QlmfeInTmux, ListFromScratchToFarewell) {
    Terminal t(Command());
    // A new list at the prompt, with its first area.
    ASSERT_TRUE(t.WaitFor("'FILEAREA.QLM'  not available.")) << t.Screen();
    ASSERT_TRUE(t.WaitFor("Create New FILEAREA.QLM ? [Y/N]"));
    t.Text("y");
    Add(t, "First Uploads", "C:\\UPLOADS\\");
    ASSERT_TRUE(t.WaitFor("[ File Areas ]", 8000)) << t.Screen();
    EXPECT_EQ(ColumnOf(t.Row(1), "[ File Areas ]"), 34u) << t.Row(1);
    EXPECT_TRUE(t.WaitFor("F1=help   F2=area menu   F4=catalog files   F10=exit"));
    EXPECT_NE(t.Row(3).find(" 1 - First Uploads"), std::string::npos) << t.Screen();

    // A second area through the menu.
    t.Keys("F2");
    ASSERT_TRUE(t.WaitFor("Exit - Quit")) << t.Screen();
    t.Keys("Down"); // from Exit - Quit around to Add an Area
    t.Keys("Enter");
    Add(t, "Games", "C:\\GAMES");
    ASSERT_TRUE(t.WaitFor("Exit - Quit", 8000));
    t.Keys("Up");
    t.Keys("Enter"); // Exit - Quit
    ASSERT_TRUE(t.WaitFor(" 2 - Games")) << t.Screen();

    // The bar to area 2: the information lines follow it.
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor("File Area 2")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("Available on Area's Drive"));

    // Help, both pages, then back.
    t.Keys("F1");
    ASSERT_TRUE(t.WaitFor("Use the arrow keys to move highlited bar/cursor over the file area."));
    EXPECT_NE(t.Row(25).find("press any key to continue..."), std::string::npos);
    t.Keys("Space");
    ASSERT_TRUE(t.WaitFor("the path without its drive"));
    t.Keys("Space");
    ASSERT_TRUE(t.WaitFor(" 2 - Games")) << t.Screen();

    // The catalog.
    t.Keys("F4");
    ASSERT_TRUE(t.WaitFor("Lock out Areas AT or ABOVE level:"));
    t.Text("100");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("File Area 2"));
    for (int i = 0; i < 100 && !std::filesystem::exists(host / "CATALOG.NEW"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(host / "CATALOG.NEW"));

    // Delete area 1.
    auto twoAreas = Bytes(host / "FILEAREA.QLM");
    ASSERT_EQ(twoAreas.size(), 152u);
    t.Keys("F2");
    ASSERT_TRUE(t.WaitFor("Exit - Quit"));
    t.Keys("Down");
    t.Keys("Down"); // Delete Area
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Enter Area Number To Delete")) << t.Screen();
    t.Text("1");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Exit - Quit", 8000));
    t.Keys("Up");
    t.Keys("Up");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor(" 1 - Games")) << t.Screen();
    EXPECT_EQ(t.Screen().find("First Uploads"), std::string::npos);
    EXPECT_EQ(Bytes(host / "FILEAREA.QLM"),
              std::vector<uint8_t>(twoAreas.begin() + 76, twoAreas.end()));
    EXPECT_EQ(Bytes(host / "FILEAREA.BAK"), twoAreas);
    EXPECT_TRUE(std::filesystem::exists(host / "UPLOADS" / "DIR.QLM")); // left on disk

    // F10: the farewell line and exit code 0.
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("exit code 0")) << t.Screen();
    EXPECT_NE(t.Screen().find("Thanks for using QLMFE!"), std::string::npos);
}

TEST_F(QlmfeInTmux, MissingDirectoryFileWindowAndArgument) {
    std::filesystem::create_directories(host / "LOST");
    // One area whose directory has no DIR.QLM: the argument opens it at once.
    std::vector<uint8_t> record(76, 0);
    std::string d = "Lost Area", p = "C:\\LOST";
    record[0] = static_cast<uint8_t>(d.size());
    std::copy(d.begin(), d.end(), record.begin() + 1);
    record[31] = static_cast<uint8_t>(p.size());
    std::copy(p.begin(), p.end(), record.begin() + 32);
    {
        std::ofstream out(host / "FILEAREA.QLM", std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), 76);
    }
    Terminal t(Command("LOST"));
    ASSERT_TRUE(t.WaitFor("C:\\LOST\\DIR.QLM")) << t.Screen();
    EXPECT_NE(t.Row(15).find("not found in Lost Area directory"), std::string::npos);
    EXPECT_NE(t.Row(16).find("press any key to continue."), std::string::npos);
    t.Keys("Space");
    // "File Area 1" shows under the window too: wait for the window to go.
    ASSERT_TRUE(t.WaitGone("press any key to continue.")) << t.Screen();
    EXPECT_NE(t.Screen().find("File Area 1"), std::string::npos);
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("exit code 0")) << t.Screen();
    EXPECT_NE(t.Screen().find("Thanks for using QLMFE!"), std::string::npos);
}

TEST_F(QlmfeInTmux, HelpAndVersionOptions) {
    struct Case {
        const char* option;
        const char* text;
        int code;
    };
    const Case cases[] = {{"--help", "Usage: qlmfe [AREA-PATH]", 0},
                          {"--version", "V1.0", 0},
                          {"--frobnicate", "unknown option", 2}};
    for (const Case& c : cases) {
        std::string out = Shell(Quote(qlmfe) + " " + c.option + " 2>&1; echo \"code $?\"");
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
        EXPECT_NE(out.find("code " + std::to_string(c.code)), std::string::npos) << out;
    }
}

} // namespace
