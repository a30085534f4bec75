// qlmue run for real in tmux on a host laid out as real ones are (the home C:\QLM below the root of
// C:): menu items 5, 6, 7 and 9, then item 10, on a hand-made user file whose right reports are
// written out in tests/reports/report_fixture.h.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screen/field_editor.h"
#include "records/codec.h"
#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/reports/report_fixture.h"

namespace {

namespace fs = std::filesystem;

// A file the program made, found without regard to case as DOS finds it.
fs::path Find(const fs::path& dir, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (scr::UpperCase(entry.path().filename().string()) == scr::UpperCase(name)) {
            return entry.path();
        }
    }
    return {};
}

// Waits until the file (found without regard to case) is there. Reports are renamed into place
// once whole, so a file that is there holds its whole text.
bool WaitForFile(const fs::path& dir, const std::string& name, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (!Find(dir, name).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class QlmueReports : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not available";
        std::string error;
        demo_ = e2e::MakeDemoHost("qlmue-reports-e2e", {"users"}, error);
        ASSERT_FALSE(demo_.empty()) << error;
        home_ = e2e::DemoHome(demo_);
        users_ = reports_test::UserFile(reports_test::FixtureUsers());
        std::ofstream(home_ / "USERLIST.QLM", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(users_.data()),
                   static_cast<std::streamsize>(users_.size()));
        // A decoy at the root of C:, which is not the home.
        std::ofstream(demo_ / "c" / "USERLIST.QLM", std::ios::binary) << std::string(337, '\0');
    }
    void TearDown() override {
        if (!demo_.empty()) fs::remove_all(demo_);
    }

    // Runs one menu item (Down to it from the last one, Enter) and waits until it has written
    // the whole file; the menu reads the next keys when the item returns.
    void RunItem(e2e::TmuxSession& s, int downs, const std::string& file) {
        std::vector<std::string> keys(static_cast<size_t>(downs), "Down");
        keys.push_back("Enter");
        ASSERT_TRUE(e2e::SendKeys(s, keys));
        ASSERT_TRUE(WaitForFile(home_, file)) << file << "\n" << e2e::Capture(s);
        ASSERT_TRUE(e2e::WaitForText(s, "FinishUp & Quit QLMUE")) << e2e::Capture(s);
    }

    fs::path demo_, home_;
    std::vector<uint8_t> users_;
};

TEST_F(QlmueReports, BulletinsDuplicatesAndSortedListOnTheDemo) {
    e2e::TmuxSession s = e2e::Start({.command = QLMUE,
                                     .workdir = home_.string(),
                                     .env = {{"QLM_DRIVES", e2e::DemoDrives(demo_)}}});
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "FinishUp & Quit QLMUE")) << e2e::Capture(s);

    const std::string before = reports_test::TodayText();
    RunItem(s, 4, "POSTERS.TXT");
    RunItem(s, 1, "UPLOADS.TXT");
    RunItem(s, 1, "DNLOADS.TXT");
    RunItem(s, 2, "DUPES.TXT");
    // The file is created before the count is written, so wait for the count itself.
    EXPECT_TRUE(e2e::WaitForRow(s, 1, [&](const std::string& row) {
        return row.compare(0, 2, "14") == 0;
    })) << e2e::Capture(s);

    ASSERT_TRUE(e2e::SendKeys(s, {"Down", "Enter"}));
    const std::optional<int> code = e2e::WaitForExit(s, 10000);
    const std::string after = reports_test::TodayText();
    ASSERT_TRUE(code.has_value()) << e2e::Capture(s);
    EXPECT_EQ(*code, 0);

    for (const auto& [name, expected] : reports_test::kFixtureReports) {
        const std::string text = e2e::FileBytes(Find(home_, name));
        EXPECT_TRUE(reports_test::SameDated(text, *expected, before, after)) << name << "\n"
                                                                             << text;
        EXPECT_TRUE(Find(demo_ / "c", name).empty()) << name << " written at the root of C:";
    }
    const std::string list = e2e::FileBytes(Find(home_, "SList.qlm"));
    EXPECT_EQ(list.size(), reports_test::kFixtureSortedList.size() * 33);
    EXPECT_EQ(reports_test::SortedListItems(list), reports_test::kFixtureSortedList);
    EXPECT_TRUE(Find(home_, "SOWRK.$$$").empty());
}

// Another process holds SList.qlm: F10 shows the wait line, then writes the list once the lock
// is gone and ends with code 0.
TEST_F(QlmueReports, FinishWaitsForAListHeldByAnotherProcess) {
    e2e::TmuxSession s = e2e::Start({.command = QLMUE,
                                     .workdir = home_.string(),
                                     .env = {{"QLM_DRIVES", e2e::DemoDrives(demo_)}}});
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "FinishUp & Quit QLMUE")) << e2e::Capture(s);
    std::ofstream(home_ / "SList.qlm") << "old";
    // The helper holds the list until it is told to go, so the editor meets the lock however
    // long it takes to get there; the shell prints the helper's pid before it becomes it.
    const std::string command = "echo $$; exec '" + std::string(HOLDLOCK) + "' '" +
                                (home_ / "SList.qlm").string() + "' 120";
    struct Helper {
        FILE* pipe = nullptr;
        pid_t pid = 0;
        void Release() {
            if (pid > 0) kill(pid, SIGTERM);
            if (pipe) pclose(pipe);
            pid = 0;
            pipe = nullptr;
        }
        ~Helper() { Release(); }
    } helper;
    helper.pipe = popen(command.c_str(), "r");
    ASSERT_NE(helper.pipe, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, helper.pipe), nullptr);
    helper.pid = static_cast<pid_t>(std::atoi(line));
    ASSERT_GT(helper.pid, 0);
    ASSERT_NE(std::fgets(line, sizeof line, helper.pipe), nullptr);
    ASSERT_EQ(std::string(line), "locked\n");

    ASSERT_TRUE(e2e::SendKeys(s, {"F10"}));
    EXPECT_TRUE(e2e::WaitForText(s, "Please wait.  File sharing conflict, we have to wait.", 10000))
        << e2e::Capture(s);
    // Once the lock is gone the editor writes the list and ends.
    helper.Release();
    const std::optional<int> code = e2e::WaitForExit(s, 15000);
    ASSERT_TRUE(code.has_value()) << e2e::Capture(s);
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::FileBytes(Find(home_, "SList.qlm")).size(), users_.size() / 337 * 33);
}

} // namespace
