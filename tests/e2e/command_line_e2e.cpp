// The command lines of the three programs as a shell user meets them: -h, --help and --version
// answer on standard output with exit code 0 (1 with a line on standard error when it cannot be
// written), usage errors and a missing terminal give one line on standard error and exit code
// 64, and none of it touches the host's files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFile;

// Every file below the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadFile(e.path());
    return files;
}

struct Outcome {
    int code = -1;
    std::string out, err;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.empty());
        // A host whose files must stay as they are: C: with its list and user file, D:.
        home_ = testsupport::HostDriveC(root_);
        fs::create_directories(home_ / "QLM" / "FILES");
        fs::create_directories(testsupport::HostDriveD(root_));
        std::ofstream(home_ / "FILEAREA.QLM", std::ios::binary) << std::string(76, '\0');
        std::ofstream(home_ / "USERLIST.QLM", std::ios::binary) << std::string(337, '\0');
    }

    // Runs the program with standard input from /dev/null and both outputs to files (standard
    // output to stdoutTo when one is given).
    Outcome Run(const std::string& program, const std::string& args,
                const std::string& stdoutTo = "") {
        std::string cmd = "cd " + e2e::ShellQuote(home_.string()) + " && QLM_DRIVES=" +
                          e2e::ShellQuote("C=" + home_.string() + ",D=" + (root_ / "d").string()) +
                          " " + e2e::ShellQuote(program) + " " + args + " >" +
                          e2e::ShellQuote(stdoutTo.empty() ? (root_ / "out").string() : stdoutTo) +
                          " 2>" + e2e::ShellQuote((root_ / "err").string()) + " </dev/null";
        int status = std::system(cmd.c_str());
        Outcome o;
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = ReadFile(root_ / "out");
        o.err = ReadFile(root_ / "err");
        return o;
    }

    testsupport::ScratchDir scratch_{"qlm-cli-e2e"};
    fs::path root_ = scratch_.Path(), home_;
};

const std::string kVersion = QLM_PROJECT_VERSION;

TEST_F(CommandLine, HelpVersionAndUsageErrors) {
    struct Case {
        const char* program;
        const char* args;
        int code;
        std::string out; // standard output starts with it (all of it when err is a line)
        std::string err; // standard error: this one line, or nothing
    };
    const std::string terminal = "needs a terminal (standard input and output are not one)\n";
    const std::string qlmueUsage = "usage: qlmue [--help | --version] (it takes no arguments)\n";
    const std::string qlmfeUsage = "usage: qlmfe [--help | --version] [[--] AREA-PATH]\n";
    const Case cases[] = {
        {QLMFE, "--version", 0, "qlmfe (Quillmere host tools) " + kVersion + "\n", ""},
        {QLMUE, "--version", 0, "qlmue (Quillmere host tools) " + kVersion + "\n", ""},
        {QLMTOOL, "--version", 0, "qlmtool (Quillmere host tools) " + kVersion + "\n", ""},
        {QLMFE, "-h", 0, "Usage: qlmfe [AREA-PATH]\n", ""},
        {QLMFE, "--help", 0, "Usage: qlmfe [AREA-PATH]\n", ""},
        {QLMUE, "-h", 0, "Usage: qlmue\n", ""},
        {QLMUE, "--help", 0, "Usage: qlmue\n", ""},
        {QLMTOOL, "-h", 0, "usage: qlmtool COMMAND", ""},
        {QLMTOOL, "--help", 0, "usage: qlmtool COMMAND", ""},
        // qlmue takes no arguments at all.
        {QLMUE, "extra", 64, "", qlmueUsage},
        {QLMUE, "--help extra", 64, "", qlmueUsage},
        {QLMUE, "-v", 64, "", qlmueUsage},
        {QLMUE, "'C:\\QLM'", 64, "", qlmueUsage},
        // Without a terminal the editors say so instead of waiting for one.
        {QLMUE, "", 64, "", "qlmue: " + terminal},
        {QLMFE, "", 64, "", "qlmfe: " + terminal},
        // An argument that begins with "-" is one of qlmfe's three options, or a mistake; "--"
        // ends the options, and what follows is the area path.
        {QLMFE, "--hlep", 64, "", qlmfeUsage},
        {QLMFE, "-v", 64, "", qlmfeUsage},
        {QLMFE, "-", 64, "", qlmfeUsage},
        {QLMFE, "'C:\\QLM\\FILES' --frobnicate", 64, "", qlmfeUsage},
        {QLMFE, "--help --frobnicate", 64, "", qlmfeUsage},
        {QLMFE, "'C:\\QLM\\FILES' --help", 0, "Usage: qlmfe [AREA-PATH]\n", ""},
        {QLMFE, "-- --hlep", 64, "", "qlmfe: " + terminal},
        {QLMFE, "-- -- -h", 64, "", "qlmfe: " + terminal},
        {QLMFE, "'C:\\QLM\\FILES'", 64, "", "qlmfe: " + terminal},
    };
    const auto before = Snapshot(root_ / "c");
    for (const Case& c : cases) {
        const std::string what = std::string(c.program) + " " + c.args;
        Outcome o = Run(c.program, c.args);
        EXPECT_EQ(o.code, c.code) << what;
        if (c.err.empty()) {
            EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << what;
            EXPECT_EQ(o.err, "") << what;
        } else {
            EXPECT_EQ(o.out, c.out) << what;
            EXPECT_EQ(o.err, c.err) << what;
        }
        // Nothing on the host was written, not even the sorted list of a finished run.
        EXPECT_EQ(Snapshot(root_ / "c"), before) << what;
    }
}

