// The bulletins and the duplicate report as main menu items, on the hand-made fixture.
#include "usereditor/reports/reports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "tests/reports/report_fixture.h"
#include "tests/reports/user_bytes.h"
#include "tests/usereditor/reports/scratch.h"
#include "usereditor/session/user_file.h"

namespace {

using reports_test::UserFile;

class TopTenFiles : public reports_test::ScratchDir {};

// The menu items on the hand-made fixture: each bulletin as written out from the rules, an old
// longer bulletin replaced, a trailing partial record no user, nothing shown.
TEST_F(TopTenFiles, MenuItemsWriteAndReplaceTheirFiles) {
    std::vector<uint8_t> file = UserFile(reports_test::FixtureUsers());
    file.resize(file.size() + 200, 'x');
    OpenUsers(file);
    WriteBytes("POSTERS.TXT", std::vector<uint8_t>(5000, 'o'));
    const std::string before = reports_test::TodayText();
    ue::reports::TopPosters();
    ue::reports::TopUploaders();
    ue::reports::TopDownloaders();
    const std::string after = reports_test::TodayText();
    const std::pair<const char*, const std::string*> files[] = {
        {"POSTERS.TXT", &reports_test::kFixturePosters},
        {"UPLOADS.TXT", &reports_test::kFixtureUploads},
        {"DNLOADS.TXT", &reports_test::kFixtureDownloads},
    };
    for (const auto& [name, expected] : files) {
        const std::string text = ReadText(name);
        EXPECT_TRUE(reports_test::SameDated(text, *expected, before, after)) << name << "\n"
                                                                             << text;
    }
    EXPECT_EQ(headless::RowText(1), std::string(80, ' ')) << "nothing is shown";
}

class DuplicateFile : public reports_test::ScratchDir {};

// The menu item on the hand-made fixture: DUPES.TXT as written out from the rules, the old
// report replaced, and the last user's number left at the top-left corner.
TEST_F(DuplicateFile, WritesDupesAndLeavesTheProgressNumber) {
    OpenUsers(UserFile(reports_test::FixtureUsers()));
    WriteBytes("DUPES.TXT", std::vector<uint8_t>(20000, 'o'));
    const std::string before = reports_test::TodayText();
    EXPECT_TRUE(ue::reports::WriteDuplicateReport().ok());
    const std::string after = reports_test::TodayText();
    const std::string text = ReadText("DUPES.TXT");
    EXPECT_TRUE(reports_test::SameDated(text, reports_test::kFixtureDupes, before, after)) << text;
    for (const char* password : reports_test::kFixturePasswords)
        EXPECT_EQ(text.find(password), std::string::npos) << password;
    EXPECT_EQ(headless::RowText(1, 1, 3), "14 ") << headless::Dump();
}

// A user file that cannot be read leaves the old report as it was.
TEST_F(DuplicateFile, UnreadableUserFileKeepsTheOldReport) {
    OpenUsers(UserFile(reports_test::FixtureUsers()));
    ue::session::CloseUserFile();
    std::filesystem::remove(Path("USERLIST.QLM"));
    std::filesystem::create_directory(Path("USERLIST.QLM"));
    WriteBytes("DUPES.TXT", std::vector<uint8_t>(3, 'o'));
    EXPECT_EQ(ue::reports::WriteDuplicateReport().readError.code, 5);
    EXPECT_EQ(ReadText("DUPES.TXT"), "ooo");
}

} // namespace
