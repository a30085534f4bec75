// qlmfe run for real in tmux shows the uploads area (areas 1 and 4 share its directory) while
// qlmtool's sort, run beside it, tries that area and another one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "records/file_record.h"
#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace {

namespace fs = std::filesystem;

// A code of -1 means the tool did not exit normally, so it can't be taken for an expected 0 or 1.
struct ToolRun {
    int code = -1;
    std::string err;
};

// qlmtool in the demo's home with its drives; standard error kept.
ToolRun Qlmtool(const fs::path& host, const std::string& args) {
    // Kept inside the host directory, so it goes when the host is removed. The redirection empties
    // it on each run, so the text belongs to that run alone.
    const fs::path err = host / "qlmtool.err";
    std::string cmd = "cd " + e2e::ShellQuote(e2e::DemoHome(host).string()) +
                      " && QLM_DRIVES=" + e2e::ShellQuote(e2e::DemoDrives(host)) + " " +
                      e2e::ShellQuote(QLMTOOL_PROGRAM) + " " + args + " >/dev/null 2>" +
                      e2e::ShellQuote(err.string()) + " </dev/null";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, e2e::FileBytes(err)};
}

// Puts a space after every name, the last one too, so the expected texts end in a space.
std::string Names(const std::string& dir) {
    std::string out;
    for (size_t at = 0; at + rec::kFileRecordSize <= dir.size(); at += rec::kFileRecordSize) {
        auto r = rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(&dir[at]));
        out += r.FileName + " ";
    }
    return out;
}

// Holds the area open in qlmfe and expects the sort to be refused, then leaves the file list and
// expects the same sort to go through while qlmfe still runs.
TEST(UpkeepInTmux, TheAreaTheEditorShowsIsLeftAlone) {
    if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not available";
    std::string error;
    const fs::path host = e2e::MakeDemoHost("qlmtool-upkeep-e2e", {"areas"}, error);
    ASSERT_FALSE(host.empty()) << error;
    const fs::path uploads = e2e::DemoHome(host) / "FILES" / "UPLOADS";
    const std::string before = e2e::FileBytes(uploads / "DIR.QLM");
    ASSERT_EQ(Names(before), "readme.txt RULES.TXT MODEMKIT.ARC modems.doc PKTOOLS.EXE GONE.ZIP ");

    e2e::TmuxSession s = e2e::StartOnDemo(host, QLMFE_PROGRAM);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]", 8000)) << e2e::Capture(s);
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "General Uploads  File Area Contains [  6] Files"))
        << e2e::Capture(s);

    // Area 4 shares area 1's directory and the path names it directly, so the refusal has to go by
    // directory, not by area number. The single quotes inside the third argument keep the shell
    // from eating its backslashes.
    for (const char* area : {"1", "4", "'C:\\QLM\\FILES\\UPLOADS'"}) {
        ToolRun r = Qlmtool(host, std::string("sort ") + area);
        EXPECT_EQ(r.code, 1) << area;
        EXPECT_EQ(r.err,
                  "qlmtool: C:\\QLM\\FILES\\UPLOADS: the area is open in qlmfe or in another "
                  "qlmtool; nothing changed\n")
            << area;
    }
    // Comparing inside EXPECT_TRUE keeps the binary records out of a failure message.
    EXPECT_TRUE(e2e::FileBytes(uploads / "DIR.QLM") == before);
    EXPECT_FALSE(fs::exists(uploads / "DIR.BAK"));
    // Another area is free meanwhile.
    EXPECT_EQ(Qlmtool(host, "sort 3").code, 0);

    e2e::SendKeys(s, {"F10"});
    // The area screen shows that the file list has been left; sorting before that could still meet
    // the open area.
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]")) << e2e::Capture(s);
    ToolRun r = Qlmtool(host, "sort 1");
    EXPECT_EQ(r.code, 0) << r.err;
    // The order ignores case: modems.doc comes between MODEMKIT.ARC and PKTOOLS.EXE, where a plain
    // byte order would put it after all the upper-case names.
    EXPECT_EQ(Names(e2e::FileBytes(uploads / "DIR.QLM")),
              "GONE.ZIP MODEMKIT.ARC modems.doc PKTOOLS.EXE readme.txt RULES.TXT ");
    EXPECT_TRUE(e2e::FileBytes(uploads / "DIR.BAK") == before);

    e2e::SendKeys(s, {"F10"});
    EXPECT_TRUE(e2e::WaitForText(s, "exit code 0", 8000)) << e2e::Capture(s);
    std::error_code ec;
    fs::remove_all(host, ec);
}

} // namespace
