/*
 * Drives the single-user editor with scripted keys and checks both what it saves and what it
 * draws. Saving tests enter through EditFromList with a record number or EditFromMenu with a
 * look-up answer, finish with F10 and compare the whole file with users_, so an edit that reaches
 * another field or record is caught. Drawing tests let the script run out, which leaves the screen
 * as it stood. As users_ is both the source of the file and the expected result, the loops that
 * change a record put it back before the next case.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "screen/field_editor.h"
#include "tests/support/held_lock.h"
#include "tests/usereditor/session/user_fixture.h"
#include "tests/support/headless_session.h"
#include "usereditor/users/user_editor.h"

namespace ue_test {
namespace {

using namespace ue::session;

// Keys typed on user 2 (F10 follows them) and the change they must make to its record.
struct EditCase {
    // The first character selects the field and the rest answers its prompt, with "\r" only where
    // the field needs Enter.
    const char* keys;
    // Changes the model record in place to what the file should hold. It is a plain function
    // pointer, so the lambdas in the tables cannot capture anything.
    void (*expect)(UserRecord&);
};

class UserEditorTest : public UserFileTest {
protected:
    void SetUp() override {
        UserFileTest::SetUp();
        // Ignoring case, records 1, 2, 3 and 5 contain "mit", which gives the fragment look-up
        // several matches to step through.
        WriteUsers({"Alice Smith", "BOB MITCHELL", "Carol Smithers", "dave", "Erin Mitford",
                    "Frank", "Gina", "Hal", "Ivy", "Jon"});
    }
    // Each case from a fresh file: only user 2 may change, and only as the case says.
    template <size_t N> void ExpectEdits(const EditCase (&cases)[N]) {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.keys);
            Store();
            headless::Reset();
            Keys(c.keys);
            Ext(headless::kF10);
            ue::users::EditFromList(2);
            c.expect(users_[1]);
            ExpectFileIsUsers();
            // MakeUser builds the same bytes for the same number and name, so this restores record
            // 2 exactly as WriteUsers made it.
            users_[1] = MakeUser(2, "BOB MITCHELL");
        }
    }
};

// F10 while the host holds the user file for the whole wait: the box says so and the editor
// stays with the edits, so the next F10 saves them once the host has let go.
TEST_F(UserEditorTest, EditsStayWhileTheFileIsHeldAndTheNextF10SavesThem) {
    testsupport::HeldLock host;
    ASSERT_TRUE(host.Start((dir_ / "USERLIST.QLM").string(), testsupport::LockKind::kFlock));
    std::vector<std::string> boxes;
    // The hook runs inside the editor's own pause, the one moment the test can act while
    // EditFromList has control. A pause of 2000 ms marks the message box, which is read from row
    // 11 before the lock is released; pauses of other lengths are passed over. The first F10
    // therefore meets the held file and the second finds it free.
    headless::OnPause([&](unsigned ms) {
        if (ms != 2000) return;
        boxes.push_back(scr::TrimBlanks(headless::RowText(11, 2, 78)));
        host.Release(); // the host lets go while the box is up
    });
    Keys("I42\r");
    Ext(headless::kF10);
    Ext(headless::kF10);
    ue::users::EditFromList(2);
    // The hook refers to boxes and host by reference, so it must be gone before these locals are.
    headless::OnPause(nullptr);
    // Exactly one box is expected: a second entry would mean that the later F10 had failed as
    // well.
    EXPECT_EQ(boxes, (std::vector<std::string>{"USERLIST.QLM is in use; F10 tries to save again"}));
    EXPECT_EQ(headless::KeysLeft(), 0u);
    users_[1].Level = 42;
    ExpectFileIsUsers();
}

TEST_F(UserEditorTest, LookupFindsByNumberFragmentOrName) {
    struct Case {
        const char* keys; // the answer and what follows, then "I42\r" and F10 when found
        int edited;       // record that gets Level 42; 0 for none
    };
    // A number loses its sign, and a full name matches in any case. A leading + searches for a
    // fragment and asks at each match, where n moves on and Y or Enter accepts. For "+mit", n
    // passes Alice Smith and Y takes BOB MITCHELL, record 2; four n's pass records 1, 2, 3 and 5
    // and leave nobody.
    const Case cases[] = {
        {"3\r", 3},        {"-3\r", 3},     {"12\r", 0}, {"0\r", 0}, {"carol smithers\r", 3},
        {"DAVE\r", 4},     {"+mit\rnY", 2}, // Smith passed, MITCHELL picked
        {"+MIT\r\r", 1},                    // Enter picks the first match
        {"+mit\rnnnn", 0},                  // every match passed, then no user is named "mit"
        {"+zz\r", 0},      {"nobody\r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Store();
        headless::Reset();
        Keys(c.keys);
        // The editing keys are added only when a user should open. With none left over afterwards,
        // the look-up is known to have read its own answer and no more.
        if (c.edited) {
            Keys("I42\r");
            Ext(headless::kF10);
        }
        ue::users::EditFromMenu();
        EXPECT_EQ(headless::KeysLeft(), 0u);
        if (c.edited) users_[c.edited - 1].Level = 42;
        ExpectFileIsUsers();
        // MakeUser gives every user level 10, so this is the value to return to.
        if (c.edited) users_[c.edited - 1].Level = 10;
    }
}

TEST_F(UserEditorTest, NotFoundShowsTheMessageForTwoSeconds) {
    Keys("44\r");
    // A key read after the answer would throw here and fail the test, so the message has to go
    // away by itself.
    headless::OnKeysExhausted([] { throw KeysExhausted{}; });
    ue::users::EditFromMenu();
    EXPECT_GE(headless::PausedMillis(), 2000u);
    EXPECT_EQ(headless::CharAt(11, 12), ' '); // the screen is back
}

TEST_F(UserEditorTest, EmptyAnswerReturnsWithoutWriting) {
    Keys("\r");
    ue::users::EditFromMenu();
    ExpectFileIsUsers();
}

// The phone prompt adds its punctuation as digits arrive and ends at 13 characters without Enter.
// In the case with "\b", 415 has become "(415)" and the backspace removes only the bracket. The
// digits 5551 then bring the text to 8 characters, the dash follows, and 2123 fills it:
// "(4155551-2123". Escape keeps the old number.
TEST_F(UserEditorTest, EachFieldKindStoresItsValue) {
    // Text is cut to its field: 35 characters for the signature, 2 for the age, so 345 becomes
    // "34". For the numbers, abc gives 0, and so does 70000, which does not fit 16 bits; 300 for
    // the one-byte ClearChar keeps its low byte, 300 - 256 = 44. A blank answer leaves the field
    // alone. Dates work with or without leading zeros and end in the weekday: 3/5/87 was a
    // Thursday, hence 198703054. W flips the deleted mark, so pressing it twice changes nothing.
    const EditCase cases[] = {
        {"ANew Name\r", [](UserRecord& u) { u.Name = "New Name"; }},
        {"A\r", [](UserRecord&) {}},
        {"B12345678901234567890123456789012345678\r",
         [](UserRecord& u) { u.Signature = "12345678901234567890123456789012345"; }},
        {"C345\r", [](UserRecord& u) { u.Age = "34"; }},
        {"Dabc\r", [](UserRecord& u) { u.IdNumber = 0; }},
        {"D-5\r", [](UserRecord& u) { u.IdNumber = -5; }},
        {"Esecret\r", [](UserRecord& u) { u.Password = "secret"; }},
        {"FPortland\r", [](UserRecord& u) { u.City = "Portland"; }},
        {"GWash\r", [](UserRecord& u) { u.State = "Wa"; }},
        {"H4155551212", [](UserRecord& u) { u.Phone = "(415)555-1212"; }},
        {"H415\b5551212"
         "3",
         [](UserRecord& u) { u.Phone = "(4155551-2123"; }},
        {"H12\x1b", [](UserRecord&) {}},
        {"I100\r", [](UserRecord& u) { u.Level = 100; }},
        {"J32767\r", [](UserRecord& u) { u.MaxTime = 32767; }},
        {"K70000\r", [](UserRecord& u) { u.TimeLeft = 0; }},
        {"L3/5/87\r", [](UserRecord& u) { u.LastLogDate = 198703054; }},
        {"L03/05/87\r", [](UserRecord& u) { u.LastLogDate = 198703054; }},
        {"L1/1/05\r", [](UserRecord& u) { u.LastLogDate = 200501016; }},
        {"L\r", [](UserRecord&) {}},
        {"M", [](UserRecord&) {}},
        {"N7\r", [](UserRecord& u) { u.Uploads = 7; }},
        {"O8\r", [](UserRecord& u) { u.Downloads = 8; }},
        {"P9\r", [](UserRecord& u) { u.Messages = 9; }},
        {"Q11\r", [](UserRecord& u) { u.Logons = 11; }},
        {"R12\r", [](UserRecord& u) { u.FileLevel = 12; }},
        {"S13\r", [](UserRecord& u) { u.FilePoints = 13; }},
        {"V14\r", [](UserRecord& u) { u.Creations = 14; }},
        {"W", [](UserRecord& u) { u.Deleted = 1; }},
        {"WW", [](UserRecord& u) { u.Deleted = 0; }},
        {"X300\r", [](UserRecord& u) { u.ClearChar = 44; }},
        {"X\r", [](UserRecord&) {}},
        {"1?", [](UserRecord&) {}},
    };
    ExpectEdits(cases);
}

TEST_F(UserEditorTest, DatesOutOfRangeKeepTheOldDate) {
    // These are a month past 12, a day February lacks, a day past 31 and a month that is no
    // number. Each must beep, and the F10 that follows must save the old date.
    for (const char* answer : {"13/01/88\r", "02/30/88\r", "1/32/88\r", "x/1/88\r"}) {
        SCOPED_TRACE(answer);
        Store();
        headless::Reset();
        Keys("L");
        Keys(answer);
        Ext(headless::kF10);
        ue::users::EditFromList(1);
        EXPECT_TRUE(Beeped());
        ExpectFileIsUsers();
    }
}

TEST_F(UserEditorTest, PasswordNeverShowsInTheClear) {
    // There is no Enter, so the run stops with the prompt still open and the typed characters
    // still echoed.
    Keys("Ehunter2");
    RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
    // The whole screen is searched, since the text could show up outside the prompt too.
    EXPECT_EQ(headless::Dump().find("hunter2"), std::string::npos);
    EXPECT_EQ(headless::RowText(21, 10, 27), "Enter New PassWord: *******") << headless::Dump();
    EXPECT_EQ(headless::RowText(6, 16, 4), "*** "); // the stored "PW1"
}

TEST_F(UserEditorTest, LongAnswersLeaveTheFrameAndTheSeparatorWhole) {
    // At 120 characters the answer is longer than an 80-column row, so an echo without a limit
    // would run over the right frame and into the rows below.
    const std::string longAnswer(120, 'x');
    // A text, the password, a window that closes on it, and a window's value prompt.
    for (const char* start : {"A", "E", "T", "Y1\r"}) {
        SCOPED_TRACE(start);
        headless::Reset();
        Keys(start + longAnswer + "\r");
        RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
        EXPECT_EQ(headless::RowText(21, 40, 40), std::string(40, ' ')) << headless::Dump();
        EXPECT_EQ(headless::RowText(22, 23, 57), std::string(57, ' '));
        for (int row : {21, 22}) {
            EXPECT_EQ(headless::CharAt(row, 1), 0xBA);
            EXPECT_EQ(headless::CharAt(row, 80), 0xBA);
        }
        // The row under the prompts must still begin with its joint and double line.
        EXPECT_EQ(headless::RowText(23, 1, 3), "\xCC\xCD\xCD");
    }
}

TEST_F(UserEditorTest, ScreenShowsLabelsAndValues) {
    // A date of -1 has to show as "Unk.". The time beside it is untouched: 150742 is 15:07:42 and
    // shows as 3:07 P.M.
    users_[0].LastLogDate = -1;
    users_[0].Deleted = 2;
    Store();
    RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
    testsupport::ExpectRows({{2, 2, "A. Name      :"},
                             {2, 16, "Alice Smith"},
                             {14, 50, "Z. Misc Real :"},
                             {13, 16, "Unk."},
                             {14, 16, "3:07 P.M."},
                             {11, 64, "False"}, // Deleted = 2 is not deleted
                             {8, 64, " [view]"},
                             {12, 64, "12"}});
    EXPECT_EQ(headless::AttrAt(2, 2), 0x0E);
    EXPECT_EQ(headless::AttrAt(2, 5), 0x09);
    EXPECT_EQ(headless::AttrAt(2, 16), 0x0D);
    EXPECT_EQ(headless::CharAt(17, 1), 0xCC);
    EXPECT_NE(headless::RowText(18, 1, 80).find(
                  "Press Key To Select - [view] items are windowed - F1 for HELP - F10 = END"),
              std::string::npos);
    EXPECT_NE(headless::RowText(24, 1, 80).find(" Quillmere User Editor V1.0 "), std::string::npos);
}

TEST_F(UserEditorTest, WindowsToggleAndSetTheirElements) {
    // An element is chosen by its number from 1, so T17 changes Ballots[16]. Votes and set-ups
    // flip at once: choosing ballot 1 three times goes from 1 to 0, 1 and 0 again. The Y and Z
    // windows ask for a value next, where a blank keeps the old one and text that is no number
    // stores 0. An element out of range, such as 11 of the ten set-ups, is passed over and the
    // window asks again.
    const EditCase cases[] = {
        {"T17\r\r", [](UserRecord& u) { u.Ballots[16] = 0; }},
        {"T1\r1\r1\r0\r", [](UserRecord& u) { u.Ballots[0] = 0; }},
        {"T31\rabc\r", [](UserRecord&) {}},
        {"U2\r\r", [](UserRecord& u) { u.SetUps[1] = 1; }},
        {"U11\r1\r\r", [](UserRecord& u) { u.SetUps[0] = 0; }},
        {"Y1\r42\r\r", [](UserRecord& u) { u.MiscInts[0] = 42; }},
        {"Y3\r\r", [](UserRecord&) {}},
        {"Y11\rx\r10\rabc\r\r", [](UserRecord& u) { u.MiscInts[9] = 0; }},
        {"Z1\r2.5\r\r", [](UserRecord& u) { u.MiscReals[0] = 2.5; }},
        {"Z2\rinf\r\r", [](UserRecord& u) { u.MiscReals[1] = 0; }},
        // Past the largest Real6 (about 1.7014e38) a value is no number the field can take.
        {"Z3\r1e40\r\r", [](UserRecord& u) { u.MiscReals[2] = 0; }},
        {"Z4\r-1.71e38\r\r", [](UserRecord& u) { u.MiscReals[3] = 0; }},
        {"Z5\r1.7e38\r\r", [](UserRecord& u) { u.MiscReals[4] = 1.7e38; }},
    };
    ExpectEdits(cases);
}

TEST_F(UserEditorTest, WindowsShowTheirItemsAndPutTheScreenBack) {
    // Ballot 2 is cleared so that one row reads False among the True ones.
    users_[0].Ballots[1] = 0;
    users_[0].MiscReals[2] = -1e30;
    Store();
    Keys("T");
    RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
    // The ballots stand in two columns of 15, so 16 shares row 3 with 1, and 15 closes the first
    // column on row 17.
    testsupport::ExpectRows({{2, 22, "[VOTES]"},
                             {2, 35, "[QUESTIONS]"},
                             {3, 21, " 1. True      16."},
                             {4, 25, "False"},
                             {17, 21, "15."},
                             {21, 10, "Enter Ballot To Change: "},
                             {22, 10, "ENTER to end"}});

    headless::Reset();
    // The blank answer closes the window at once; the labels it covered and the empty prompt row
    // must be back.
    Keys("U\r");
    RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
    EXPECT_EQ(headless::RowText(9, 50, 14), "U. Set Ups   :"); // block restored
    EXPECT_EQ(headless::RowText(22, 10, 12), std::string(12, ' '));

    headless::Reset();
    Keys("Z");
    RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
    testsupport::ExpectRows({{5, 22, "[Misc Reals]"},
                             {6, 21, " 1.Bonus Points :"},
                             {7, 39, "   0.500"},
                             {8, 39, "-1.000000e+30 "}}); // too long for the window as digits
}

TEST_F(UserEditorTest, HelpKeyDoesNotActAsACommand) {
    Ext(headless::kF1);
    Keys("W"); // closes the help only
    Ext(headless::kF10);
    ue::users::EditFromList(1);
    // Had the W also reached the editor, record 1 would now be marked deleted and the comparison
    // would fail.
    ExpectFileIsUsers();

    headless::Reset();
    Ext(headless::kF1);
    RunUntilKeysRunOut([] { ue::users::EditFromList(1); });
    EXPECT_NE(headless::RowText(1, 1, 80).find("Individual Screen Help"), std::string::npos);
    EXPECT_EQ(headless::RowText(3, 1, 74),
              "Select an item to edit by pressing the letter beside the field you want to");
}

TEST_F(UserEditorTest, FromTheListTheNumberIsBroughtIntoRange) {
    // Numbers below 1 open the first user and 99 opens the last of the ten, so the change must
    // land in record 1, 1 and 10.
    for (int n : {-4, 0, 99}) {
        Store();
        headless::Reset();
        Keys("I7\r");
        Ext(headless::kF10);
        ue::users::EditFromList(n);
        int edited = n < 1 ? 1 : 10;
        users_[edited - 1].Level = 7;
        ExpectFileIsUsers();
        users_[edited - 1].Level = 10;
    }
}

} // namespace
} // namespace ue_test
