#include "usereditor/reports/sorted_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>

#include "screen/field_editor.h"
#include "screen/paged_sort.h"
#include "screen/records.h"
#include "tests/usereditor/reports/scratch.h"
#include "tests/usereditor/reports/user_bytes.h"
#include "usereditor/reports/reports.h"

namespace {

using reports_test::User;
using reports_test::UserFile;

struct ListEntry {
    std::string name;
    int16_t id;
    bool operator==(const ListEntry&) const = default;
};

class SortedList : public reports_test::ScratchDir {
protected:
    void TearDown() override {
        scr::SetPagedSortBudget(savedBudget_);
        ScratchDir::TearDown();
    }
    // The records of SList.qlm; the bytes behind each name must be whole records.
    std::vector<ListEntry> ReadList() {
        const std::string bytes = ReadText("SList.qlm");
        EXPECT_EQ(bytes.size() % 33, 0u);
        std::vector<ListEntry> list;
        for (size_t at = 0; at + 33 <= bytes.size(); at += 33) {
            const auto* r = reinterpret_cast<const uint8_t*>(bytes.data() + at);
            list.push_back({rec::GetLenString(r, 30), rec::GetInt16(r + 31)});
        }
        return list;
    }
    // Runs item 10 and returns the exit code.
    int FinishUp() {
        try {
            ue::reports::FinishUpAndQuit();
        } catch (const reports_test::ProgramEnded& end) {
            ended_ = end.text;
            return end.code;
        }
        ADD_FAILURE() << "FinishUpAndQuit returned";
        return -1;
    }

    size_t savedBudget_ = scr::PagedSortBudget();
    std::string ended_;
};

TEST(ListItems, UpperCasedNameThenSignedId) {
    std::vector<uint8_t> user = UserFile({{.name = "mary o'Neil", .id = -2}});
    uint8_t item[33];
    ue::reports::MakeListItem(user.data(), item);
    EXPECT_EQ(item[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), 11), "MARY O'NEIL");
    EXPECT_EQ(item[31], 0xFE);
    EXPECT_EQ(item[32], 0xFF);
}

TEST(ListItems, NameOrder) {
    auto item = [](const std::string& name) {
        std::vector<uint8_t> bytes(33, 0);
        rec::PutLenString(bytes.data(), 30, name);
        return bytes;
    };
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"ABC", "ABD", true}, {"ABD", "ABC", false}, {"AB", "ABC", true},
        {"ABC", "AB", false}, {"ABC", "ABC", false}, {"", "A", true},
        {"A", "", false},     {"Z", "\x80", true},   {"B C", "BA", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ue::reports::ListItemLess(item(c.a).data(), item(c.b).data()), c.less)
            << c.a << " < " << c.b;
    }
}

TEST_F(SortedList, WritesTheSortedListAndEndsWithCodeZero) {
    OpenUsers(UserFile({{.name = "smith", .id = 3},
                        {.name = "Adams", .id = -7, .deleted = 1},
                        {.name = "SMITH", .id = 1},
                        {.name = "Smi", .id = 4},
                        {.name = "Christopher Alexander Whitmore", .id = 32767}}));
    scr::WriteAt(5, 5, 7, "menu");
    EXPECT_EQ(FinishUp(), 0);
    EXPECT_EQ(ended_, "");
    std::vector<ListEntry> list = ReadList();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], (ListEntry{"ADAMS", -7}));
    EXPECT_EQ(list[1], (ListEntry{"CHRISTOPHER ALEXANDER WHITMORE", 32767}));
    EXPECT_EQ(list[2], (ListEntry{"SMI", 4}));
    // Equal names in no defined order.
    std::sort(list.begin() + 3, list.end(), [](auto& a, auto& b) { return a.id < b.id; });
    EXPECT_EQ(list[3], (ListEntry{"SMITH", 1}));
    EXPECT_EQ(list[4], (ListEntry{"SMITH", 3}));
    EXPECT_EQ(headless::RowText(5), std::string(80, ' ')) << "the screen is cleared";
    EXPECT_FALSE(ue::shell::UserFileIsOpen());
    EXPECT_FALSE(Exists("SOWRK.$$$"));
}

TEST_F(SortedList, EmptyUserFileGivesAnEmptyList) {
    OpenUsers({});
    WriteBytes("SList.qlm", std::vector<uint8_t>(330, 1));
    EXPECT_EQ(FinishUp(), 0);
    EXPECT_TRUE(Exists("SList.qlm"));
    EXPECT_EQ(ReadText("SList.qlm"), "");
}

