// Report texts and SList.qlm through their work files: the file keeps its older contents until
// the new ones are whole, and a failure names the file.
#include "datafiles/report_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/sorted_list_file.h"
#include "platform/headless.h"
#include "tests/datafiles/host_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"

namespace {

class ReportText : public datafiletest::Host {};

TEST_F(ReportText, ReportIsReplacedOnlyOnceWhole) {
    Write("POSTERS.TXT", "last week");
    datafiles::TextFile f = datafiles::CreateTextFile("POSTERS.TXT");
    datafiles::AppendText(f, "\r\n\r\nListed are");
    EXPECT_EQ(Files(), (std::vector<std::string>{"POSTERS.$$$", "POSTERS.TXT"}));
    EXPECT_EQ(Read("POSTERS.TXT"), "last week");
    datafiles::AppendText(f, " the top\r\n");
    EXPECT_FALSE(datafiles::CloseTextFile(f));
    EXPECT_EQ(Files(), (std::vector<std::string>{"POSTERS.TXT"}));
    EXPECT_EQ(Read("POSTERS.TXT"), "\r\n\r\nListed are the top\r\n");
}

TEST_F(ReportText, ReportThatCannotBeWrittenKeepsTheOlderOneAndNamesIt) {
    Write("DUPES.TXT", "last week");
    dos::Failure failure;
    {
        testsupport::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Ok());
        failure = datafiles::WriteTextFile("DUPES.TXT", std::string(1000, 'd'));
    }
    EXPECT_EQ(dos::Describe(failure), "writing C:\\QLM\\DUPES.TXT (101, disk full)");
    EXPECT_EQ(Read("DUPES.TXT"), "last week");
    EXPECT_EQ(Files(), (std::vector<std::string>{"DUPES.TXT"}));
}

// Another process holds SList.qlm: one try says so, and the wait gets it once the lock is gone;
// the new list then replaces the old one whole.
TEST_F(ReportText, SortedListIsHeldThenReplacedWhole) {
    Write("SList.qlm", std::string(33, 'o'));
    testsupport::HeldLock host;
    ASSERT_TRUE(host.Start(Path("SList.qlm").string()));
    datafiles::SortedListFile list;
    EXPECT_EQ(datafiles::HoldSortedList(list).outcome, datafiles::SortedListHold::kInUse);
    headless::OnPause([&](unsigned) {
        if (headless::PausedMillis() >= 1000) host.Release();
    });
    const datafiles::SortedListHold hold = datafiles::WaitForSortedList(list);
    headless::OnPause(nullptr);
    ASSERT_TRUE(hold.held());
    EXPECT_GE(headless::PausedMillis(), 1000u);
    EXPECT_LT(headless::PausedMillis(), 2000u);
    EXPECT_EQ(testsupport::TryLock(Path("SList.qlm").string(), testsupport::LockKind::kFlock), 5);
    EXPECT_FALSE(datafiles::CreateSortedList(list));
    const std::string items(66, 'n');
    EXPECT_FALSE(
        datafiles::WriteListItems(list, reinterpret_cast<const uint8_t*>(items.data()), 2));
    EXPECT_EQ(Read("SList.qlm"), std::string(33, 'o'));
    EXPECT_FALSE(datafiles::CommitSortedList(list));
    EXPECT_EQ(Read("SList.qlm"), items);
    EXPECT_EQ(Files(), (std::vector<std::string>{"SList.qlm"}));
    EXPECT_EQ(testsupport::TryLock(Path("SList.qlm").string(), testsupport::LockKind::kFlock), 0);
}

// Held for the whole wait: nothing is held, and the list is untouched.
TEST_F(ReportText, SortedListHeldForTheWholeWaitIsInUse) {
    Write("SList.qlm", std::string(33, 'o'));
    testsupport::HeldLock host;
    ASSERT_TRUE(host.Start(Path("SList.qlm").string(), testsupport::LockKind::kPosix));
    datafiles::SortedListFile list;
    const datafiles::SortedListHold hold = datafiles::WaitForSortedList(list, 3.0);
    EXPECT_EQ(hold.outcome, datafiles::SortedListHold::kInUse);
    EXPECT_GE(headless::PausedMillis(), 2000u);
    EXPECT_EQ(Read("SList.qlm"), std::string(33, 'o'));
}

} // namespace
