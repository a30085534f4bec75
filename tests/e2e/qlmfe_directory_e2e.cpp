// qlmfe run for real in tmux on the demo areas: open the Games area grown to 30 entries, page
// and jump, move two entries to Utilities, delete one with its file, sort, leave with F10 and
// check what is on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "records/area_record.h"
#include "records/file_record.h"
#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/host_builder.h"

namespace {

namespace fs = std::filesystem;
using rec::FileRecord;

using e2e::FileBytes;
using e2e::ShellQuote;
using e2e::WaitRowStarts;

// Steps through the file one record length at a time, so a trailing piece shorter than a record is
// dropped and an empty file gives an empty list. Index 0 is the entry the screen numbers 1.
std::vector<FileRecord> Entries(const fs::path& p) {
    std::string bytes = FileBytes(p);
    std::vector<FileRecord> out;
    for (size_t at = 0; at + rec::kFileRecordSize <= bytes.size(); at += rec::kFileRecordSize)
        out.push_back(rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(&bytes[at])));
    return out;
}

// Packs the local date into one number: year, month, day and weekday from the left, with Sunday as
// 0. Wednesday 15 May 2024 is 202400000 + 5000 + 150 + 3 = 202405153. A double holds whole numbers
// of this size exactly, so the test can compare for equality.
double Today() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return (t.tm_year + 1900) * 100000.0 + (t.tm_mon + 1) * 1000 + t.tm_mday * 10 + t.tm_wday;
}

// SetUp makes a demo host for each test and TearDown removes it, so moves, deletes and sorts work
// on throwaway files.
class DirectoryInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not available";
        std::string error;
        host_ = e2e::MakeDemoHost("qlmfe-dir-e2e", {"areas"}, error);
        ASSERT_FALSE(host_.empty()) << error;
        games_ = e2e::DemoHome(host_) / "FILES/GAMES";
        util_ = e2e::DemoHome(host_) / "FILES/UTIL";
        ASSERT_TRUE(fs::exists(games_ / "DIR.QLM"));
        // Grow Games to 30 entries, each with its file.
        std::ofstream dir(games_ / "DIR.QLM", std::ios::binary | std::ios::app);
        // Numbering from 4 continues the entries the demo's list already has; the test checks that
        // the total is 30. The stream appends, so those first entries keep their places, and it
        // closes when SetUp returns, which flushes the records before the test reads them.
        for (int i = 4; i <= 30; ++i) {
            char name[13];
            std::snprintf(name, sizeof name, "GAME%02d.ZIP", i);
            std::ofstream(games_ / name, std::ios::binary) << "game number " << i;
            FileRecord r;
            r.FileName = name;
            r.Description = "Game number " + std::to_string(i);
            r.Uploader = "Mira Tolland";
            r.DateAdded = 198801012;
            r.TimeAdded = 120000;
            r.Cost = 1;
            const std::string raw = testsupport::RecordBytes(r);
            dir.write(raw.data(), std::streamsize(raw.size()));
        }
    }
    void TearDown() override {
        // TearDown runs after a skip in SetUp too, when host_ is still empty. With the error code,
        // a failed removal does not throw a filesystem error.
        std::error_code ec;
        if (!host_.empty()) fs::remove_all(host_, ec);
    }
    e2e::TmuxSession StartQlmfe() { return e2e::StartOnDemo(host_, QLMFE_PROGRAM); }
    fs::path host_, games_, util_;
};

