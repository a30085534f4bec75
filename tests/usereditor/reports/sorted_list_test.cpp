#include "reports/sorted_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "records/codec.h"
#include "screen/field_editor.h"
#include "sorting/paged_sort_testing.h"
#include "tests/reports/user_bytes.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"
#include "tests/usereditor/reports/scratch.h"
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
        sorting::SetPagedSortBudget(savedBudget_);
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

    size_t savedBudget_ = sorting::PagedSortBudget();
    std::string ended_;
};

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
    EXPECT_FALSE(ue::session::UserFileIsOpen());
    EXPECT_FALSE(Exists("SOWRK.$$$"));
}

// Names alike in their first eight characters, prefixes of each other (a zero byte included)
// and high characters, in the list's byte order, written out here from the order's rule.
TEST_F(SortedList, NamesAlikeInTheirFirstCharactersComeInByteOrder) {
    using namespace std::string_literals;
    const std::vector<std::string> sorted = {
        "",
        "AB",
        "AB\0"s,
        "AB\0C"s,
        "ABC",
        "ABCDEFG",
        "ABCDEFGH",
        "ABCDEFGH Z",
        "ABCDEFGHI",
        "ABCDEFGHIJ",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0124",
        "ABCDEFGH\x80",
        "Z",
        "\x80",
    };
    // Given in another order, some in lower case; the id says where each belongs.
    const size_t given[] = {7, 14, 0, 12, 3, 9, 1, 11, 5, 13, 2, 8, 10, 4, 6};
    std::vector<User> users;
    for (size_t k : given) {
        std::string name = sorted[k];
        if (k % 2) std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
            });
        users.push_back({.name = name, .id = int16_t(k)});
    }
    OpenUsers(UserFile(users));
    EXPECT_EQ(FinishUp(), 0);
    std::vector<ListEntry> want;
    for (size_t k = 0; k < sorted.size(); ++k) want.push_back({sorted[k], int16_t(k)});
    EXPECT_EQ(ReadList(), want);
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
    sorting::SetPagedSortBudget(12000); // a few pages of 33-byte items: the work file is needed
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

// One user more than the sort takes: the sort gives 9, the list is not replaced, the failure
// line shows, and every user was offered (none held back at 32,767).
TEST_F(SortedList, OneUserPastTheSortsLimitIsItsFailure) {
    OpenUsers(UserFile(std::vector<User>(32768, User{.name = "Same", .id = 5})));
    WriteBytes("SList.qlm", std::vector<uint8_t>(33, 7)); // the list of the run before
    ue::session::CloseUserFile();
    EXPECT_EQ(ue::reports::WriteSortedList().sort, 9);
    EXPECT_EQ(ReadText("SList.qlm"), std::string(33, '\x07'));
    EXPECT_FALSE(Exists("SOWRK.$$$"));
}

