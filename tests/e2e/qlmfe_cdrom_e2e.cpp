// qlmfe run for real in tmux on the demo's CD-ROM Library (area 6, D:\LIBRARY, its DIR.QLM and
// files read-only as on a pressed disc): the file list marks it read-only and lists its files,
// F5 is refused, F3 copies a file out of it, F9 lists its archive and READs a member; nothing
// on D: or in the home is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "records/file_record.h"
#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace {

namespace fs = std::filesystem;

using e2e::FileBytes;
using e2e::WaitForBytes;
using e2e::WaitRowStarts;

// Every file of a directory with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = FileBytes(e.path());
    return files;
}

// The columns a line of the pane takes (UTF-8: continuation bytes take none).
int Columns(const std::string& utf8) {
    return int(std::count_if(utf8.begin(), utf8.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class CdromInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not available";
        std::string error;
        host_ = e2e::MakeDemoHost("qlmfe-cdrom-e2e", {"areas"}, error);
        ASSERT_FALSE(host_.empty()) << error;
        lib_ = host_ / "d" / "LIBRARY";
        up_ = e2e::DemoHome(host_) / "FILES" / "UPLOADS";
        ASSERT_TRUE(fs::exists(lib_ / "DIR.QLM"));
    }
    void TearDown() override {
        std::error_code ec;
        if (!host_.empty()) fs::remove_all(host_, ec);
    }
    fs::path host_, lib_, up_;
};

TEST_F(CdromInTmux, ReadOnlyAreaListsCopiesOutAndReads) {
    // The demo makes the disc's files read-only.
    for (const auto& [name, bytes] : Contents(lib_))
        EXPECT_EQ(fs::status(lib_ / name).permissions() & fs::perms::all &
                      (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
                  fs::perms::none)
            << name;
    const auto disc = Contents(lib_);
    const auto home = Contents(e2e::DemoHome(host_));
    const std::string uploads = FileBytes(up_ / "DIR.QLM");

    e2e::TmuxSession s = e2e::StartOnDemo(host_, QLMFE_PROGRAM);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]", 8000)) << e2e::Capture(s);
    e2e::SendKeys(s, {"Right", "Right", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "CD-ROM Library  File Area Contains [  2] Files"))
        << e2e::Capture(s);
    // On the frame's top line, from column 35.
    const std::string top = e2e::CaptureRow(s, 2);
    ASSERT_NE(top.find(" Read-only "), std::string::npos) << e2e::Capture(s);
    EXPECT_EQ(Columns(top.substr(0, top.find(" Read-only "))), 34) << top;
    // "Shareware library disc, volume 1." with CR LF: 35 bytes; the archive is there too.
    EXPECT_TRUE(WaitRowStarts(s, 5, "1   CATALOG  TXT        35")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 7, "2   editor   arc")) << e2e::Capture(s);
    EXPECT_EQ(e2e::CaptureRow(s, 7).find("Missing!"), std::string::npos) << e2e::Capture(s);

    e2e::SendKeys(s, {"F5"});
    ASSERT_TRUE(e2e::WaitForText(s, "This area is read-only")) << e2e::Capture(s);
    ASSERT_TRUE(e2e::WaitForTextGone(s, "This area is read-only")) << e2e::Capture(s);

    // Entry 1 to General Uploads.
    e2e::SendKeys(s, {"F3"});
    ASSERT_TRUE(e2e::WaitForText(s, "File Number to COPY:")) << e2e::Capture(s);
    e2e::SendText(s, "1");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "To File Area #:")) << e2e::Capture(s);
    e2e::SendText(s, "1");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "COPY File to General Uploads Area  [Y,n]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Y"});
    const std::string entry = FileBytes(lib_ / "DIR.QLM").substr(0, rec::kFileRecordSize);
    EXPECT_TRUE(WaitForBytes(up_ / "DIR.QLM", uploads + entry));
    EXPECT_EQ(FileBytes(up_ / "CATALOG.TXT"), disc.at("CATALOG.TXT"));
    ASSERT_TRUE(WaitRowStarts(s, 5, "1   CATALOG  TXT")) << e2e::Capture(s);

    // F9 on entry 2; READ (the bar from PgDn, five to the right) of EDITOR.DOC.
    e2e::SendKeys(s, {"F9"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archive filenumber:")) << e2e::Capture(s);
    e2e::SendText(s, "2");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "EDITOR  .DOC")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Right", "Right", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archived filename:")) << e2e::Capture(s);
    e2e::SendText(s, "EDITOR.DOC");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "A small full-screen text editor.")) << e2e::Capture(s);
    EXPECT_TRUE(e2e::WaitForText(s, "F1 help, F10 exit.")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Space"});
    ASSERT_TRUE(e2e::WaitForText(s, "EDITOR  .KEY")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Right", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "CD-ROM Library  File Area Contains")) << e2e::Capture(s);

    e2e::SendKeys(s, {"F10"});
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"F10"});
    ASSERT_TRUE(e2e::WaitForText(s, "exit code 0", 8000)) << e2e::Capture(s);

    EXPECT_EQ(Contents(lib_), disc);
    EXPECT_EQ(Contents(e2e::DemoHome(host_)), home); // READ's copy is gone
}

} // namespace
