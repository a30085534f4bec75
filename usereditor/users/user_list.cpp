#include "usereditor/users/user_list.h"
#include "usereditor/users/user_list_testing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "texts/format.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/main_help.h"
#include "usereditor/session/user_file.h"
#include "usereditor/users/prompt.h"
#include "usereditor/users/user_editor.h"

namespace ue::users {

namespace {

// Users occupy rows 4 to 23; the key bar is on row 24 and the frame's bottom line on row 25.
constexpr int kFirstRow = 4;
constexpr int kPageRows = 20;
constexpr uint8_t kDeletedColour = scr::LightRedOnBlack;
constexpr uint8_t kNewColour = scr::LightGreenOnBlack;

// Used as layout - 1 to index kHeadings, so it must stay within 1 to 3. The arrow keys wrap it;
// code that writes through ListLayout has to keep the range itself.
int layout = 1;

// A hex escape swallows every hex digit that follows it, so text starting with a digit or A to F
// needs a new literal after \xFE. Here a bracket, a backslash or the closing quote ends each one.
const char* const kHeadings[3] = {
    "[ID#]\xFE[Name]\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE"
    "\xFE\xFE\xFE[Age]\xFE\xFE[#Logs]\xFE\xFE[Last Log]\xFE\xFE\xFE\xFE\xFE\xFE\xFE[Level]\xFE"
    "\xFE\xFE\xFE",
    "[ID#]\xFE[Name]\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE"
    "\xFE\xFE\xFE[Age]\xFE\xFE[PassWord]\xFE\xFE\xFE[Phone #]\xFE\xFE\xFE\xFE[Level]\xFE\xFE"
    "\xFE\xFE",
    "[ID#]\xFE[Name]\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE"
    "\xFE\xFE\xFE[Posts]\xFE[UpLds]\xFE[DnLds]\xFE[Max Time]\xFE[F. Pts]\xFE",
};

const char kKeyBar[] = " \x18\x19 Pg\x18 Pg\x19 | \x11\xC4\xD9 selects |"
                       " F10 =Exits | RED =Deleted | GREEN =New | F1 =Help";

// Record numbers count from 1. Every move keeps last = first + 19 and current between first and
// last, so current - first is always a valid index into rowColour. With fewer than twenty users,
// last still stays at 20 and points past the end.
struct ListState {
    int first = 1;
    int last = kPageRows;
    int current = 1;
    uint8_t rowColour[kPageRows] = {}; // each row's own colour, given back when the bar leaves
};

// Deleted is tested first, so a user who is both deleted and new shows in the deleted colour.
uint8_t RowColour(const rec::UserRecord& u) {
    if (rec::IsDeleted(u)) return kDeletedColour;
    if (rec::IsNewUser(u)) return kNewColour;
    return Yellow();
}

std::string Num(int v) { return std::to_string(v); }

void WriteField(int row, int col, uint8_t attr, std::string_view text, size_t width) {
    scr::WriteAt(row, col, attr, Cut(text, width));
}

void DrawUserRow(int row, const rec::UserRecord& u, uint8_t attr) {
    scr::FillBlock(row, 2, 1, 78, attr, ' ');
    WriteField(row, 3, attr, Num(u.IdNumber), 6);
    WriteField(row, 7, attr, u.Name, 30);
    if (layout == 3) {
        WriteField(row, 38, attr, Num(u.Messages), 8);
        WriteField(row, 47, attr, Num(u.Uploads), 7);
        WriteField(row, 55, attr, Num(u.Downloads), 8);
        WriteField(row, 64, attr, Num(u.MaxTime), 9);
        WriteField(row, 74, attr, Num(u.FilePoints), 6);
        return;
    }
    WriteField(row, 37, attr, u.Age, 2);
    if (layout == 1) {
        WriteField(row, 45, attr, Num(u.Logons), 6);
        std::string date = u.LastLogDate <= 0 ? "Unk" : texts::DateText(u.LastLogDate);
        WriteField(row, 50, attr, date, 21);
    } else {
        // A password is never shown in the clear.
        WriteField(row, 42, attr, std::string(u.Password.size(), '*'), 12);
        WriteField(row, 55, attr, u.Phone, 13);
    }
    WriteField(row, 72, attr, Num(u.Level), 6);
}

void Click() {
    scr::Tone(20);
    scr::Silence();
}

void PutBar(ListState& s) {
    scr::FillAttr(kFirstRow + (s.current - s.first), 2, 1, 78, session::Colours().highlight);
    Click();
}

// Must run before current or first changes, since both the row and its stored colour are worked
// out from them.
void TakeBar(const ListState& s) {
    scr::FillAttr(kFirstRow + (s.current - s.first), 2, 1, 78, s.rowColour[s.current - s.first]);
    Click();
}

void DrawPage(ListState& s) {
    scr::WriteAt(2, 2, LightBlue(), kHeadings[layout - 1]);
    int count = session::ScreenUserCount();
    for (int n = s.first; n <= s.last; ++n) {
        int row = kFirstRow + (n - s.first);
        rec::UserRecord u;
        if (n > count || !session::ReadUserRecord(n, u)) {
            scr::FillBlock(row, 2, 23 - row + 1, 78, Yellow(), ' ');
            for (int k = n - s.first; k < kPageRows; ++k) s.rowColour[k] = Yellow();
            break;
        }
        s.rowColour[n - s.first] = RowColour(u);
        DrawUserRow(row, u, s.rowColour[n - s.first]);
    }
    PutBar(s);
}

void DrawFrame() {
    const session::EditorColours& c = session::Colours();
    scr::FillBlock(1, 1, 25, 80, scr::LightGreyOnBlack, ' ');
    session::DrawBox(1, 1, 25, 80, scr::BlackOnBlack, c.frame);
    Separator(3, c.frame);
    scr::WriteAt(24, 2, LightBlue(), kKeyBar);
    scr::FillAttr(24, 43, 1, 4, kDeletedColour);
    scr::FillAttr(24, 58, 1, 6, kNewColour);
    // Users are numbered with 16 bits: those past the last number are not listed, and the
    // bottom line says how many they are.
    if (int past = session::UsersPastScreen(); past > 0)
        scr::WriteCentered(25, 2, 79, c.frame,
                           ' ' + Num(past) + " users past number " + Num(session::kScreenUsers) +
                               " are not listed ");
}

void Jump(ListState& s) {
    session::DrawBox(10, 29, 3, 22, Yellow(), session::Colours().frame);
    scr::WriteAt(11, 30, Yellow(), "Jump to USER #:    ");
    // A long answer wraps out of the box; each attempt starts on the box as it was drawn.
    scr::CellBuffer box;
    scr::SaveBlock(11, 1, 3, 80, box);
    int count = session::ScreenUserCount();
    for (;;) {
        PlaceCursor(11, 45);
        scr::CursorOn();
        std::string answer = Cut(ReadAnswer(Yellow()), 20);
        scr::CursorOff();
        scr::RestoreBlock(11, 1, 3, 80, box);
        int n = 0;
        if (ToNumber(answer, n) && n >= 10 && n <= count - 10) {
            s.last = n + 10;
            s.first = s.last - (kPageRows - 1);
            s.current = s.first;
            return;
        }
    }
}

// D and N: the mark toggled on a fresh copy of the record and saved at once.
void ToggleMark(ListState& s, bool deletedMark) {
    int n = s.current;
    rec::UserRecord before;
    if (!session::ReadUserRecord(n, before)) return;
    rec::UserRecord after = before;
    uint8_t colour;
    if (deletedMark) {
        after.Deleted = after.Deleted != 0 ? 0 : 1;
        colour = rec::IsDeleted(after) ? kDeletedColour : Yellow();
    } else {
        after.SetUps[1] = after.SetUps[1] == 1 ? 0 : 1;
        colour = rec::IsNewUser(after) ? kNewColour : Yellow();
    }
    int row = kFirstRow + (n - s.first);
    scr::FillAttr(row, 2, 1, 78, colour);
    if (!session::SaveUser(n, before, after)) colour = RowColour(before);
    s.rowColour[n - s.first] = colour;
    scr::FillAttr(row, 2, 1, 78, colour);
    PutBar(s);
}

} // namespace

int& ListLayout() { return layout; }

void UserList() {
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    DrawFrame();
    ListState s;
    DrawPage(s);
    for (;;) {
        uint8_t key = scr::GetKey();
        int count = session::ScreenUserCount();
        bool paged = count >= kPageRows;
        switch (key) {
        case scr::KeyUp:
            if (s.current == s.first && s.first > 1) {
                --s.first, --s.last, --s.current;
                DrawPage(s);
            } else if (s.current > s.first) {
                TakeBar(s);
                --s.current;
                PutBar(s);
            }
            break;
        case scr::KeyDown:
            if (s.current >= count) break;
            if (s.current < s.last) {
                TakeBar(s);
                ++s.current;
                PutBar(s);
            } else {
                ++s.first, ++s.last, ++s.current;
                DrawPage(s);
            }
            break;
        case scr::KeyPgDn:
            if (!paged) break;
            if (s.last + kPageRows >= count) {
                s.last = count;
                s.first = s.last - (kPageRows - 1);
            } else {
                s.first = s.last + 1;
                s.last += kPageRows;
            }
            s.current = s.first;
            DrawPage(s);
            break;
        case scr::KeyPgUp:
            if (!paged) break;
            if (s.first - kPageRows <= 1) {
                s.first = 1;
                s.last = kPageRows;
            } else {
                s.first -= kPageRows;
                s.last -= kPageRows;
            }
            s.current = s.first;
            DrawPage(s);
            break;
        case scr::KeyEnd:
            if (!paged) break;
            s.last = count;
            s.first = count - (kPageRows - 1);
            s.current = s.first;
            DrawPage(s);
            break;
        case scr::KeyHome:
            s = ListState{};
            DrawPage(s);
            break;
        case scr::KeyLeft:
        case scr::KeyRight:
            layout = key == scr::KeyLeft ? (layout == 1 ? 3 : layout - 1)
                                         : (layout == 3 ? 1 : layout + 1);
            DrawPage(s);
            break;
        case 'J':
            if (!paged) break;
            Jump(s);
            DrawPage(s);
            break;
        case 'D':
        case 'N':
            if (s.current <= count) ToggleMark(s, key == 'D');
            break;
        case scr::KeyEnter:
            if (s.current <= count) {
                scr::CellBuffer page;
                scr::SaveBlock(1, 1, 25, 80, page);
                EditFromList(s.current);
                scr::RestoreBlock(1, 1, 25, 80, page);
            }
            break;
        case scr::KeyF1:
            session::MainHelp(true);
            break;
        case scr::KeyF10:
            scr::RestoreBlock(1, 1, 25, 80, saved);
            return;
        default:
            break;
        }
    }
}

} // namespace ue::users
