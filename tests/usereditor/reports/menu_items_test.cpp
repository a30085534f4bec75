// The reports as the main menu runs them, one after the other in one run.
#include <gtest/gtest.h>

#include <string>

#include "records/codec.h"
#include "tests/reports/report_fixture.h"
#include "tests/reports/user_bytes.h"
#include "tests/usereditor/reports/scratch.h"
#include "texts/format.h"
#include "usereditor/shell/main_menu.h"

namespace {

class MenuItems : public reports_test::ScratchDir {};

void Down(int times) {
    for (int k = 0; k < times; ++k) headless::ExtendedKey(headless::kDown);
}

// All keys are queued before the menu starts. The cursor begins on item 1 and stays on the item
// just run, so the steps are relative: 4 down reaches 5, then 6 and 7, two steps pass over 8 to 9,
// and one more reaches 10.
TEST_F(MenuItems, BulletinsReportAndSortedListInOneRun) {
    WriteBytes("USERLIST.QLM", reports_test::UserFile(reports_test::FixtureUsers()));
    Down(4);
    headless::Keys("\r"); // 5: posters
    Down(1);
    headless::Keys("\r"); // 6: uploaders
    Down(1);
    headless::Keys("\r"); // 7: downloaders
    Down(2);
    headless::Keys("\r"); // 9: duplicates
    Down(1);
    headless::Keys("\r"); // 10: sorted list and exit
    // The day is taken before and after the run, so a report dated across midnight still matches
    // one of the two.
    const std::string before = reports_test::TodayText();
    // The last item ends the program, which arrives here as an exception; a plain return would
    // leave -1 and fail.
    int code = -1;
    try {
        ue::shell::RunUserEditor();
    } catch (const reports_test::ProgramEnded& end) {
        code = end.code;
    }
    const std::string after = reports_test::TodayText();
    EXPECT_EQ(code, 0);
    // A key left over would mean that some item never ran.
    EXPECT_EQ(headless::KeysLeft(), 0u);

    for (const auto& [name, expected] : reports_test::kFixtureReports) {
        const std::string text = ReadText(name);
        EXPECT_TRUE(reports_test::SameDated(text, *expected, before, after)) << name << "\n"
                                                                             << text;
    }
    const std::string list = ReadText("SList.qlm");
    EXPECT_EQ(list.size(), reports_test::kFixtureSortedList.size() * 33);
    EXPECT_EQ(reports_test::SortedListItems(list), reports_test::kFixtureSortedList);
}

} // namespace