// The text of --help or --version that cannot be written to standard output is a failure: exit
// code 1 and a line on standard error, as for qlmtool's commands.
TEST_F(CommandLine, HelpAndVersionOnAFullDevice) {
    const std::string full = "standard output: cannot be written (DOS error 101, disk full)\n";
    for (const char* program : {QLMFE, QLMUE, QLMTOOL}) {
        const std::string name = fs::path(program).filename().string();
        for (const char* option : {"--help", "-h", "--version"}) {
            Outcome o = Run(program, option, "/dev/full");
            EXPECT_EQ(o.code, 1) << name << " " << option;
            EXPECT_EQ(o.err, name + ": " + full) << name << " " << option;
        }
    }
}

// "--" ends qlmfe's options: an area whose path begins with "-" is opened at once, here
// showing that its directory file is missing.
TEST_F(CommandLine, AreaPathAfterTheEndOfTheOptions) {
    if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(home_ / "QLM" / "FILES" / "-DIR");
    std::string record(76, '\0');
    const std::string description = "Dash Area", path = "C:\\QLM\\FILES\\-DIR";
    record[0] = char(description.size());
    record.replace(1, description.size(), description);
    record[31] = char(path.size());
    record.replace(32, path.size(), path);
    std::ofstream(home_ / "FILEAREA.QLM", std::ios::binary) << record;
    e2e::TmuxSession s =
        e2e::Start({.command = e2e::ShellQuote(QLMFE) + " -- -DIR; echo \"exit code $?\"; sleep 30",
                    .workdir = home_.string(),
                    .env = {{"QLM_DRIVES", "C=" + home_.string()}, {"TERM", "xterm-256color"}}});
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "C:\\QLM\\FILES\\-DIR\\DIR.QLM")) << e2e::Capture(s);
    EXPECT_TRUE(e2e::WaitForText(s, "not found in Dash Area directory")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Space"});
    ASSERT_TRUE(e2e::WaitForTextGone(s, "press any key to continue.")) << e2e::Capture(s);
    e2e::SendKeys(s, {"F10"});
    EXPECT_TRUE(e2e::WaitForText(s, "exit code 0")) << e2e::Capture(s);
}

// A terminal on standard input alone is not enough: output sent elsewhere ends the editors at
// once with the line on the terminal.
TEST_F(CommandLine, OutputNotOnTheTerminal) {
    if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    for (const std::string program : {QLMFE, QLMUE}) {
        const std::string name = fs::path(program).filename().string();
        e2e::TmuxSession s =
            e2e::Start({.command = e2e::ShellQuote(program) + " > out.txt; echo \"exit code $?\"",
                        .workdir = home_.string(),
                        .env = {{"QLM_DRIVES", "C=" + home_.string()}}});
        ASSERT_TRUE(s.ok) << s.error;
        ASSERT_TRUE(e2e::WaitForText(s, "exit code 64")) << name << "\n" << e2e::Capture(s);
        EXPECT_NE(e2e::Capture(s).find(name + ": needs a terminal"), std::string::npos)
            << e2e::Capture(s);
        EXPECT_EQ(ReadFile(home_ / "out.txt"), "") << name;
        fs::remove(home_ / "out.txt");
    }
}

} // namespace
