// A user file of more users than a 16-bit number counts: the walks over the file (global change,
// delete and look-up by name) reach every record; the screens that number users (the list, the
// look-up by number) reach the first 32,767 and say how many lie past them.
#include <gtest/gtest.h>

#include <string>

#include "tests/usereditor/session/user_fixture.h"
#include "usereditor/users/maintenance.h"
#include "usereditor/users/user_editor.h"
#include "usereditor/users/user_list.h"
#include "usereditor/users/user_list_testing.h"

namespace ue_test {
namespace {

constexpr int kUsers = 32770; // three past 32,767

class ManyUsers : public UserFileTest {
protected:
    void SetUp() override {
        UserFileTest::SetUp();
        ue::users::ListLayout() = 1;
        WriteUsers(kUsers); // "User 001" ... "User 32770"
    }
};

TEST_F(ManyUsers, GlobalChangeRewritesEveryRecord) {
    Keys("\r");   // Level
    Keys("42\r"); // for every user
    for (int i = 1; i < 8; ++i) Ext(headless::kDown);
    Keys("\r"); // Exit\Return
    ue::users::GlobalChange();
    for (int n : {1, 32767, 32768, kUsers}) EXPECT_EQ(OnDisk(n).Level, 42) << "user " << n;
}

TEST_F(ManyUsers, DeleteAndLookUpByNameReachThePastUsers) {
    Keys("User 32769\r");
    ue::users::DeleteUser();
    EXPECT_EQ(OnDisk(32769).Deleted, 1);
    EXPECT_EQ(OnDisk(32768).Deleted, 0);

    headless::Reset();
    Keys("user 32770\r"); // the look-up by name ignores case
    Keys("I7\r");
    Ext(headless::kF10);
    ue::users::EditFromMenu();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(OnDisk(kUsers).Level, 7);
}

TEST_F(ManyUsers, LookUpByNumberSaysWhoItCannotReach) {
    Keys("32767\r");
    Keys("I9\r");
    Ext(headless::kF10);
    ue::users::EditFromMenu();
    EXPECT_EQ(OnDisk(32767).Level, 9);

    headless::Reset();
    RunUntilKeysRunOut([] { ue::users::EditFromMenu(); }); // the prompt, waiting
    EXPECT_EQ(headless::RowText(13, 12, 50), "3 users past number 32767 are found by name only  ");
}

TEST_F(ManyUsers, ListReachesTheLastNumberAndSaysHowManyItCannotShow) {
    Ext(headless::kEnd);
    Ext(headless::kDown); // already on the last user it can show: the bar stays
    RunUntilKeysRunOut([] { ue::users::UserList(); });
    EXPECT_EQ(headless::RowText(4, 7, 10), "User 32748");
    EXPECT_EQ(headless::RowText(23, 7, 10), "User 32767");
    EXPECT_EQ(headless::RowText(25, 1, 80), "\xC8" + std::string(18, '\xCD') +
                                                " 3 users past number 32767 are not listed " +
                                                std::string(18, '\xCD') + "\xBC");
}

} // namespace
} // namespace ue_test
