// A real second process rewrites the user file under the lock while the editor saves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/usereditor/session/user_fixture.h"

namespace ue_test {
namespace {

using namespace ue::session;

std::string Helper(const char* name) { return std::string(QLM_TOOLS_DIR) + "/" + name; }

TEST_F(UserFileTest, SavesBesideTheHostLoseNothingAndTearNothing) {
    std::string churn = Helper("qlm_userfile_churn");
    if (churn.empty() || !std::filesystem::exists(churn)) GTEST_SKIP() << "no qlm_userfile_churn";
    WriteUsers(12);
    std::string command = churn + " " + (dir_ / "USERLIST.QLM").string() + " 1";
    std::FILE* host = popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, host), nullptr);
    ASSERT_STREQ(line, "running\n");

    // The operator's side: each record is read, the others are saved meanwhile, and only then
    // is it saved with a new level and the deleted mark toggled; this goes on after the host
    // has stopped, so a save from a stale copy would show.
    std::vector<int16_t> level(12, 10);
    std::vector<uint8_t> deleted(12, 0);
    std::vector<UserRecord> copy(12);
    for (int n = 1; n <= 12; ++n) ASSERT_TRUE(ReadUserRecord(n, copy[n - 1]));
    int landed = 0, refused = 0;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
    for (int i = 0; std::chrono::steady_clock::now() < stop; ++i) {
        int n = 1 + i % 12;
        UserRecord before = copy[n - 1];
        ASSERT_TRUE(ReadUserRecord(n, copy[n - 1]));
        UserRecord after = before;
        after.Level = int16_t(i % 30000);
        after.Deleted = after.Deleted == 1 ? 0 : 1;
        if (SaveUser(n, before, after)) {
            level[n - 1] = after.Level;
            deleted[n - 1] = after.Deleted;
            ++landed;
        } else {
            ++refused;
        }
        ASSERT_TRUE(UserFileIsOpen());
    }
    int passes = -1;
    ASSERT_NE(std::fgets(line, sizeof line, host), nullptr);
    ASSERT_EQ(std::sscanf(line, "passes %d", &passes), 1);
    ASSERT_EQ(pclose(host), 0);
    EXPECT_GT(passes, 10);
    EXPECT_GT(landed, 10);
    RecordProperty("landed", landed);
    RecordProperty("refused", refused);

    for (int n = 1; n <= 12; ++n) {
        UserRecord& u = users_[n - 1];
        u.TimeLeft = int16_t(passes);
        u.MiscInts[9] = int16_t(passes);
        u.Level = level[n - 1];
        u.Deleted = deleted[n - 1];
    }
    ExpectFileIsUsers();
}

} // namespace
} // namespace ue_test
