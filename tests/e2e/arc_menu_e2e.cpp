// qlmfe run for real in tmux on the demo areas: F9 on an archive of the Uploads area, PgDn,
// extract one member, READ a text member, MAKE a new archive, leave; then the files on disk,
// the new archive checked by arc and nomarch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"

namespace {

namespace fs = std::filesystem;

using e2e::FileBytes;
using e2e::ShellQuote;

bool WaitForFile(const fs::path& p, bool there, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (fs::exists(p) == there) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits until the file holds exactly the bytes.
bool WaitForBytes(const fs::path& p, const std::string& bytes, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (fs::exists(p) && FileBytes(p) == bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits until row r starts with the text.
bool WaitRowStarts(const e2e::TmuxSession& s, int r, const std::string& text) {
    return e2e::WaitForRow(s, r, [&](const std::string& row) { return row.rfind(text, 0) == 0; });
}

// The members of an archive made by arc as they stand in the file: the marker 26, the method,
// the 27 header bytes (name, packed size, date, time, CRC, length) and the packed data.
std::vector<std::string> RawMembers(const std::string& arc) {
    std::vector<std::string> members;
    size_t at = 0;
    while (at + 2 <= arc.size() && arc[at] == 26 && arc[at + 1] != 0) {
        if (at + 29 > arc.size()) break;
        uint32_t packed = 0;
        for (int i = 3; i >= 0; --i) packed = packed << 8 | static_cast<uint8_t>(arc[at + 15 + i]);
        members.push_back(arc.substr(at, 29 + packed));
        at += 29 + packed;
    }
    return members;
}

std::string Member(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "M%02d.TXT", n);
    return name;
}

class ArchiveInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not available";
        if (e2e::Run({"sh", "-c", "command -v arc && command -v nomarch"}).code != 0)
            GTEST_SKIP() << "arc or nomarch missing";
        std::string error;
        host_ = e2e::MakeDemoHost("qlmfe-arc-e2e", {"areas"}, error);
        ASSERT_FALSE(host_.empty()) << error;
        up_ = e2e::DemoHome(host_) / "FILES/UPLOADS";
        ASSERT_TRUE(fs::exists(up_ / "DIR.QLM"));
        // BIG.ARC in the area: nineteen short members and a 30-line text, made by arc.
        fs::path src = host_ / "src";
        fs::create_directories(src);
        std::string names;
        for (int n = 1; n <= 19; ++n) {
            std::ofstream(src / Member(n), std::ios::binary) << "member " << n << "\r\n";
            names += " " + Member(n);
        }
        std::ofstream doc(src / "ZDOC.TXT", std::ios::binary);
        for (int i = 1; i <= 30; ++i) doc << "Line " << (i < 10 ? "0" : "") << i << "\r\n";
        doc.close();
        ASSERT_EQ(
            e2e::Run({"sh", "-c",
                      "cd " + ShellQuote(src.string()) + " && arc a " +
                          ShellQuote((up_ / "BIG.ARC").string()) + names + " ZDOC.TXT >/dev/null"})
                .code,
            0);
    }
    void TearDown() override {
        std::error_code ec;
        if (!host_.empty()) fs::remove_all(host_, ec);
    }
    e2e::TmuxSession StartQlmfe() { return e2e::StartOnDemo(host_, QLMFE_PROGRAM); }
    fs::path host_, up_;
};

TEST_F(ArchiveInTmux, ListPageExtractReadMakeAndLeave) {
    e2e::TmuxSession s = StartQlmfe();
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]", 8000)) << e2e::Capture(s);
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "File Area Contains [")) << e2e::Capture(s);

    // F9 on entry 3, MODEMKIT.ARC: its two members are listed.
    e2e::SendKeys(s, {"F9"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archive filenumber:")) << e2e::Capture(s);
    e2e::SendText(s, "3");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "NAME          METHOD     SIZE")) << e2e::Capture(s);
    EXPECT_TRUE(e2e::WaitForText(s, " 1: BAUD    .TXT")) << e2e::Capture(s);
    EXPECT_TRUE(e2e::WaitForText(s, " 2: HAYES   .TXT")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Left", "Enter"}); // PgUp, then <EXITS>
    e2e::SendKeys(s, {"Right", "Right", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "File Area Contains [")) << e2e::Capture(s);

    // F9 by name: BIG.ARC, twenty members; PgDn shows 16 to 20.
    e2e::SendKeys(s, {"F9"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archive filenumber:")) << e2e::Capture(s);
    e2e::SendText(s, "big");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "15: M15     .TXT")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 4, " 1: M01     .TXT")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Enter"}); // PgDn, the first selection
    ASSERT_TRUE(e2e::WaitForText(s, "20: ZDOC    .TXT")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 4, "16: M16     .TXT")) << e2e::Capture(s);

    // GET-ONE: M03.TXT.
    e2e::SendKeys(s, {"Left", "Left", "Left", "Left", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archived filename:")) << e2e::Capture(s);
    e2e::SendText(s, "m03.txt");
    e2e::SendKeys(s, {"Enter"});
    EXPECT_TRUE(WaitForBytes(up_ / "M03.TXT", "member 3\r\n")) << FileBytes(up_ / "M03.TXT");

    // READ the 30-line text: 23 lines, then the rest, then back to the list.
    e2e::SendKeys(s, {"Right", "Right", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archived filename:")) << e2e::Capture(s);
    e2e::SendText(s, "ZDOC.TXT");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "F10<exits>")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 1, "Line 01")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 23, "Line 23")) << e2e::Capture(s);
    e2e::SendKeys(s, {"NPage"});
    ASSERT_TRUE(e2e::WaitForText(s, "Line 30")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 1, "Line 24")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Space"});
    ASSERT_TRUE(e2e::WaitForText(s, " 1: M01     .TXT")) << e2e::Capture(s);
    EXPECT_TRUE(WaitForFile(up_ / "ZDOC.TXT", false)) << "READ removes what it extracted";

    // MAKE with 2, 5, 0: QLM-BIG.ARC holds members 2 and 5 as they are, and the end marker.
    const std::vector<std::string> members = RawMembers(FileBytes(up_ / "BIG.ARC"));
    ASSERT_EQ(members.size(), 20u);
    e2e::SendKeys(s, {"Left", "Left", "Left", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "Enter archive filenumber:     0=done")) << e2e::Capture(s);
    for (const char* n : {"2", "5"}) {
        // The number shows where it is typed; the prompt written again wipes it.
        e2e::SendText(s, n);
        ASSERT_TRUE(e2e::WaitForText(s, std::string("Enter archive filenumber: ") + n))
            << e2e::Capture(s);
        e2e::SendKeys(s, {"Enter"});
        ASSERT_TRUE(e2e::WaitForText(s, "Enter archive filenumber:     0=done")) << e2e::Capture(s);
    }
    e2e::SendText(s, "0");
    e2e::SendKeys(s, {"Enter"});
    // Each member copied is named in a box that stays 3 seconds over the list.
    ASSERT_TRUE(e2e::WaitForText(s, "Adding File M02.TXT")) << e2e::Capture(s);
    ASSERT_TRUE(e2e::WaitForText(s, "Adding File M05.TXT")) << e2e::Capture(s);
    EXPECT_TRUE(
        WaitForBytes(up_ / "QLM-BIG.ARC", members[1] + members[4] + std::string("\x1a\0", 2)))
        << e2e::Capture(s);
    e2e::SendKeys(s, {"Right", "Right", "Right", "Right", "Enter"}); // <EXITS>, typed ahead
    ASSERT_TRUE(e2e::WaitForText(s, "File Area Contains [", 8000)) << e2e::Capture(s);
    e2e::SendKeys(s, {"F10"});
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"F10"});
    ASSERT_TRUE(e2e::WaitForText(s, "exit code 0", 8000)) << e2e::Capture(s);

    ASSERT_TRUE(fs::exists(up_ / "QLM-BIG.ARC"));
    // nomarch lists names in lower case.
    e2e::RunResult listed = e2e::Run({"nomarch", "-l", (up_ / "QLM-BIG.ARC").string()});
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.output.find("m02.txt"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("m05.txt"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("m01.txt"), std::string::npos) << listed.output;
    EXPECT_EQ(e2e::Run({"nomarch", "-t", (up_ / "QLM-BIG.ARC").string()}).code, 0);
    EXPECT_EQ(
        e2e::Run({"sh", "-c", "cd " + ShellQuote(up_.string()) + " && arc t QLM-BIG.ARC"}).code, 0);
    // Nothing else was left in the area: the extracted member, the new archive, the originals.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(up_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BIG.ARC", "DIR.QLM", "M03.TXT", "MODEMKIT.ARC",
                                               "MODEMS.DOC", "PKTOOLS.EXE", "QLM-BIG.ARC",
                                               "README.TXT", "RULES.TXT"}));
}

} // namespace
