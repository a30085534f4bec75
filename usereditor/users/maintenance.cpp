/*
 * Changes user records straight from the main menu: one path marks a single user as deleted, the
 * other sets or clears one field in every record. A deletion goes through the one-record save
 * cycle, which merges the change into a fresh copy. A global change validates the operator's
 * answer first and only then takes write access, so a refused value never locks the file. Both put
 * the screen back as they found it.
 */
#include "usereditor/users/maintenance.h"

#include <cstdint>
#include <string>
#include <vector>

#include "screen/field_editor.h"
#include "screen/screen.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/user_file.h"
#include "usereditor/users/date_entry.h"
#include "usereditor/users/editor_parts.h"
#include "usereditor/users/prompt.h"

namespace ue::users {

namespace {

using rec::UserRecord;

// The record number of the user named exactly (same case) or numbered; 0 when none.
int FindForDelete(const std::string& answer) {
    int count = session::UserCount();
    // The length decides how the answer is read: four or more characters are a name, so "1234" is
    // looked up as a name, while "123" is record number 123.
    if (answer.size() > 3) {
        int found = 0;
        session::WalkUserFile([&](int n, const uint8_t* record) {
            if (rec::DecodeUserRecord(record).Name == answer) found = n;
            // Answering false ends the walk at the first match, so of two users with the same name
            // the lower record number is taken.
            return found == 0;
        });
        return found;
    }
    int n = 0;
    if (answer.empty() || !ToNumber(answer, n)) return 0;
    // A minus sign is ignored: "-12" finds record 12.
    if (n < 0) n = -n;
    return n >= 1 && n <= count ? n : 0;
}

const std::vector<std::string> kGlobalItems = {
    "Level",  "Max Time",  "Last logon", "File Level",
    "Voting", "Questions", "Trivia",     "Exit\\Return",
};

// In the order of the first six items of kGlobalItems; the last two ask for nothing.
const char* const kGlobalPrompts[6] = {
    "Enter New System Level: ",        "Enter New Max Time: ",
    "Enter New Date (MM/DD/YY): ",     "Enter New File Level: ",
    "Enter Booth # To Clear [1-15]: ", "Enter Question # To Clear [1-15]: ",
};

// Rewrites every record inside one write access, changing one field.
template <typename Change> void ChangeEveryUser(Change change) {
    // A failed begin has already told the operator and reopened the file for reading, so there is
    // nothing to end here. After a successful one, EndUserWrite must follow, or the file stays
    // closed to other writers.
    if (!session::BeginUserWrite()) return;
    session::RewriteEveryUser(change);
    session::EndUserWrite();
}

void RunGlobalItem(int item) {
    const session::EditorColours& c = session::Colours();
    int n = 0;
    std::string dateAnswer;
    // The bounds also keep the index into the six prompts valid.
    if (item >= 1 && item <= 6) {
        session::DrawBox(19, 1, 5, 80, c.frame, c.error);
        scr::WriteAt(22, 10, c.error, "ENTER to keep current values!");
        PromptAt(21, 10, session::EditorAttr(scr::White, scr::Red), kGlobalPrompts[item - 1]);
        // The typing colour is set through the shared text attribute, which is put back once the
        // answer is in.
        uint8_t attr = scr::TextAttr;
        scr::TextAttr = c.frame;
        if (item == 3) {
            // A date stays text because ReadLogonDate has to split it; the other prompts want a
            // plain number.
            dateAnswer = scr::ReadLine();
            scr::FillBlock(21, 10, 1, 57, c.frame, ' ');
        } else {
            n = scr::ReadNumber();
        }
        scr::TextAttr = attr;
        scr::CursorOff();
    }
    switch (item) {
    case 1:
    case 4:
        if (n > 100) {
            session::ErrorBox("Level must be <= 100 !");
        } else if (n >= 1) {
            int16_t level = int16_t(n);
            if (item == 1)
                ChangeEveryUser([&](UserRecord& u) { u.Level = level; });
            else
                ChangeEveryUser([&](UserRecord& u) { u.FileLevel = level; });
        }
        break;
    case 2:
        if (n > 1000) {
            session::ErrorBox("Time must be <= 1000 !");
        } else if (n != 0) {
            int16_t time = int16_t(n);
            ChangeEveryUser([&](UserRecord& u) { u.MaxTime = time; });
        }
        break;
    case 3: {
        double date = 0;
        // An empty answer is tested first, so that plain ENTER keeps the dates without an error
        // box. The time of the last logon is left alone.
        if (!dateAnswer.empty() && ReadLogonDate(dateAnswer, date))
            ChangeEveryUser([&](UserRecord& u) { u.LastLogDate = date; });
        break;
    }
    case 5:
    case 6:
        if (n > 15) {
            session::ErrorBox(item == 5 ? "Invalid Voting Booth!" : "Invalid Question #!");
        } else if (n >= 1) {
            // Booths and questions share one array: booth 15 is element 0 + 15 - 1 = 14, question
            // 1 is 15 + 1 - 1 = 15 and question 15 is 29.
            int element = (item == 5 ? 0 : 15) + n - 1;
            ChangeEveryUser([&](UserRecord& u) { u.Ballots[element] = 0; });
        }
        break;
    case 7:
        // Runs as soon as the item is picked, with no prompt before it.
        ChangeEveryUser([](UserRecord& u) { u.MiscInts[0] = 0; });
        break;
    default:
        break;
    }
}

} // namespace

void DeleteUser() {
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    scr::FillBlock(4, 29, 6, 30, session::EditorAttr(scr::White, scr::Black), ' ');
    PromptAt(5, 30, session::EditorAttr(scr::LightCyan, scr::Black), "Users Name or ID#:");
    std::string answer = ReadAnswer(session::EditorAttr(scr::White, scr::Black));
    scr::CursorOff();
    int n = FindForDelete(answer);
    UserRecord before;
    // The read can still fail if the host has shortened the file since the lookup; the operator
    // then gets the not-found message too.
    if (n > 0 && session::ReadUserRecord(n, before)) {
        UserRecord after = before;
        // Only the mark is set; the record keeps its place, so the other users' record numbers do
        // not shift. As the one field that differs from before, it is all the save carries over,
        // and what the host wrote to the record meanwhile survives.
        after.Deleted = 1;
        (void)session::SaveUser(n, before, after);
    } else {
        scr::WriteAt(11, 12, session::EditorAttr(scr::LightCyan, scr::Black),
                     "User not found in the current user file!                       ");
        // Leaves the message readable for two seconds before the restore below wipes it.
        scr::Pause(2000);
    }
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

void GlobalChange() {
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    int item = 1;
    for (;;) {
        // Receives the bar's position, which is needed when the menu is left without a valid pick.
        int highlighted = item;
        int picked = session::MenuPick(item, kGlobalItems, 8, 50, 2, 51, 13,
                                       session::Colours().menuText, true, &highlighted);
        // F10 is no item of this menu: nothing runs and the bar stays where it is.
        if (picked < 1 || picked > 8) {
            item = highlighted;
            continue;
        }
        item = picked;
        // Holds the screen with the menu still on it, to remove an item's input box; the outer
        // buffer holds the screen from before the menu.
        scr::CellBuffer second;
        scr::SaveBlock(1, 1, 25, 80, second);
        RunGlobalItem(item);
        scr::RestoreBlock(1, 1, 25, 80, second);
        // The exit item passes through RunGlobalItem without effect and ends the loop here.
        if (item == 8) break;
    }
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

} // namespace ue::users
