// qlmue run for real in tmux on the demo user file: menu items 5, 6, 7 and 9, then item 10.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/records.h"
#include "tests/e2e/demo_host.h"
#include "tests/e2e/tmux_driver.h"
#include "usereditor/reports/duplicates.h"
#include "usereditor/reports/top_ten.h"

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

// Waits until the file (found without regard to case) holds exactly the text.
bool WaitForFileText(const fs::path& dir, const std::string& name, const std::string& text,
                     int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        fs::path p = Find(dir, name);
        if (!p.empty() && e2e::FileBytes(p) == text) return true;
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
        bbs_ = demo_ / "bbs";
        const std::string bytes = e2e::FileBytes(bbs_ / "USERLIST.QLM");
        users_.assign(bytes.begin(), bytes.end());
        ASSERT_GE(users_.size(), 10u * 337);
    }
    void TearDown() override {
        if (!demo_.empty()) fs::remove_all(demo_);
    }

    // Runs one menu item (Down to it from the last one, Enter) and waits until it has written
    // the whole file; the menu reads the next keys when the item returns.
    void RunItem(e2e::TmuxSession& s, int downs, const std::string& file, const std::string& text) {
        std::vector<std::string> keys(static_cast<size_t>(downs), "Down");
        keys.push_back("Enter");
        ASSERT_TRUE(e2e::SendKeys(s, keys));
        ASSERT_TRUE(WaitForFileText(bbs_, file, text)) << file << "\n" << e2e::Capture(s);
    }

    fs::path demo_, bbs_;
    std::vector<uint8_t> users_;
};

TEST_F(QlmueReports, BulletinsDuplicatesAndSortedListOnTheDemo) {
    e2e::TmuxSession s = e2e::Start({.command = QLMUE,
                                     .workdir = bbs_.string(),
                                     .env = {{"QLM_DRIVES", "C=" + bbs_.string()}}});
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "FinishUp & Quit QLMUE")) << e2e::Capture(s);

    // Every file as the report functions make it from the same user file today.
    const std::string date = scr::DateText(scr::CurrentDateNumber());
    RunItem(s, 4, "POSTERS.TXT", ue::reports::TopTenText(ue::reports::Posters, users_, date));
    RunItem(s, 1, "UPLOADS.TXT", ue::reports::TopTenText(ue::reports::Uploaders, users_, date));
    RunItem(s, 1, "DNLOADS.TXT", ue::reports::TopTenText(ue::reports::Downloaders, users_, date));
    RunItem(s, 2, "DUPES.TXT", ue::reports::DuplicateText(users_, date));
    // The file is created before the count is written, so wait for the count itself.
    const std::string count = std::to_string(users_.size() / 337);
    EXPECT_TRUE(e2e::WaitForRow(s, 1, [&](const std::string& row) {
        return row.compare(0, count.size(), count) == 0;
    })) << e2e::Capture(s);

    ASSERT_TRUE(e2e::SendKeys(s, {"Down", "Enter"}));
    const std::optional<int> code = e2e::WaitForExit(s, 10000);
    ASSERT_TRUE(code.has_value()) << e2e::Capture(s);
    EXPECT_EQ(*code, 0);

    for (const auto* kind :
         {&ue::reports::Posters, &ue::reports::Uploaders, &ue::reports::Downloaders}) {
        const std::string text = e2e::FileBytes(Find(bbs_, std::string(kind->fileName)));
        EXPECT_EQ(text, ue::reports::TopTenText(*kind, users_, date)) << kind->fileName;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16) << kind->fileName;
    }
    const std::string dupes = e2e::FileBytes(Find(bbs_, "DUPES.TXT"));
    EXPECT_EQ(dupes, ue::reports::DuplicateText(users_, date));
    EXPECT_NE(dupes.find(" || ["), std::string::npos) << "the demo has duplicates";
    for (size_t at = 0; at + 337 <= users_.size(); at += 337) {
        const std::string password = rec::GetLenString(&users_[at + 94], 12);
        if (password.size() < 3) continue;
        EXPECT_EQ(dupes.find(password), std::string::npos) << password;
    }

    const std::string list = e2e::FileBytes(Find(bbs_, "SList.qlm"));
    ASSERT_EQ(list.size(), users_.size() / 337 * 33);
    std::vector<std::pair<std::string, int16_t>> got, expected;
    for (size_t at = 0; at < list.size(); at += 33) {
        const auto* r = reinterpret_cast<const uint8_t*>(list.data() + at);
        got.push_back({rec::GetLenString(r, 30), rec::GetInt16(r + 31)});
    }
    for (size_t at = 0; at + 337 <= users_.size(); at += 337) {
        expected.push_back(
            {scr::UpperCase(rec::GetLenString(&users_[at], 30)), rec::GetInt16(&users_[at + 121])});
    }
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(Find(bbs_, "SOWRK.$$$").empty());
}

// Another process holds SList.qlm: F10 shows the wait line, then writes the list once the lock
// is gone and ends with code 0.
TEST_F(QlmueReports, FinishWaitsForAListHeldByAnotherProcess) {
    e2e::TmuxSession s = e2e::Start({.command = QLMUE,
                                     .workdir = bbs_.string(),
                                     .env = {{"QLM_DRIVES", "C=" + bbs_.string()}}});
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(e2e::WaitForText(s, "FinishUp & Quit QLMUE")) << e2e::Capture(s);
    std::ofstream(bbs_ / "SList.qlm") << "old";
    // The helper holds the list until it is told to go, so the editor meets the lock however
    // long it takes to get there; the shell prints the helper's pid before it becomes it.
    const std::string command =
        "echo $$; exec '" + std::string(HOLDLOCK) + "' '" + (bbs_ / "SList.qlm").string() + "' 120";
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
    EXPECT_EQ(e2e::FileBytes(Find(bbs_, "SList.qlm")).size(), users_.size() / 337 * 33);
}

} // namespace
