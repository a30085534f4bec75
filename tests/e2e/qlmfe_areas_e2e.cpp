// qlmfe run for real in a tmux terminal of 80 x 25 on a scratch host directory.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace {

using e2e::ShellQuote;

// The 1-based screen column where the text starts in a captured (UTF-8) line, 0 if absent.
size_t ColumnOf(const std::string& line, const std::string& text) {
    size_t at = line.find(text);
    if (at == std::string::npos) return 0;
    size_t column = 1;
    for (size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

std::vector<uint8_t> Bytes(const std::filesystem::path& p) { return testsupport::ReadBytes(p); }

// The session's calls in the few words the tests below use, over the shared tmux driver.
class Terminal {
public:
    explicit Terminal(const std::string& command) : session_(e2e::Start({command, "", {}})) {}

    // Space-separated tmux key names: "Enter", "Down", "F10" ...
    void Keys(const std::string& names) {
        std::vector<std::string> keys;
        for (size_t at = 0; at < names.size();) {
            size_t space = names.find(' ', at);
            if (space == std::string::npos) space = names.size();
            if (space > at) keys.push_back(names.substr(at, space - at));
            at = space + 1;
        }
        e2e::SendKeys(session_, keys);
    }
    void Text(const std::string& text) { e2e::SendText(session_, text); }
    std::string Screen() { return e2e::Capture(session_); }
    bool WaitFor(const std::string& text, int millis = 5000) {
        return e2e::WaitForText(session_, text, millis);
    }
    bool WaitGone(const std::string& text, int millis = 5000) {
        return e2e::WaitForTextGone(session_, text, millis);
    }
    // Line r (1-based) of the screen.
    std::string Row(int r) { return e2e::CaptureRow(session_, r); }
    // Waits until line r holds the text.
    bool WaitForRow(int r, const std::string& text, int millis = 5000) {
        return e2e::WaitForRow(
            session_, r,
            [&](const std::string& row) { return row.find(text) != std::string::npos; }, millis);
    }

private:
    e2e::TmuxSession session_;
};

class QlmfeInTmux : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"qlmfe-e2e"};
    std::filesystem::path host;
    std::string qlmfe;

    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        qlmfe = QLMFE_PROGRAM;
        ASSERT_TRUE(std::filesystem::exists(qlmfe));
        ASSERT_FALSE(scratch.Path().empty());
        host = scratch.Path();
    }
    // qlmfe in the host's home, host/c/QLM, with C: mapped to host/c and D: to host/d; the shell
    // then tells the exit code and waits to be read.
    std::string Command(const std::string& args = "") {
        std::filesystem::create_directories(testsupport::HostHome(host));
        std::filesystem::create_directories(testsupport::HostDriveD(host));
        return "cd " + ShellQuote(testsupport::HostHome(host).string()) +
               " && QLM_DRIVES=" + ShellQuote(testsupport::HostDrives(host)) +
               " TERM=xterm-256color " + ShellQuote(qlmfe) + " " + args +
               "; echo \"exit code $?\"; sleep 30";
    }
    // qlmfe in the host directory with QLM_DRIVES unset: C: is the working directory.
    std::string CommandWithoutDrives() {
        return "cd " + ShellQuote(host.string()) + " && unset QLM_DRIVES && TERM=xterm-256color " +
               ShellQuote(qlmfe) + "; echo \"exit code $?\"; sleep 30";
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

// With QLM_DRIVES unset: the working directory is C:.
TEST_F(QlmfeInTmux, ListFromScratchToFarewell) {
    Terminal t(CommandWithoutDrives());
    // A new list at the prompt, with its first area.
    ASSERT_TRUE(t.WaitFor("'FILEAREA.QLM'  not available.")) << t.Screen();
    ASSERT_TRUE(t.WaitFor("Create New FILEAREA.QLM ? [Y/N]"));
    t.Text("y");
    Add(t, "First Uploads", "C:\\UPLOADS\\");
    ASSERT_TRUE(t.WaitFor("[ File Areas ]", 8000)) << t.Screen();
    EXPECT_EQ(ColumnOf(t.Row(1), "[ File Areas ]"), 34u) << t.Row(1);
    EXPECT_TRUE(t.WaitFor("F1=help   F2=area menu   F4=catalog files   F10=exit"));
    EXPECT_TRUE(t.WaitForRow(3, " 1 - First Uploads")) << t.Screen();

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
    EXPECT_TRUE(t.WaitForRow(25, "press any key to continue...")) << t.Screen();
    t.Keys("Space");
    ASSERT_TRUE(t.WaitFor("the path without its drive"));
    t.Keys("Space");
    ASSERT_TRUE(t.WaitGone("the path without its drive")) << t.Screen();
    ASSERT_TRUE(t.WaitFor(" 2 - Games")) << t.Screen();

    // The catalog.
    t.Keys("F4");
    ASSERT_TRUE(t.WaitFor("Lock out Areas AT or ABOVE level:"));
    // A typed glyph of a control code (U+263A is 01h, ^A, which erases the line) is refused.
    t.Text("1\xE2\x98\xBA"
           "00");
    ASSERT_TRUE(t.WaitFor("Lock out Areas AT or ABOVE level: 100")) << t.Screen();
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitGone("Lock out Areas AT or ABOVE level:")) << t.Screen();
    // Both areas are empty: the catalog is its 15 header lines, written whole.
    std::string catalog;
    for (int waited = 0; waited < 10000; waited += 50) {
        const std::vector<uint8_t> bytes = Bytes(host / "CATALOG.NEW");
        catalog.assign(bytes.begin(), bytes.end());
        if (std::count(catalog.begin(), catalog.end(), '\n') == 15) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(catalog.size(), 48u) << catalog;
    EXPECT_EQ(catalog.substr(0, 48), std::string(31, ' ') + "<< Quillmere >>\r\n") << catalog;
    EXPECT_NE(catalog.find("\r\nFile Catalog Listing: CURRENT AS OF [ "), std::string::npos)
        << catalog;
    EXPECT_EQ(std::count(catalog.begin(), catalog.end(), '\n'), 15) << catalog;
    EXPECT_EQ(catalog.substr(catalog.size() - 8), " ]\r\n\r\n\r\n") << catalog;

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

// On a host laid out as real ones are: the list in the home C:\QLM, the area below it.
TEST_F(QlmfeInTmux, MissingDirectoryFileWindowAndArgument) {
    const std::filesystem::path home = host / "c" / "QLM";
    std::filesystem::create_directories(home / "FILES" / "LOST");
    // One area whose directory has no DIR.QLM: the argument opens it at once.
    std::vector<uint8_t> record(76, 0);
    std::string d = "Lost Area", p = "C:\\QLM\\FILES\\LOST";
    record[0] = static_cast<uint8_t>(d.size());
    std::copy(d.begin(), d.end(), record.begin() + 1);
    record[31] = static_cast<uint8_t>(p.size());
    std::copy(p.begin(), p.end(), record.begin() + 32);
    {
        std::ofstream out(home / "FILEAREA.QLM", std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), 76);
    }
    Terminal t(Command("LOST"));
    ASSERT_TRUE(t.WaitFor("C:\\QLM\\FILES\\LOST\\DIR.QLM")) << t.Screen();
    EXPECT_TRUE(t.WaitForRow(15, "not found in Lost Area directory")) << t.Screen();
    EXPECT_TRUE(t.WaitForRow(16, "press any key to continue.")) << t.Screen();
    t.Keys("Space");
    // "File Area 1" shows under the window too: wait for the window to go.
    ASSERT_TRUE(t.WaitGone("press any key to continue.")) << t.Screen();
    EXPECT_NE(t.Screen().find("File Area 1"), std::string::npos);
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor("exit code 0")) << t.Screen();
    EXPECT_NE(t.Screen().find("Thanks for using QLMFE!"), std::string::npos);
}

} // namespace
