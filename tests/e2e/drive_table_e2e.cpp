// qlmfe, qlmue and qlmtool with a QLM_DRIVES they cannot use: one line on standard error naming
// QLM_DRIVES and the bad entry, before the screen starts (no terminal is needed), and the exit
// code 64 (the editors; no DOS error and no runtime error takes it) or 2 (qlmtool's usage code).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace {

namespace fs = std::filesystem;
using e2e::ShellQuote;

class DriveTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        host_ = fs::canonical(scratch_.Path());
        fs::create_directories(testsupport::HostHome(host_));
        fs::create_directories(testsupport::HostDriveD(host_));
        fs::create_directories(host_ / "elsewhere");
    }

    // The program's standard error alone (standard output and the terminal thrown away) and its
    // exit code.
    e2e::RunResult Run(const std::string& program, const std::string& args,
                       const std::string& drives, const fs::path& cwd) const {
        return e2e::Run({"sh", "-c",
                         "cd " + ShellQuote(cwd.string()) + " && QLM_DRIVES=" + ShellQuote(drives) +
                             " TERM=dumb " + ShellQuote(program) + " " + args +
                             " 2>&1 >/dev/null </dev/null"});
    }

    testsupport::ScratchDir scratch_{"qlm-drives"};
    fs::path host_;
};

TEST_F(DriveTable, BadTableOrHomeOnNoDriveIsOneLineAndItsCode) {
    const std::string c = (host_ / "c").string(), d = (host_ / "d").string();
    const std::string missing = (host_ / "gone").string();
    const fs::path home = host_ / "c" / "QLM";
    struct Case {
        std::string drives;
        fs::path cwd;
        std::string said; // after "PROGRAM: "
    } cases[] = {
        {"C" + c, home,
         "QLM_DRIVES entry \"C" + c + "\": no \"=\" between a drive letter and a directory"},
        {"C=" + c + ",7=" + d, home,
         "QLM_DRIVES entry \"7=" + d + "\": \"7\" is not a drive letter A-Z"},
        {"C=" + c + ",C=" + d, home, "QLM_DRIVES entry \"C=" + d + "\": drive C: is named twice"},
        {"C=" + c + ",D=", home, "QLM_DRIVES entry \"D=\": the directory is empty"},
        {"C=" + c + ",D=cd", home,
         "QLM_DRIVES entry \"D=cd\": the directory cd is not an absolute path"},
        {"C=" + c + ",D=" + missing, home,
         "QLM_DRIVES entry \"D=" + missing + "\": the directory " + missing + " does not exist"},
        {"C=" + c + ",D=" + d, host_ / "elsewhere",
         "QLM_DRIVES \"C=" + c + ",D=" + d + "\": the working directory " +
             (host_ / "elsewhere").string() + " lies on none of its drives"},
    };
    struct Program {
        const char* path;
        const char* args;
        int code;
    } programs[] = {{QLMFE, "", 64}, {QLMUE, "", 64}, {QLMTOOL, "check", 2}};
    for (const Program& p : programs) {
        const std::string name = fs::path(p.path).filename();
        for (const Case& k : cases) {
            e2e::RunResult r = Run(p.path, p.args, k.drives, k.cwd);
            EXPECT_EQ(r.code, p.code) << name << " with " << k.drives;
            EXPECT_EQ(r.output, name + ": " + k.said + "\n") << name << " with " << k.drives;
        }
    }
    // Nothing was created anywhere: the programs stopped before touching a file.
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(fs::is_empty(host_ / "elsewhere"));
}

// The home below the root of C:, with C: mapped through a symbolic link: the canonical paths
// decide, and qlmtool finds the home's (empty, so sound) files in C:\QLM, not at the root.
TEST_F(DriveTable, HomeThroughALinkIsStillOnTheDrive) {
    fs::create_directory_symlink(host_ / "c", host_ / "link");
    for (const char* name : {"FILEAREA.QLM", "USERLIST.QLM"})
        std::ofstream(host_ / "c" / "QLM" / name).close();
    e2e::RunResult r =
        e2e::Run({"sh", "-c",
                  "cd " + ShellQuote((host_ / "c" / "QLM").string()) + " && QLM_DRIVES=" +
                      ShellQuote("C=" + (host_ / "link").string()) + " " + QLMTOOL " check 2>&1"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "");
}

} // namespace
