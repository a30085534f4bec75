// The report files made on their own, with no editor open: the hand-made fixture's bulletins,
// DUPES.TXT and SList.qlm, and a missing user file that leaves the host's files alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "reports/duplicates.h"
#include "reports/sorted_list.h"
#include "reports/top_ten.h"
#include "tests/reports/report_fixture.h"
#include "tests/reports/user_bytes.h"
#include "tests/support/scratch_host.h"

namespace {

// Each test gets a scratch host of its own, so files left by one test cannot satisfy another.
class ReportFiles : public ::testing::Test {
protected:
    // A fatal failure inside Make returns only from Make; the macro passes it on, and the test
    // body is then skipped. TearDown still runs, so Remove can meet a host that was not fully
    // made.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-reports"})); }
    void TearDown() override { host_.Remove(); }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        testsupport::WriteBytes(host_.Home() / name, bytes);
    }
    // Found as DOS finds them, without regard to case.
    std::string Read(const std::string& name) const {
        return testsupport::ReadFile(dos::NativePath(name));
    }

    testsupport::ScratchHost host_;
};

TEST_F(ReportFiles, FixtureGivesTheHandWrittenFiles) {
    Write("USERLIST.QLM", reports_test::UserFile(reports_test::FixtureUsers()));
    // The date is taken before the first report and again after the last, so that a text dated on
    // either side of midnight is accepted.
    const std::string before = reports_test::TodayText();
    for (const reports::TopTenKind* kind :
         {&reports::Posters, &reports::Uploaders, &reports::Downloaders})
        EXPECT_TRUE(reports::WriteTopTen(*kind).ok()) << kind->fileName;
    std::vector<int64_t> progress;
    // The callback is expected once for each of the 14 fixture users, with the running count
    // starting at 1.
    EXPECT_TRUE(reports::MakeDuplicateReport([&](int64_t n) { progress.push_back(n); }).ok());
    bool waited = false;
    // The callback only records that it was called; with nobody else using the files it must not
    // be.
    const reports::SortedListResult list = reports::MakeSortedList([&] { waited = true; });
    const std::string after = reports_test::TodayText();

    for (const auto& [name, expected] : reports_test::kFixtureReports) {
        const std::string text = Read(name);
        EXPECT_TRUE(reports_test::SameDated(text, *expected, before, after)) << name << "\n"
                                                                             << text;
    }
    EXPECT_EQ(progress, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(list.sort, 0);
    EXPECT_FALSE(list.readError);
    EXPECT_FALSE(list.writeError);
    EXPECT_FALSE(list.inUse);
    EXPECT_FALSE(waited);
    // Compares names and IDs in stored order, so a wrong sort fails as well as a wrong item.
    EXPECT_EQ(reports_test::SortedListItems(Read("SList.qlm")), reports_test::kFixtureSortedList);
}

// No user file: every report answers the read's failure and the older files stay.
TEST_F(ReportFiles, MissingUserFileWritesNothing) {
    // Parentheses matter: this is seven bytes of 'o', while braces would make a vector of the two
    // values 7 and 'o'.
    const std::vector<uint8_t> old(7, 'o');
    for (const char* name : {"POSTERS.TXT", "DUPES.TXT", "SList.qlm"}) Write(name, old);
    // Code 2 is the DOS error for a file that was not found.
    EXPECT_EQ(reports::WriteTopTen(reports::Posters).readError.code, 2);
    EXPECT_EQ(reports::MakeDuplicateReport().readError.code, 2);
    const reports::SortedListResult list = reports::MakeSortedList();
    EXPECT_EQ(list.readError.code, 2);
    // The failure must be reported as a read error alone, since the run has to stop before it
    // writes.
    EXPECT_FALSE(list.writeError);
    for (const char* name : {"POSTERS.TXT", "DUPES.TXT", "SList.qlm"})
        EXPECT_EQ(Read(name), "ooooooo") << name;
    EXPECT_FALSE(dos::Exists("UPLOADS.TXT"));
    // A failed run must not leave files under these names behind either.
    EXPECT_FALSE(dos::Exists("SLIST.$$$"));
    EXPECT_FALSE(dos::Exists("SOWRK.$$$"));
}

} // namespace