// The failure line stays up for 3 seconds, reading no key, and is printed on standard error
// once the terminal is restored, since SList.qlm is now stale.
TEST_F(SortedList, SortFailureLineIsShownThenPrintedOnStandardError) {
    OpenUsers(UserFile({{.name = "A"}, {.name = "B"}}));
    WriteBytes("SList.qlm", std::vector<uint8_t>(33, 7));
    sorting::SetPagedSortBudget(100); // not even one page: result 3, the output is never called
    scr::MoveCursor(1, 5);
    std::vector<std::string> shown;
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000) shown.push_back(headless::RowText(5, 1, 10));
    });
    platform::Stream stream = platform::Stream::kOut;
    int code = -1;
    platform::OnExitWithStream([&](int c, const std::string& text, platform::Stream to) {
        code = c;
        stream = to;
        throw reports_test::ProgramEnded{c, text};
    });
    try {
        ue::reports::FinishUpAndQuit();
        ADD_FAILURE() << "FinishUpAndQuit returned";
    } catch (const reports_test::ProgramEnded& end) {
        EXPECT_EQ(end.text, "Fucked Up!");
    }
    headless::OnPause(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(stream, platform::Stream::kErr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Fucked Up!"}));
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(headless::RowText(5), std::string(80, ' ')) << "cleared afterwards";
    EXPECT_EQ(ReadText("SList.qlm"), std::string(33, 7)) << "the old list is not touched";
}

// Another process holds SList.qlm (with the programs' lock or a plain flock) and lets go after
// 3 seconds: the wait line shows, the retries pause briefly between tries, and the list is
// written once the lock is gone.
TEST_F(SortedList, WaitsForAnotherProcessHoldingTheList) {
    for (testsupport::LockKind kind :
         {testsupport::LockKind::kPrograms, testsupport::LockKind::kFlock}) {
        SCOPED_TRACE(testsupport::KindName(kind));
        headless::Reset();
        OpenUsers(UserFile({{.name = "Zed", .id = 2}, {.name = "amy", .id = 1}}));
        ue::session::CloseUserFile();
        WriteBytes("SList.qlm", std::vector<uint8_t>(66, 7));
        testsupport::HeldLock host;
        ASSERT_TRUE(host.Start(Path("SList.qlm"), kind)) << "tools/holdlock did not take the lock";
        unsigned longest = 0;
        headless::OnPause([&](unsigned ms) {
            longest = std::max(longest, ms);
            if (headless::PausedMillis() >= 3000) host.Release();
        });
        scr::MoveCursor(1, 1);
        const reports::SortedListResult r = ue::reports::WriteSortedList();
        headless::OnPause(nullptr);
        EXPECT_EQ(r.sort, 0);
        EXPECT_FALSE(r.inUse);
        EXPECT_EQ(r.writeError.code, 0);
        EXPECT_GE(headless::PausedMillis(), 3000u);
        EXPECT_LT(headless::PausedMillis(), 4000u);
        EXPECT_GT(longest, 0u);
        EXPECT_LE(longest, 50u);
        EXPECT_EQ(headless::RowText(1, 1, 62),
                  "        Please wait.  File sharing conflict, we have to wait. ");
        EXPECT_EQ(ReadList(), (std::vector<ListEntry>{{"AMY", 1}, {"ZED", 2}}));
        EXPECT_FALSE(Exists("SLIST.$$$"));
    }
}

// Held for the whole 120 seconds: nothing is written, the older list stays.
TEST_F(SortedList, HeldForTheWholeWaitWritesNothing) {
    OpenUsers(UserFile({{.name = "Zed", .id = 2}}));
    ue::session::CloseUserFile();
    WriteBytes("SList.qlm", std::vector<uint8_t>(66, 7));
    testsupport::HeldLock host;
    ASSERT_TRUE(host.Start(Path("SList.qlm"), testsupport::LockKind::kFlock));
    unsigned longest = 0;
    headless::OnPause([&](unsigned ms) { longest = std::max(longest, ms); });
    const reports::SortedListResult r = ue::reports::WriteSortedList();
    headless::OnPause(nullptr);
    EXPECT_TRUE(r.inUse);
    EXPECT_EQ(r.writeError.code, 0);
    EXPECT_GE(headless::PausedMillis(), 119000u); // real time counts too
    EXPECT_LT(headless::PausedMillis(), 121000u);
    EXPECT_LE(longest, 50u);
    EXPECT_EQ(ReadText("SList.qlm"), std::string(66, 7));
    EXPECT_FALSE(Exists("SLIST.$$$"));
}

// A file size limit makes the writes of SList.qlm fail as a full disk would: the older list
// stays whole, no work file is left, and the program ends with the runtime error.
TEST_F(SortedList, WriteErrorKeepsTheOlderListAndEndsWithTheRuntimeError) {
    std::vector<User> users(40, User{.name = "Same"});
    OpenUsers(UserFile(users));
    WriteBytes("SList.qlm", std::vector<uint8_t>(66, 7));
    int code = -1;
    {
        testsupport::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Ok());
        code = FinishUp();
    }
    EXPECT_EQ(code, 101);
    EXPECT_EQ(ended_, "Runtime error 101 at writing C:\\QLM\\SList.qlm (101, disk full).");
    EXPECT_EQ(ReadText("SList.qlm"), std::string(66, 7));
    EXPECT_FALSE(Exists("SOWRK.$$$"));
    EXPECT_FALSE(Exists("SLIST.$$$"));
}

} // namespace

namespace {

// The host took USERLIST.QLM away since start-up: the sort's own read open answers as start-up
// does (the not-available lines, exit code 0), and no empty list replaces the host's.
TEST_F(SortedList, UserFileGoneSinceStartUpEndsWithTheNotAvailableLines) {
    OpenUsers(UserFile({{.name = "Zed", .id = 2}}));
    WriteBytes("SList.qlm", std::vector<uint8_t>(33, 7));
    ue::session::CloseUserFile();
    std::filesystem::remove(Path("USERLIST.QLM"));
    EXPECT_EQ(FinishUp(), 0);
    EXPECT_EQ(ended_, "2\nQuillmere | 'USERLIST.QLM'  not available.");
    EXPECT_EQ(ReadText("SList.qlm"), std::string(33, 7));
    EXPECT_FALSE(Exists("SLIST.$$$"));
    EXPECT_FALSE(Exists("SOWRK.$$$"));
}

} // namespace