TEST_F(SortedList, SpillsToTheWorkFileAndRemovesIt) {
    std::vector<User> users;
    std::mt19937 random(7);
    for (int k = 0; k < 3000; ++k) {
        std::string name;
        for (int c = 0; c < 1 + static_cast<int>(random() % 12); ++c) {
            name += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
        }
        users.push_back({.name = name, .id = static_cast<int16_t>(k)});
    }
    OpenUsers(UserFile(users));
    scr::SetPagedSortBudget(12000); // a few pages of 33-byte items: the work file is needed
    EXPECT_EQ(FinishUp(), 0);
    EXPECT_FALSE(Exists("SOWRK.$$$"));
    const std::vector<ListEntry> list = ReadList();
    ASSERT_EQ(list.size(), users.size());
    std::vector<std::pair<std::string, int16_t>> expected, got;
    for (const User& u : users) expected.push_back({scr::UpperCase(u.name), u.id});
    for (const ListEntry& e : list) got.push_back({e.name, e.id});
    EXPECT_TRUE(
        std::is_sorted(got.begin(), got.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(SortedList, SortFailureStillEndsWithCodeZero) {
    OpenUsers(UserFile({{.name = "A"}, {.name = "B"}}));
    scr::SetPagedSortBudget(100); // not even one page: result 3, the output is never called
    EXPECT_EQ(FinishUp(), 0);
    EXPECT_EQ(ended_, "");
    EXPECT_FALSE(Exists("SList.qlm"));
    EXPECT_EQ(headless::RowText(1), std::string(80, ' '));
}

// One user more than the sort takes: the sort gives 9, the list is not replaced, the failure
// line shows, and every user was offered (none held back at 32,767).
TEST_F(SortedList, OneUserPastTheSortsLimitIsItsFailure) {
    OpenUsers(UserFile(std::vector<User>(32768, User{.name = "Same", .id = 5})));
    WriteBytes("SList.qlm", std::vector<uint8_t>(33, 7)); // the list of the run before
    ue::shell::CloseUserFile();
    EXPECT_EQ(ue::reports::WriteSortedList(), 9);
    EXPECT_EQ(ReadText("SList.qlm"), std::string(33, '\x07'));
    EXPECT_FALSE(Exists("SOWRK.$$$"));
}

std::string HoldLockTool() {
#ifdef QLM_HOLDLOCK
    return QLM_HOLDLOCK;
#else
    return {};
#endif
}

// Starts the helper that holds SList.qlm's write lock from another process for a few seconds,
// and waits until it says it holds it. Null when it could not.
FILE* HoldList(const std::filesystem::path& list, int seconds) {
    const std::string tool = HoldLockTool();
    if (tool.empty()) return nullptr;
    std::ofstream(list).put('x');
    const std::string command = "'" + tool + "' '" + list.string() + "' " + std::to_string(seconds);
    FILE* helper = popen(command.c_str(), "r");
    char line[32] = {};
    if (helper && (!std::fgets(line, sizeof line, helper) || std::string(line) != "locked\n")) {
        pclose(helper);
        return nullptr;
    }
    return helper;
}

TEST_F(SortedList, WaitsForAnotherProcessHoldingTheList) {
    OpenUsers(UserFile({{.name = "Zed", .id = 2}, {.name = "amy", .id = 1}}));
    ue::shell::CloseUserFile();
    FILE* helper = HoldList(Path("SList.qlm"), 3);
    ASSERT_NE(helper, nullptr) << "tools/holdlock did not take the lock";
    scr::MoveCursor(1, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ue::reports::WriteSortedList(), 0);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(waited, 1.0);
    EXPECT_LT(waited, 60.0);
    EXPECT_EQ(headless::RowText(1, 1, 62),
              "        Please wait.  File sharing conflict, we have to wait. ");
    EXPECT_EQ(ReadList(), (std::vector<ListEntry>{{"AMY", 1}, {"ZED", 2}}));
    pclose(helper);
}

// A file size limit makes the writes of SList.qlm fail as a full disk would.
TEST_F(SortedList, WriteErrorEndsWithTheRuntimeError) {
    std::vector<User> users(40, User{.name = "Same"});
    OpenUsers(UserFile(users));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = FinishUp();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(code, 101);
    EXPECT_NE(ended_.find("Runtime error 101 at "), std::string::npos) << ended_;
    EXPECT_NE(ended_.find("SList.qlm"), std::string::npos) << ended_;
    EXPECT_FALSE(Exists("SOWRK.$$$"));
}

} // namespace
