// Reports that cannot be written in full: the older report stays whole, no work file is left,
// and the user editor says so in its error box instead of carrying on as if it were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/field_editor.h"
#include "tests/reports/user_bytes.h"
#include "tests/support/full_disk.h"
#include "tests/usereditor/reports/scratch.h"
#include "usereditor/reports/reports.h"

namespace {

using reports_test::User;
using reports_test::UserFile;

class ReportFailures : public reports_test::ScratchDir {
protected:
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReportFailures, FullDiskKeepsTheOlderReportAndSaysSo) {
    struct Case {
        const char* file;
        void (*item)();
    } cases[] = {{"POSTERS.TXT", ue::reports::TopPosters},
                 {"UPLOADS.TXT", ue::reports::TopUploaders},
                 {"DNLOADS.TXT", ue::reports::TopDownloaders},
                 {"DUPES.TXT", ue::reports::DuplicateReport}};
    std::vector<User> users;
    for (int k = 0; k < 20; ++k)
        users.push_back({.name = "Caller " + std::to_string(k),
                         .phone = "(555)555-1212",
                         .uploads = int16_t(k),
                         .downloads = int16_t(k),
                         .messages = int16_t(k)});
    OpenUsers(UserFile(users));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(c.file, std::vector<uint8_t>(100, 'o')); // last week's report
        std::vector<std::string> boxes;
        headless::OnPause([&](unsigned ms) {
            if (ms == 2000) boxes.push_back(scr::TrimBlanks(headless::RowText(11, 2, 78)));
        });
        {
            testsupport::FileSizeLimit limit(300); // each report needs more than 300 bytes
            ASSERT_TRUE(limit.Ok());
            c.item();
        }
        headless::OnPause(nullptr);
        EXPECT_EQ(ReadText(c.file), std::string(100, 'o'));
        EXPECT_EQ(boxes, (std::vector<std::string>{std::string(c.file) +
                                                   " could not be written (DOS error 101)"}));
        EXPECT_EQ(Files(), (std::vector<std::string>{c.file, "USERLIST.QLM"}));
        std::filesystem::remove(Path(c.file));
    }
}

// Without a failure nothing is shown, and the report replaces the older one whole.
TEST_F(ReportFailures, WrittenReportShowsNoBox) {
    OpenUsers(UserFile({{.name = "Ann", .messages = 3}}));
    WriteBytes("POSTERS.TXT", std::vector<uint8_t>(100, 'o'));
    int pauses = 0;
    headless::OnPause([&](unsigned) { ++pauses; });
    ue::reports::TopPosters();
    headless::OnPause(nullptr);
    EXPECT_EQ(pauses, 0);
    EXPECT_NE(ReadText("POSTERS.TXT").find("[ 1]  Ann"), std::string::npos);
    EXPECT_EQ(Files(), (std::vector<std::string>{"POSTERS.TXT", "USERLIST.QLM"}));
}

} // namespace
