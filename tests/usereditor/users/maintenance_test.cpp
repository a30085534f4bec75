/*
 * Checks deleting one user and changing one field in every user, down to an empty file and one
 * that ends in a partial record. The fixture's users_ serves as the model: a test stores it,
 * scripts the keys, runs the operation, makes the expected change in users_ and compares it with
 * the file byte for byte, so a stray write elsewhere fails too. Error boxes are noticed by their
 * tone, the not-found message by the time paused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/usereditor/session/user_fixture.h"
#include "usereditor/users/maintenance.h"

namespace ue_test {
namespace {

using namespace ue::session;

class MaintenanceTest : public UserFileTest {
protected:
    void SetUp() override {
        // The base creates the scratch home that WriteUsers writes into, so it has to run first.
        UserFileTest::SetUp();
        WriteUsers({"Alice Smith", "Bob", "Carol Jones", "Dan", "Erin Ross", "Fay", "Gus Grey"});
    }
};

TEST_F(MaintenanceTest, DeleteByExactNameOrNumber) {
    struct Case {
        const char* answer;
        int deleted; // 0: not found
    };
    // A number loses its sign, so -2 deletes record 2, while 0 and 8 lie outside the seven users.
    // Names must match in case and in trailing blanks. The answer Bob finds nobody, although
    // record 2 bears that name.
    const Case cases[] = {
        {"5\r", 5},           {"-2\r", 2},  {"8\r", 0},   {"0\r", 0}, {"Carol Jones\r", 3},
        {"carol jones\r", 0}, {"Bob\r", 0}, {"abc\r", 0}, {"\r", 0},  {"Gus Grey \r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Store();
        headless::Reset();
        Keys(c.answer);
        ue::users::DeleteUser();
        if (c.deleted) users_[c.deleted - 1].Deleted = 1;
        ExpectFileIsUsers();
        EXPECT_EQ(headless::PausedMillis() >= 2000, c.deleted == 0);
        // The next Store writes users_ out again, so the mark is taken back to keep the cases
        // independent.
        if (c.deleted) users_[c.deleted - 1].Deleted = 0;
    }
}

TEST_F(MaintenanceTest, DeletingTwiceKeepsTheMark) {
    for (uint8_t mark : {1, 2}) { // 2 is not deleted: it becomes 1 as well
        users_[3].Deleted = mark;
        Store();
        headless::Reset();
        Keys("4\r");
        ue::users::DeleteUser();
        users_[3].Deleted = 1;
        ExpectFileIsUsers();
    }
}

TEST_F(MaintenanceTest, NotFoundMessage) {
    Keys("99\r");
    // This call stands outside RunUntilKeysRunOut, so asking for any key after the answer throws
    // and fails the test.
    headless::OnKeysExhausted([] { throw KeysExhausted{}; });
    scr::WriteAt(11, 12, 0x07, "under");
    ue::users::DeleteUser();
    EXPECT_EQ(headless::RowText(11, 12, 5), "under");
}

struct GlobalCase {
    int item;           // 1-7
    const char* answer; // typed at the prompt ("" for Trivia)
    bool errorBox;
    std::function<void(UserRecord&)> change; // applied to every record; empty: none
};

TEST_F(MaintenanceTest, GlobalChangesEveryRecordOrNone) {
    // Record 3 starts deleted and record 2 starts with ballot 3 cleared. A global change that
    // skipped deleted users, or that toggled the ballot instead of clearing it, would leave a
    // difference.
    users_[2].Deleted = 1;
    users_[1].Ballots[2] = 0;
    // A level of 0, a negative one or a blank changes nothing without a box, and "x" is asked
    // again. A date is stored as year, month, day and weekday with Sunday as 0: 1/1/05 was a
    // Saturday, giving 200501016. Items 5 and 6 both take 1 to 15 but reach different halves of
    // Ballots: answer 3 clears index 2 in the first and 3 + 14 = 17 in the second.
    const GlobalCase cases[] = {
        {1, "100\r", false, [](UserRecord& u) { u.Level = 100; }},
        {1, "257\r", true, {}},
        {1, "0\r", false, {}},
        {1, "-3\r", false, {}},
        {1, "\r", false, {}},
        {1, "x\r55\r", false, [](UserRecord& u) { u.Level = 55; }},
        {2, "-5\r", false, [](UserRecord& u) { u.MaxTime = -5; }},
        {2, "1000\r", false, [](UserRecord& u) { u.MaxTime = 1000; }},
        {2, "1001\r", true, {}},
        {3, "1/1/05\r", false, [](UserRecord& u) { u.LastLogDate = 200501016; }},
        {3, "13/01/88\r", true, {}},
        {3, "02/30/88\r", true, {}},
        {3, "\r", false, {}},
        {4, "50\r", false, [](UserRecord& u) { u.FileLevel = 50; }},
        {4, "101\r", true, {}},
        {5, "3\r", false, [](UserRecord& u) { u.Ballots[2] = 0; }},
        {5, "16\r", true, {}},
        {6, "3\r", false, [](UserRecord& u) { u.Ballots[17] = 0; }},
        {6, "16\r", true, {}},
        {7, "", false, [](UserRecord& u) { u.MiscInts[0] = 0; }},
    };
    const std::vector<UserRecord> original = users_;
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " answer " << c.answer);
        users_ = original;
        Store();
        headless::Reset();
        // Item 3, for example, takes two Downs to reach and five more to go on to item 8.
        for (int i = 1; i < c.item; ++i) Ext(headless::kDown);
        Keys("\r");
        Keys(c.answer);
        // The menu comes back on the same item; go down to Exit\Return.
        for (int i = c.item; i < 8; ++i) Ext(headless::kDown);
        Keys("\r");
        ue::users::GlobalChange();
        if (c.change)
            for (UserRecord& u : users_) c.change(u);
        ExpectFileIsUsers();
        EXPECT_EQ(Beeped(), c.errorBox);
    }
}

TEST_F(MaintenanceTest, GlobalMenuShowsItsItemsAndIgnoresF10) {
    Store();
    Ext(headless::kDown);
    Ext(headless::kF10);
    RunUntilKeysRunOut([] { ue::users::GlobalChange(); });
    EXPECT_EQ(headless::CharAt(2, 50), 0xC9);
    EXPECT_EQ(headless::CharAt(11, 64), 0xBC);
    EXPECT_EQ(headless::RowText(3, 52, 5), "Level");
    EXPECT_EQ(headless::RowText(10, 52, 11), "Exit\\Return");
    EXPECT_EQ(headless::AttrAt(4, 51), Colours().highlight); // still on item 2
    EXPECT_EQ(headless::AttrAt(3, 52), Colours().menuText);

    headless::Reset();
    Ext(headless::kDown);
    Ext(headless::kF10);
    // The same keys go on into a real change, showing that the ignored F10 left the bar on item 2
    // and the menu working.
    Keys("\r7\r"); // Enter on item 2, Max Time
    for (int i = 2; i < 8; ++i) Ext(headless::kDown);
    Keys("\r");
    ue::users::GlobalChange();
    for (UserRecord& u : users_) u.MaxTime = 7;
    ExpectFileIsUsers();
}

TEST_F(MaintenanceTest, GlobalPromptBox) {
    Store();
    Keys("\r");
    RunUntilKeysRunOut([] { ue::users::GlobalChange(); });
    EXPECT_EQ(headless::RowText(21, 10, 24), "Enter New System Level: ");
    EXPECT_EQ(headless::AttrAt(21, 10), EditorAttr(15, 4));
    EXPECT_EQ(headless::RowText(22, 10, 29), "ENTER to keep current values!");
    EXPECT_EQ(headless::CharAt(19, 1), 0xC9);
}

} // namespace
} // namespace ue_test

#include "usereditor/users/user_editor.h"

namespace ue_test {
namespace {

TEST_F(UserFileTest, EmptyFileFindsNobodyAndGlobalChangesNothing) {
    WriteFile({});
    ASSERT_EQ(OpenUserFile(UserFileRead), OpenResult::kOpen);
    for (const char* answer : {"1\r", "Alice Smith\r", "+a\r"}) {
        SCOPED_TRACE(answer);
        headless::Reset();
        Keys(answer);
        ue::users::EditFromMenu();
        EXPECT_GE(headless::PausedMillis(), 2000u); // the not-found message
        headless::Reset();
        Keys(answer);
        ue::users::DeleteUser();
        EXPECT_GE(headless::PausedMillis(), 2000u);
    }
    // Level 50 is accepted with no record to receive it, and the file must stay empty.
    headless::Reset();
    Keys("\r50\r");
    for (int i = 1; i < 8; ++i) Ext(headless::kDown);
    Keys("\r");
    ue::users::GlobalChange();
    ue::users::EditFromList(1); // nothing to edit: returns at once
    EXPECT_TRUE(FileBytes().empty());
}

// Every other byte stays, in one block of records and across several (the last one short).
TEST_F(UserFileTest, GlobalChangeKeepsATrailingPartialRecord) {
    for (int count : {3, 600}) {
        SCOPED_TRACE(count);
        headless::Reset();
        WriteUsers(count);
        const std::vector<uint8_t> tail(100, 0x5A);
        // WriteUsers has already stored the records alone; this writes them again with the 100
        // bytes behind them.
        Store(tail);
        Keys("\r77\r");
        for (int i = 1; i < 8; ++i) Ext(headless::kDown);
        Keys("\r");
        ue::users::GlobalChange();
        for (UserRecord& u : users_) u.Level = 77;
        // ExpectFileIsUsers would reject the tail, as it wants whole records only, so the complete
        // bytes are compared.
        EXPECT_EQ(FileBytes(), UsersBytes(tail));
    }
}

} // namespace
} // namespace ue_test
