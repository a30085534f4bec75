// The reports as the main menu runs them, one after the other in one run.
#include <gtest/gtest.h>

#include "screen/format.h"
#include "screen/records.h"
#include "tests/usereditor/reports/scratch.h"
#include "tests/usereditor/reports/user_bytes.h"
#include "usereditor/reports/duplicates.h"
#include "usereditor/reports/top_ten.h"
#include "usereditor/shell/main_menu.h"

namespace {

using reports_test::User;

class MenuItems : public reports_test::ScratchDir {};

void Down(int times) {
    for (int k = 0; k < times; ++k) headless::ExtendedKey(headless::kDown);
}

TEST_F(MenuItems, BulletinsReportAndSortedListInOneRun) {
    const std::vector<uint8_t> users = reports_test::UserFile({
        {.name = "Ann",
         .phone = "(555)111-2222",
         .password = "Zq1",
         .id = 11,
         .uploads = 3,
         .downloads = 40,
         .messages = 7},
        {.name = "bob",
         .phone = "(555)111-2222",
         .password = "Zq2",
         .id = 12,
         .uploads = 9,
         .downloads = 2,
         .messages = 7},
        {.name = "SysOp",
         .phone = "(555)000-0000",
         .password = "Zq2",
         .id = 1,
         .uploads = 99,
         .downloads = 99,
         .messages = 99},
    });
    WriteBytes("USERLIST.QLM", users);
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
    int code = -1;
    try {
        ue::shell::RunUserEditor();
    } catch (const reports_test::ProgramEnded& end) {
        code = end.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(headless::KeysLeft(), 0u);

    const std::string date = scr::DateText(scr::CurrentDateNumber());
    EXPECT_EQ(ReadText("POSTERS.TXT"), ue::reports::TopTenText(ue::reports::Posters, users, date));
    EXPECT_EQ(ReadText("UPLOADS.TXT"),
              ue::reports::TopTenText(ue::reports::Uploaders, users, date));
    EXPECT_EQ(ReadText("DNLOADS.TXT"),
              ue::reports::TopTenText(ue::reports::Downloaders, users, date));
    EXPECT_NE(ReadText("UPLOADS.TXT").find("[ 1]  bob"), std::string::npos);
    EXPECT_EQ(ReadText("DUPES.TXT"), "\r\n\r\n" + ue::reports::DuplicateHeading(date) + "\r\n\r\n" +
                                         "[1] Ann = (555)111-2222 || [2] bob = (555)111-2222\r\n"
                                         "[2] bob = ******** || [3] SysOp = ********\r\n\r\n");
    const std::string list = ReadText("SList.qlm");
    ASSERT_EQ(list.size(), 3u * 33);
    const auto* bytes = reinterpret_cast<const uint8_t*>(list.data());
    EXPECT_EQ(rec::GetLenString(bytes, 30), "ANN");
    EXPECT_EQ(rec::GetLenString(bytes + 33, 30), "BOB");
    EXPECT_EQ(rec::GetLenString(bytes + 66, 30), "SYSOP");
    EXPECT_EQ(rec::GetInt16(bytes + 66 + 31), 1);
}

} // namespace
