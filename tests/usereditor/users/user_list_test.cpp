/*
 * Drives the user list on a headless screen: each test writes a user file, queues keys, lets the
 * list consume them, then reads text and colour attributes back from the screen or compares the
 * file. Keys have to be queued before the list starts, because nothing feeds it while it runs.
 * Most tests use Run, which ends when the queue is empty and leaves the list on the screen. Tests
 * that queue F10 to leave may call UserList directly. The list starts each visit with its bar on
 * row 4, while the chosen column layout carries over between visits.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/usereditor/session/user_fixture.h"
#include "tests/support/headless_session.h"
#include "usereditor/users/user_list.h"
#include "usereditor/users/user_list_testing.h"

namespace ue_test {
namespace {

using namespace ue::session;

class UserListTest : public UserFileTest {
protected:
    void SetUp() override {
        UserFileTest::SetUp();
        // The layout outlives a visit to the list, so without this a test would start in whatever
        // layout the previous one left.
        ue::users::ListLayout() = 1;
    }
    // The row (4-23) under the bar, 0 when none.
    static int BarRow() {
        // Rows 4 to 23 make a page of 20 users, so user n of the first page is on row 3 + n. The
        // attribute at column 2 is enough to find the bar.
        for (int row = 4; row <= 23; ++row)
            if (headless::AttrAt(row, 2) == Colours().highlight) return row;
        return 0;
    }
    // Eight characters from column 7 are exactly one name such as "User 001".
    static std::string NameOnRow(int row) { return headless::RowText(row, 7, 8); }
    static void Run() {
        RunUntilKeysRunOut([] { ue::users::UserList(); });
    }
};

struct ListCase {
    int users;
    // The offset keeps the two kinds apart, since a scan code and a character can have the same
    // value below 256: 'J' is stored as 1074.
    std::vector<int> keys; // scan codes, or 1000 + a character
    const char* firstShown;
    int barRow;
};

void Press(const std::vector<int>& keys) {
    for (int k : keys) {
        if (k >= 1000)
            headless::Keys(std::string(1, char(k - 1000)));
        else
            headless::ExtendedKey(uint8_t(k));
    }
}

std::vector<int> Times(int n, int key) { return std::vector<int>(size_t(n), key); }
std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<int> Text(const std::string& s) {
    std::vector<int> v;
    for (char c : s) v.push_back(1000 + c);
    return v;
}

TEST_F(UserListTest, KeysMoveTheBarAndThePage) {
    using headless::kDown, headless::kUp, headless::kPgDn, headless::kPgUp, headless::kEnd,
        headless::kHome;
    // With 25 users, 19 Downs take the bar from row 4 to row 23 and the 20th scrolls, so User 002
    // comes first. The last full page starts at 25 - 20 + 1 = 6, which is why PgDn shows User 006
    // and not User 021, and why 30 Downs stop there too. With 100 users, PgDn goes 21, 41, 61, 81
    // and then stays. J50 puts User 041 at the top with the bar on it, so a following Up scrolls
    // to User 040.
    const ListCase cases[] = {
        {5, {}, "User 001", 4},
        {5, Times(6, kDown), "User 001", 8},
        {5, {kPgDn, kEnd}, "User 001", 4},
        {5, Then({kDown}, Text("J")), "User 001", 5},
        {5, {kUp}, "User 001", 4},
        {25, Times(19, kDown), "User 001", 23},
        {25, Times(20, kDown), "User 002", 23},
        {25, Times(30, kDown), "User 006", 23},
        {25, {kPgDn}, "User 006", 4},
        {25, {kPgDn, kPgUp}, "User 001", 4},
        {25, {kEnd, kHome}, "User 001", 4},
        {25, Then(Times(20, kDown), {kUp}), "User 002", 22},
        {25, Then(Times(20, kDown), Times(20, kUp)), "User 001", 4},
        {100, {kPgDn}, "User 021", 4},
        {100, Times(5, kPgDn), "User 081", 4},
        {100, {kEnd}, "User 081", 4},
        {100, Then({kEnd}, Times(3, kPgUp)), "User 021", 4},
        {100, Text("J50\r"), "User 041", 4},
        {100, Text("J5\r95\rabc\r90\r"), "User 081", 4},
        {100, Then(Text("J10\r"), {kUp}), "User 001", 4},
        {100, Then(Text("J50\r"), {kUp}), "User 040", 4},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.users << " users, " << c.keys.size() << " keys");
        WriteUsers(c.users);
        headless::Reset();
        // The keys are queued after the reset and before Run, so each case plays only its own.
        Press(c.keys);
        Run();
        EXPECT_EQ(NameOnRow(4), c.firstShown);
        EXPECT_EQ(BarRow(), c.barRow);
    }
}

TEST_F(UserListTest, JumpAsksAgainOnTheBoxAsDrawn) {
    WriteUsers(100);
    Keys("J" + std::string(60, '7') + "\r"); // not a number: asked again
    Run();
    // The 22 cells are the border, the 15-character prompt, five blanks and the border again. The
    // refused digits must be gone from the field and must not have run over the right border at
    // column 50.
    EXPECT_EQ(headless::RowText(11, 29, 22), "\xBAJump to USER #:     \xBA") << headless::Dump();
    // 0xC8 is the lower left corner of a double frame, so the box ends on row 12 and row 13 still
    // shows its user, 13 - 3 = 10.
    EXPECT_EQ(headless::CharAt(12, 29), 0xC8);
    EXPECT_EQ(NameOnRow(13), "User 010");
}

TEST_F(UserListTest, FewUsersLeaveTheRestBlank) {
    WriteUsers(5);
    Run();
    EXPECT_EQ(NameOnRow(8), "User 005");
    // The 78 columns from column 2 are the inside of the frame, so the borders at columns 1 and 80
    // stay out of the comparison.
    for (int row = 9; row <= 23; ++row)
        EXPECT_EQ(headless::RowText(row, 2, 78), std::string(78, ' '));
    EXPECT_EQ(headless::CharAt(3, 1), 0xCC);
    EXPECT_EQ(
        headless::RowText(24, 2, 77),
        " \x18\x19 Pg\x18 Pg\x19 | \x11\xC4\xD9 selects | F10 =Exits | RED =Deleted | GREEN =New"
        " | F1 =Help");
    // Column 43 is the R of RED, column 58 the G of GREEN and column 30 the F of F10. The first
    // two have the colours that deleted and new users get in the rows.
    EXPECT_EQ(headless::AttrAt(24, 43), 0x0C);
    EXPECT_EQ(headless::AttrAt(24, 58), 0x0A);
    EXPECT_EQ(headless::AttrAt(24, 30), 0x09);
}

TEST_F(UserListTest, RowColoursFollowTheMarks) {
    WriteUsers(6);
    users_[1].Deleted = 1;
    users_[2].Deleted = 2;
    users_[3].SetUps[1] = 1;
    users_[4].SetUps[1] = 2;
    users_[5].Deleted = 1;
    users_[5].SetUps[1] = 1;
    Store();
    Run();
    // Only the value 1 counts as a mark: a 2 in either field leaves the row at 0x0E. Deleted wins
    // over new, so user 6 with both marks is 0x0C. The check starts at row 5 because the bar
    // covers the colour of row 4.
    const uint8_t expect[] = {0x0C, 0x0E, 0x0A, 0x0E, 0x0C};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(headless::AttrAt(5 + i, 10), expect[i]) << "user " << i + 2;
    // The bar gives a row its own colour back.
    Ext(headless::kDown);
    Run();
    EXPECT_EQ(headless::AttrAt(4, 10), 0x0E);
    EXPECT_EQ(headless::AttrAt(5, 10), Colours().highlight);
}

TEST_F(UserListTest, LayoutsShowTheirColumnsAndKeepTheBar) {
    WriteUsers(5);
    // A zero date has to show as "Unk " in the row of user 3, which is row 6.
    users_[2].LastLogDate = 0;
    Store();
    Run();
    testsupport::ExpectRows({{2, 2, "[ID#]\xFE[Name]\xFE"},
                             {4, 3, "101"},
                             {4, 37, "34"},
                             {4, 45, "4"},
                             {4, 50, "Mon. June 15, 1987"},
                             {6, 50, "Unk "},
                             {4, 72, "10"}});

    Ext(headless::kDown);
    Ext(headless::kDown);
    // Right goes from layout 1 to layout 2, and the bar must stay two rows down, on row 6.
    Ext(headless::kRight);
    Run();
    testsupport::ExpectRows({{2, 43, "[PassWord]"},
                             {4, 42, "*** "}, // "PW1", never in the clear
                             {4, 55, "(503)555-0111"}});
    EXPECT_EQ(BarRow(), 6);

    Ext(headless::kDown);
    Ext(headless::kRight); // the layout is kept from the last visit
    Run();
    // These values are read from row 6, the row of user 3, although the bar is on row 5 in this
    // visit.
    testsupport::ExpectRows({{2, 36, "[Posts]"},
                             {6, 38, "9"}, // messages of user 3
                             {6, 47, "3"}, // uploads
                             {6, 55, "6"}, // downloads
                             {6, 64, "60"}, // max time
                             {6, 74, "5"}}); // file points
    EXPECT_EQ(BarRow(), 5);

    Ext(headless::kRight); // 3 wraps to 1
    Run();
    EXPECT_EQ(headless::RowText(2, 43, 7), "[#Logs]");
    Ext(headless::kLeft); // 1 wraps to 3
    Run();
    EXPECT_EQ(headless::RowText(2, 36, 7), "[Posts]");
}

TEST_F(UserListTest, DAndNToggleTheMarkOnDisk) {
    struct Case {
        int user;
        char key;
        uint8_t deleted, setUp2; // before
        uint8_t deletedAfter, setUp2After;
        uint8_t rowColour;
    };
    // The two keys treat a mark of 2 differently: D clears any nonzero mark, so 2 becomes 0, while
    // N turns everything but 1 into 1, so 2 becomes 1. The last case shows that D leaves the new
    // mark alone and that red still wins.
    const Case cases[] = {
        {3, 'D', 0, 0, 1, 0, 0x0C}, {3, 'D', 1, 0, 0, 0, 0x0E}, {3, 'D', 2, 0, 0, 0, 0x0E},
        {2, 'N', 0, 0, 0, 1, 0x0A}, {2, 'N', 0, 1, 0, 0, 0x0E}, {2, 'N', 0, 2, 0, 1, 0x0A},
        {1, 'D', 0, 1, 1, 1, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " on user " << c.user);
        WriteUsers(4);
        users_[c.user - 1].Deleted = c.deleted;
        users_[c.user - 1].SetUps[1] = c.setUp2;
        Store();
        headless::Reset();
        for (int i = 1; i < c.user; ++i) Ext(headless::kDown);
        Keys(std::string(1, c.key));
        Ext(headless::kDown); // take the bar off to see the row's colour
        Run();
        // The expected marks go into users_ only after the run, so the comparison covers the whole
        // file and would also catch a change to another user or field.
        users_[c.user - 1].Deleted = c.deletedAfter;
        users_[c.user - 1].SetUps[1] = c.setUp2After;
        ExpectFileIsUsers();
        EXPECT_EQ(headless::AttrAt(3 + c.user, 10), c.rowColour);
    }
}

TEST_F(UserListTest, EnterEditsTheUserUnderTheBarAndPutsTheListBack) {
    WriteUsers(5);
    Ext(headless::kDown);
    Keys("\rI55\r");
    Ext(headless::kF10);
    Run();
    // The list comes back with the old level in row 5, although the file already holds 55. The
    // next visit paints the new value.
    EXPECT_EQ(headless::RowText(5, 72, 2), "10"); // not redrawn yet
    users_[1].Level = 55;
    ExpectFileIsUsers();
    Ext(headless::kHome);
    Run();
    EXPECT_EQ(headless::RowText(5, 72, 2), "55");
}

TEST_F(UserListTest, F1ShowsTheListParagraphAndF10Leaves) {
    WriteUsers(2);
    Ext(headless::kF1);
    Run();
    // No key follows F1 in this run, so the help text is still on the screen when the keys run
    // out.
    EXPECT_EQ(headless::RowText(3, 1, 12), "[A]  List yo");
    headless::Reset();
    scr::WriteAt(10, 10, 0x0F, "before");
    Ext(headless::kF1);
    // One key closes the help, so that F10 reaches the list. The list must then put back the
    // screen it found, including this text.
    Keys("x");
    Ext(headless::kF10);
    ue::users::UserList();
    EXPECT_EQ(headless::RowText(10, 10, 6), "before");
}

TEST_F(UserListTest, EmptyFileShowsNothingAndChangesNothing) {
    WriteFile({});
    // The test stops here if the empty file does not open, since the list needs an open user file.
    ASSERT_EQ(OpenUserFile(UserFileRead), OpenResult::kOpen);
    // There is no user under the bar, so none of these keys may write a record, and F10 must still
    // end the list.
    Keys("DNJ\r");
    Ext(headless::kDown);
    Ext(headless::kEnd);
    Ext(headless::kF10);
    ue::users::UserList();
    EXPECT_TRUE(FileBytes().empty());
}

} // namespace
} // namespace ue_test