TEST_F(DirectoryInTmux, PageJumpMoveDeleteSortAndLeave) {
    const std::vector<FileRecord> before = Entries(games_ / "DIR.QLM");
    ASSERT_EQ(before.size(), 30u);
    // Taken before the program starts, since the moved records are later looked for from this
    // index on.
    const size_t utilBefore = Entries(util_ / "DIR.QLM").size();

    e2e::TmuxSession s = StartQlmfe();
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]", 8000)) << e2e::Capture(s);
    e2e::SendKeys(s, {"Right", "Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "Games  File Area Contains [ 30] Files")) << e2e::Capture(s);
    // Entries stand two rows apart: place n of a page is on row 5 + 2(n - 1), so place 2 is on row
    // 7 and place 9 on row 21.
    EXPECT_TRUE(WaitRowStarts(s, 5, "1   chess    doc")) << e2e::Capture(s);
    EXPECT_TRUE(e2e::WaitForRow(s, 7, [](const std::string& row) {
        return row.find("HANGMAN  ARC") != std::string::npos;
    })) << e2e::Capture(s);

    // Paging and the jump.
    e2e::SendKeys(s, {"PgDn"});
    // The first page holds entries 1 to 9, so the next one starts at 10.
    EXPECT_TRUE(WaitRowStarts(s, 5, "10  GAME10   ZIP")) << e2e::Capture(s);
    e2e::SendKeys(s, {"End"});
    EXPECT_TRUE(WaitRowStarts(s, 21, "30  GAME30   ZIP")) << e2e::Capture(s);
    e2e::SendKeys(s, {"J"});
    ASSERT_TRUE(e2e::WaitForText(s, "Jump To File:")) << e2e::Capture(s);
    e2e::SendText(s, "25");
    e2e::SendKeys(s, {"Enter"});
    // The jump does not put 25 on top: the page starts at 21, which leaves 25 in the fifth place,
    // on row 13.
    EXPECT_TRUE(WaitRowStarts(s, 5, "21  GAME21")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Home"});
    ASSERT_TRUE(WaitRowStarts(s, 5, "1   chess")) << e2e::Capture(s);

    // Move entries 2 and 3 (the two ARC files) to Utilities, area 3.
    e2e::SendKeys(s, {"F2"});
    ASSERT_TRUE(e2e::WaitForText(s, "File(s) Number to MOVE:")) << e2e::Capture(s);
    e2e::SendText(s, "2,3");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "To File Area #:")) << e2e::Capture(s);
    e2e::SendText(s, "3");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "MOVE FILE(s) to Utilities Area  [Y,n]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Y"});
    // Moved entries stay in the list under a mark, so the numbers after them don't shift: entry 4
    // is still GAME04.ZIP for the delete below.
    EXPECT_TRUE(WaitRowStarts(s, 7, "2   MOVED          Missing!")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 9, "3   MOVED")) << e2e::Capture(s);

    // Delete entry 4 with its file.
    e2e::SendKeys(s, {"F5"});
    ASSERT_TRUE(e2e::WaitForText(s, "File Number to DELETE:")) << e2e::Capture(s);
    e2e::SendText(s, "4");
    e2e::SendKeys(s, {"Enter"});
    ASSERT_TRUE(e2e::WaitForText(s, "DELETE  GAME04.ZIP  [Y,n]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Y"});
    // The entry and its file on disk are confirmed separately; the second Y is the one that covers
    // the file.
    ASSERT_TRUE(e2e::WaitForText(s, "DELETE  File from the disk  [Y,n]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"Y"});
    EXPECT_TRUE(WaitRowStarts(s, 11, "4   DELETED")) << e2e::Capture(s);

    // Sort: the marked entries and chess.doc (as CHESS.DOC) take their places by name. Row 5
    // shows chess before the sort too, so the sorted row 7 is the one to wait for.
    e2e::SendKeys(s, {"F7"});
    EXPECT_TRUE(WaitRowStarts(s, 7, "2   DELETED")) << e2e::Capture(s);
    EXPECT_TRUE(WaitRowStarts(s, 5, "1   chess")) << e2e::Capture(s);
    EXPECT_TRUE(fs::exists(games_ / "DIR.BAK")); // the sort rotates before it redraws

    e2e::SendKeys(s, {"F10"});
    ASSERT_TRUE(e2e::WaitForText(s, "[ File Areas ]")) << e2e::Capture(s);
    e2e::SendKeys(s, {"F10"});
    // The checks below read the files only after the program has ended, so it has no write left to
    // make.
    ASSERT_TRUE(e2e::WaitForText(s, "exit code 0", 8000)) << e2e::Capture(s);

    // On disk: the files moved and deleted, both directories and the area's date.
    EXPECT_FALSE(fs::exists(games_ / "HANGMAN.ARC"));
    EXPECT_FALSE(fs::exists(games_ / "TREK.ARC"));
    EXPECT_TRUE(fs::exists(util_ / "HANGMAN.ARC"));
    EXPECT_TRUE(fs::exists(util_ / "TREK.ARC"));
    EXPECT_FALSE(fs::exists(games_ / "GAME04.ZIP"));
    EXPECT_FALSE(fs::exists(games_ / "DIR.TMP"));

    auto games = Entries(games_ / "DIR.QLM");
    // 30 entries less two moved and one deleted. A marked entry was still listed after the sort,
    // so this count also requires that the marked ones are dropped by the time the program ends.
    ASSERT_EQ(games.size(), 27u);
    EXPECT_EQ(games[0].FileName, "chess.doc");
    for (size_t i = 1; i < games.size(); ++i) {
        char name[16];
        // The rest run from GAME05 at index 1 to GAME30 at index 26, hence i + 4.
        std::snprintf(name, sizeof name, "GAME%02d.ZIP", static_cast<int>(i + 4));
        EXPECT_EQ(games[i].FileName, name);
    }
    auto util = Entries(util_ / "DIR.QLM");
    ASSERT_EQ(util.size(), utilBefore + 2);
    // Comparing the records' bytes requires the move to carry them over unchanged and to append
    // them in list order; entry 2 is before[1].
    EXPECT_EQ(util[utilBefore].bytes, before[1].bytes);
    EXPECT_EQ(util[utilBefore + 1].bytes, before[2].bytes);

    std::string areas = FileBytes(e2e::DemoHome(host_) / "FILEAREA.QLM");
    ASSERT_GE(areas.size(), 3u * rec::kAreaRecordSize);
    // Utilities is area 3, so its record starts after two others; the size check above keeps the
    // index in range.
    auto utilArea =
        rec::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(&areas[2 * rec::kAreaRecordSize]));
    EXPECT_EQ(utilArea.LastFileDate, Today());
}

} // namespace
