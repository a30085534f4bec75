#include "usereditor/users/user_editor.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/field_editor.h"
#include "screen/screen.h"
#include "texts/format.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/user_file.h"
#include "usereditor/users/date_entry.h"
#include "usereditor/users/editor_parts.h"
#include "usereditor/users/prompt.h"

namespace ue::users {

namespace {

using rec::UserRecord;

// Decides how EditLoop handles a field's letter. kSecret differs from kText only in its echo,
// kWindow opens one of the array windows, kToggle flips the value without a prompt, and kNone
// makes a field that is shown but cannot be edited.
enum class Kind { kText, kSecret, kNumber, kPhone, kDate, kNone, kWindow, kToggle, kChar };

// One row of the form. An empty prompt belongs to kinds that ask nothing on the prompt line, and
// capacity is used only where text is cut to length.
struct Field {
    char key;
    const char* label;
    Kind kind;
    const char* prompt;
    int capacity; // of a text field
};

// The order carries meaning twice: EditLoop finds an entry by key - 'A', and the index also sets
// the place on the screen. The entries must stay in letter order without gaps.
const Field kFields[26] = {
    {'A', "Name      :", Kind::kText, "Enter New Name: ", 30},
    {'B', "Signature :", Kind::kText, "Enter New Signature: ", 35},
    {'C', "Users Age :", Kind::kText, "Enter New Age: ", 2},
    {'D', "Users ID# :", Kind::kNumber, "Enter New ID#: ", 0},
    {'E', "PassWord  :", Kind::kSecret, "Enter New PassWord: ", 12},
    {'F', "City      :", Kind::kText, "Enter New City: ", 20},
    {'G', "State     :", Kind::kText, "Enter New State: ", 2},
    {'H', "Phone #   :", Kind::kPhone, "Enter New Phone #: ", 13},
    {'I', "Level     :", Kind::kNumber, "Enter New Level: ", 0},
    {'J', "Max Time  :", Kind::kNumber, "Enter New Max Time: ", 0},
    {'K', "Time Left :", Kind::kNumber, "Enter New Time Left: ", 0},
    {'L', "Last Log  :", Kind::kDate, "Enter New Date (MM/DD/YY): ", 0},
    {'M', "Last Time :", Kind::kNone, "", 0},
    {'N', "Uploads   :", Kind::kNumber, "Enter New Uploads: ", 0},
    {'O', "DownLoads :", Kind::kNumber, "Enter New Downloads: ", 0},
    {'P', "Messages  :", Kind::kNumber, "Enter New Posted Messages: ", 0},
    {'Q', "Numb. logs:", Kind::kNumber, "Enter New #/Logs: ", 0},
    {'R', "File Level:", Kind::kNumber, "Enter New File Level: ", 0},
    {'S', "File Pts. :", Kind::kNumber, "Enter New File Points: ", 0},
    {'T', "Vote/Quest:", Kind::kWindow, "", 0},
    {'U', "Set Ups   :", Kind::kWindow, "", 0},
    {'V', "Creations :", Kind::kNumber, "Enter New #/Creations: ", 0},
    {'W', "Deleted   :", Kind::kToggle, "", 0},
    {'X', "Cls Char. :", Kind::kChar, "Clear Screen With Chr: ", 0},
    {'Y', "Misc Int. :", Kind::kWindow, "", 0},
    {'Z', "Misc Real :", Kind::kWindow, "", 0},
};

// EditLoop uses the result without a null check, so each kText or kSecret entry of kFields needs a
// case here. Null is for the other keys and lets ValueText go on to NumberOf.
std::string* TextOf(UserRecord& u, char key) {
    switch (key) {
    case 'A':
        return &u.Name;
    case 'B':
        return &u.Signature;
    case 'C':
        return &u.Age;
    case 'E':
        return &u.Password;
    case 'F':
        return &u.City;
    case 'G':
        return &u.State;
    default:
        return nullptr;
    }
}

// The same rule holds as for TextOf: each kNumber entry needs a case, because EditLoop writes
// through the pointer unchecked.
int16_t* NumberOf(UserRecord& u, char key) {
    switch (key) {
    case 'D':
        return &u.IdNumber;
    case 'I':
        return &u.Level;
    case 'J':
        return &u.MaxTime;
    case 'K':
        return &u.TimeLeft;
    case 'N':
        return &u.Uploads;
    case 'O':
        return &u.Downloads;
    case 'P':
        return &u.Messages;
    case 'Q':
        return &u.Logons;
    case 'R':
        return &u.FileLevel;
    case 'S':
        return &u.FilePoints;
    case 'V':
        return &u.Creations;
    default:
        return nullptr;
    }
}

// Two columns of 13 fields start at row 2: A to M on the left, N to Z on the right. P has index
// 15, so it lands on row 2 + 15 % 13 = 4.
int FieldRow(int index) { return 2 + index % 13; }
bool IsRight(int index) { return index >= 13; }

std::string ValueText(UserRecord& u, int index) {
    const Field& f = kFields[index];
    switch (f.key) {
    case 'E':
        return std::string(u.Password.size(), '*'); // never in the clear
    case 'H':
        return u.Phone;
    case 'L':
        return u.LastLogDate <= 0 ? "Unk." : texts::DateText(u.LastLogDate);
    case 'M':
        return texts::TimeText(u.LastLogTime);
    case 'T':
    case 'U':
    case 'Y':
    case 'Z':
        return " [view]";
    case 'W':
        return rec::IsDeleted(u) ? "True" : "False";
    case 'X':
        return std::to_string(u.ClearChar);
    default:
        break;
    }
    if (std::string* text = TextOf(u, f.key)) return *text;
    if (int16_t* number = NumberOf(u, f.key)) return std::to_string(*number);
    return "";
}

void DrawEditorScreen() {
    session::DrawBox(1, 1, 25, 80, Yellow(), Cyan());
    for (int i = 0; i < 26; ++i) {
        int col = IsRight(i) ? 50 : 2;
        scr::WriteAt(FieldRow(i), col, Yellow(), std::string(1, kFields[i].key) + ". ");
        scr::WriteAt(FieldRow(i), col + 3, LightBlue(), kFields[i].label);
    }
    Separator(17, Cyan());
    Separator(19, Cyan());
    Separator(23, Cyan());
    scr::WriteCentered(18, 2, 79, LightBlue(),
                       "Press Key To Select - [view] items are windowed - F1 for HELP - F10 = END");
    std::string status = texts::TimeText(texts::CurrentTimeNumber()) + " Quillmere User Editor V1.0 " +
                         texts::DateText(texts::CurrentDateNumber());
    scr::WriteCentered(24, 2, 79, Yellow(), status);
}

void ShowValues(UserRecord& u) {
    // The old values are blanked first, or a shorter new one would leave the tail of the old one
    // standing. The left area is 34 columns wide and ends at 49, just before the right-hand
    // letters at 50.
    scr::FillBlock(2, 16, 15, 34, Yellow(), ' ');
    scr::FillBlock(2, 64, 15, 15, Yellow(), ' ');
    for (int i = 0; i < 26; ++i) {
        // Values stay inside their column so the letters and the frame survive long texts.
        if (IsRight(i))
            scr::WriteAt(FieldRow(i), 64, LightMagenta(), Cut(ValueText(u, i), 15));
        else
            scr::WriteAt(FieldRow(i), 16, LightMagenta(), Cut(ValueText(u, i), 34));
    }
}

std::string AskField(const Field& f, bool secret) {
    std::string answer = AskOnPromptLine(f.prompt, secret);
    ClearPromptLines(57);
    return answer;
}

void EditHelp() {
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    // The text attribute is changed for the help page and has to be put back by hand, since
    // RestoreBlock only brings back the screen.
    uint8_t attr = scr::TextAttr;
    scr::SetWindow(1, 1, 80, 25);
    scr::TextAttr = scr::WhiteOnBlack;
    scr::ClearWindow();
    const char* const lines[] = {
        "                           Individual Screen Help",
        "",
        "Select an item to edit by pressing the letter beside the field you want to",
        "change. You are asked for the new value; Enter alone keeps the old one.",
        "",
        "Items shown as [view] open a window of flags or values: type the number of",
        "an entry to toggle or change it, Enter alone closes the window.",
        "",
        "The phone number is typed as digits only; Escape keeps the old number.",
        "A date is typed as MM/DD/YY.",
        "",
        "F10 saves the user and leaves. The user list is not refreshed on return;",
        "a key that redraws the list (Home, for one) shows the new values.",
        "",
    };
    for (const char* line : lines) {
        scr::ConsoleWrite(line);
        scr::ConsoleWrite("\r\n");
    }
    scr::ConsoleWrite("Press any key to continue...");
    (void)scr::GetKey();
    scr::TextAttr = attr;
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

constexpr const char* kInUseTryAgain = "USERLIST.QLM is in use; F10 tries to save again";

// The edit loop on the current buffer; F10 saves and returns.
void EditLoop() {
    UserRecord before = session::CurrentUser();
    UserRecord& u = session::CurrentUser();
    DrawEditorScreen();
    ShowValues(u);
    for (;;) {
        uint8_t key = scr::GetKey();
        if (key == scr::KeyF10) {
            // While the host holds the file the edits stay on the screen for another F10.
            UserRecord after = u;
            if (session::SaveUserRecord(session::CurrentRecordNumber(), before, after,
                                        kInUseTryAgain) != session::SaveResult::kInUse)
                return;
            continue;
        }
        if (key == scr::KeyF1) {
            EditHelp();
            continue;
        }
        if (key < 'A' || key > 'Z') continue;
        const Field& f = kFields[key - 'A'];
        switch (f.kind) {
        case Kind::kText:
        case Kind::kSecret: {
            std::string answer = AskField(f, f.kind == Kind::kSecret);
            if (!answer.empty()) *TextOf(u, f.key) = Cut(answer, size_t(f.capacity));
            ShowValues(u);
            break;
        }
        case Kind::kNumber: {
            std::string answer = AskField(f, false);
            if (!answer.empty()) *NumberOf(u, f.key) = NumberOrZero(answer);
            ShowValues(u);
            break;
        }
        case Kind::kChar: {
            std::string answer = AskField(f, false);
            if (!answer.empty()) u.ClearChar = uint8_t(NumberOrZero(answer) & 0xFF);
            ShowValues(u);
            break;
        }
        case Kind::kPhone: {
            PromptAt(21, 10, LightBlue(), f.prompt);
            uint8_t attr = scr::TextAttr;
            scr::TextAttr = LightBlue();
            (void)ReadPhone(u.Phone);
            scr::TextAttr = attr;
            ClearPromptLines(57);
            scr::CursorOff();
            ShowValues(u);
            break;
        }
        case Kind::kDate: {
            std::string answer = AskField(f, false);
            if (answer.empty()) break;
            double date = 0;
            if (ReadLogonDate(answer, date)) u.LastLogDate = date;
            ShowValues(u);
            break;
        }
        case Kind::kToggle:
            u.Deleted = u.Deleted == 1 ? 0 : 1;
            ShowValues(u);
            break;
        case Kind::kWindow:
            if (key == 'T') BallotsWindow(u);
            if (key == 'U') SetUpsWindow(u);
            if (key == 'Y') MiscIntsWindow(u);
            if (key == 'Z') MiscRealsWindow(u);
            break;
        case Kind::kNone:
            break;
        }
    }
}

const char kNotFound[] = "User not found in the current user file!                 ";

// Offers every user whose name holds the fragment; the number picked, or 0.
int OfferMatches(const std::string& fragment) {
    std::string wanted = scr::UpperCase(fragment);
    int count = session::UserCount();
    for (int n = 1; n <= count; ++n) {
        UserRecord u;
        if (!session::ReadUserRecord(n, u)) break;
        if (scr::UpperCase(u.Name).find(wanted) == std::string::npos) continue;
        scr::FillBlock(11, 11, 1, 58, LightBlue(), ' ');
        scr::WriteAt(11, 12, LightBlue(), "Edit :");
        std::string offer = u.Name + "  [Y,n]";
        scr::WriteAt(11, 19, LightMagenta(), offer);
        PlaceCursor(11, 26 + int(u.Name.size()));
        scr::CursorOn();
        uint8_t key = scr::GetKey();
        scr::CursorOff();
        if (key == 'Y' || key == scr::KeyEnter) return n;
    }
    return 0;
}

int FindByName(const std::string& name) {
    std::string wanted = scr::UpperCase(name);
    int found = 0;
    session::WalkUserFile([&](int n, const uint8_t* record) {
        if (scr::UpperCase(rec::DecodeUserRecord(record).Name) == wanted) found = n;
        return found == 0;
    });
    return found;
}

// The lookup of menu mode: the record number found, 0 for none, -1 for an empty answer.
int Lookup() {
    session::DrawBox(10, 10, 3, 60, Yellow(), Cyan());
    // Numbers are 16-bit: users past the last one are found by name only.
    if (int past = session::UsersPastScreen(); past > 0)
        scr::WriteAt(13, 12, LightBlue(),
                     std::to_string(past) + " users past number " +
                         std::to_string(session::kScreenUsers) + " are found by name only");
    PromptAt(11, 12, LightBlue(), "Enter Name or ID#: ");
    std::string answer = ReadAnswer(LightMagenta());
    scr::CursorOff();
    if (answer.empty()) return -1;
    int n = 0;
    if (ToNumber(answer, n)) {
        if (n < 0) n = -n;
        return n >= 1 && n <= session::ScreenUserCount() ? n : 0;
    }
    std::string name = answer;
    if (name[0] == '+') {
        name.erase(0, 1);
        if (int picked = OfferMatches(name)) return picked;
    }
    return FindByName(name);
}

} // namespace

void EditFromMenu() {
    scr::CellBuffer screen;
    scr::SaveBlock(1, 1, 25, 80, screen);
    scr::CellBuffer block;
    scr::SaveBlock(10, 10, 3, 60, block);
    int n = Lookup();
    if (n > 0 && session::ReadCurrentUser(n)) {
        scr::RestoreBlock(10, 10, 3, 60, block);
        EditLoop();
    } else if (n == 0) {
        scr::FillBlock(11, 11, 1, 58, LightBlue(), ' ');
        scr::WriteAt(11, 12, LightBlue(), kNotFound);
        scr::Pause(2000);
    }
    scr::RestoreBlock(10, 10, 3, 60, block);
    scr::RestoreBlock(1, 1, 25, 80, screen);
}

void EditFromList(int recordNumber) {
    int count = session::ScreenUserCount();
    if (count < 1) return;
    if (recordNumber < 1) recordNumber = 1;
    if (recordNumber > count) recordNumber = count;
    if (!session::ReadCurrentUser(recordNumber)) return;
    EditLoop();
}

} // namespace ue::users
