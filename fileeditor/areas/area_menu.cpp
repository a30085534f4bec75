/*
 * Runs the area maintenance screens: a menu loop hands control to the add, delete and modify
 * dialogs and has the picker redrawn after each. The dialogs take input through small helpers for
 * typed lines, area numbers and levels, then change FILEAREA.QLM through the record operations of
 * area_list.h, which need the list opened first. Area numbers are checked against the loaded
 * table, while records are read from and written to the file itself. An empty answer to a dialog's
 * first question leaves the records as they were.
 */
#include "fileeditor/areas/area_menu.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/directory_file.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/session/area_list_image.h"
#include "fileeditor/session/colours.h"
#include "platform/dos.h"
#include "records/file_record.h"
#include "screen/field_editor.h"
#include "screen/frames.h"
#include "screen/screen.h"
#include "texts/format.h"

namespace fe::areas {

namespace {

constexpr uint8_t kMainAttr = fe::session::kColours.main;
constexpr uint8_t kBorderAttr = fe::session::kColours.border;
constexpr uint8_t kPromptAttr = fe::session::kColours.prompt;
constexpr uint8_t kMenuBarAttr = fe::session::kColours.menuBar;

constexpr uint8_t kNumberAttr = scr::LightRedOnBlack; // the number of the area being removed
constexpr char kReadOnlyDirectoryFile[] = "DIR.QLM there is read-only: so is the File Area.";

const char* Double() { return scr::FrameStyle(1); }

void Prompt(int row, int col, std::string_view text) { scr::WriteAt(row, col, kPromptAttr, text); }

void Blank(int row, int col, int n) { scr::WriteAt(row, col, kPromptAttr, scr::Blanks(n)); }

// Pads but never cuts, so a message written over a longer one leaves none of the old text behind:
// the 25 characters of "shared by two File Areas." grow to 49.
std::string Padded(std::string_view text, int width) {
    std::string s(text);
    if (static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
    return s;
}

// A line typed with echo at (row, col), white on black, with the cursor shown meanwhile.
std::string ReadTypedLine(int row, int col) {
    // TextAttr is set first so that the echo gets the prompt colour. MoveCursor takes the column
    // before the row, the reverse of WriteAt.
    scr::TextAttr = kPromptAttr;
    scr::MoveCursor(col, row);
    scr::NormalCursor();
    std::string line = scr::ReadLine();
    scr::HideCursor();
    return line;
}

// Asks at (row, col), after the prompt at promptCol, until a number 1..AreaCount() is typed (first
// two characters used). 0 when the answer is empty: the operator leaves the dialog.
int ReadAreaNumber(int row, int promptCol, int col, std::string_view blankPrompt) {
    for (;;) {
        // Written again on every pass because its trailing blanks wipe the rejected entry.
        Prompt(row, promptCol, blankPrompt);
        // Two characters are enough for 50 areas; a longer entry is cut, so "123" counts as 12.
        // With an empty table no number passes, and only an empty answer leaves the loop.
        std::string line = ReadTypedLine(row, col).substr(0, 2);
        if (scr::TrimBlanks(line).empty()) return 0;
        int n = 0;
        if (scr::ConvertNumber(line, n) && n >= 1 && n <= AreaCount()) return n;
    }
}

// The delete dialog's "Removing Area" line, blanked after each rename.
int DeleteLineRow() { return fe::session::LastListRow() + 5; }
// The removal hook takes no arguments, so the row is worked out again; it must stay equal to the
// last + 5 used in DeleteArea.
void BlankDeleteLine() { Blank(DeleteLineRow(), 5, 49); }

// Redraws the whole box from the record, so ModifyArea shows an edit simply by calling this again.
// The digits in the labels must match the keys of its switch.
void ShowAreaRecord(const rec::AreaRecord& r) {
    scr::FramedBox(10, 20, 10, 41, kMainAttr, kBorderAttr, Double());
    struct Line {
        int row;
        const char* label;
        std::string value;
    };
    const Line lines[] = {
        {11, "1:Description: ", r.Description},
        {12, "2:Area Path: ", r.AreaPath},
        {13, "3:Upload Level: ", std::to_string(r.UploadLevel)},
        {14, "4:Access Level: ", std::to_string(r.AccessLevel)},
        {15, "Last File Date: ", texts::DateText(r.LastFileDate)},
        {16, "Last File Time: ", texts::TimeText(r.LastFileTime)},
    };
    for (const Line& l : lines) {
        std::string label = l.label;
        scr::WriteAt(l.row, 21, kMainAttr, label);
        // Values stay inside the box (its right border is column 60).
        int col = 21 + static_cast<int>(label.size());
        // The 15 characters of "1:Description: " put the value at column 36, which leaves 60 - 36
        // = 24 characters, columns 36 to 59.
        scr::WriteAt(l.row, col, kMainAttr, l.value.substr(0, 60 - col));
    }
    scr::WriteAt(19, 16, kBorderAttr, "[ Press Number Key of Field to Modify f10=exit ]");
}

// Edits a text field of the modify dialog on row 18: the entry starts after the label and is 25
// wide; an empty entry keeps the field. Then blanks cells of the row.
void EditAreaText(std::string_view label, int blanks, std::string& field) {
    scr::WriteAt(18, 21, kMainAttr, label);
    std::string text = scr::EditText(18, 21 + static_cast<int>(label.size()), 25, "");
    // The editor starts from an empty string, so an accepted entry replaces the whole text instead
    // of amending it.
    if (!text.empty()) field = text.substr(0, rec::kAreaTextCap);
    Blank(18, 21, blanks);
}

// Edits a level field of the modify dialog: asks again until a whole number or an empty first
// entry. Returns false when the first entry was empty.
bool EditLevel(const char* label, int col, uint8_t& level) {
    scr::TextAttr = kPromptAttr;
    scr::WriteAt(18, 21, kMainAttr, label);
    bool first = true;
    for (;;) {
        std::string entry = scr::EditText(18, col, 3, "");
        int value = 0;
        // Any non-empty entry clears first, so once "abc" has been refused an empty entry no
        // longer cancels, and the loop ends only with a number.
        if (entry.empty() && first) break;
        first = false;
        if (!entry.empty() && scr::ConvertNumber(entry, value)) {
            level = LevelOf(value);
            Blank(18, 21, 39);
            return true;
        }
    }
    Blank(18, 21, 39);
    return false;
}

bool ParentUsable(const std::string& path) {
    // The drive must exist; the directory itself may be made by us.
    return dos::DriveExists(dos::DriveOf(path));
}

} // namespace

// Clamps at the top only: 300 gives 255, while negative values wrap, so -1 gives (-1 + 256) % 256
// = 255 and -256 gives 0. The added 256 is needed because % keeps the sign of a negative operand
// in C++.
uint8_t LevelOf(int value) {
    if (value > 255) return 255;
    return static_cast<uint8_t>(((value % 256) + 256) % 256);
}

// The caller places the cursor and sets TextAttr beforehand. The position is remembered so that
// each retry starts where the first entry did.
uint8_t ReadLevel() {
    int col = scr::CursorColumn();
    int row = scr::CursorRow();
    for (;;) {
        scr::NormalCursor();
        std::string line = scr::ReadLine();
        scr::HideCursor();
        int value = 0;
        if (scr::ConvertNumber(line, value)) return LevelOf(value);
        scr::NoticeBox("Number not valid!");
        scr::MoveCursor(col, row);
    }
}

// Appends the record as its last step, so giving up on the description, path or directory adds
// nothing to the list. It opens the list itself, which is why LoadAreaTable closes a just-created
// one before calling it, and each return closes it again.
void AddArea() {
    OpenAreaList();
    rec::AreaRecord r;
    scr::FramedBox(10, 2, 5, 78, kMainAttr, kBorderAttr, Double());
    // Checked before any question is asked, because AppendArea silently drops a record once the
    // list holds 50.
    if (AreaListRecords() >= kMaxAreas) {
        CloseAreaList();
        scr::AlertBox("The area list is full: 50 File Areas at most.");
        return;
    }
    Prompt(11, 5, "Enter Area's Name/Description");
    r.Description = ReadTypedLine(13, 5).substr(0, rec::kAreaTextCap);
    if (r.Description.empty() || r.Description == " ") {
        CloseAreaList();
        return;
    }
    Blank(13, 5, 49);
    Blank(11, 5, 31);
    Prompt(11, 5, "Enter Complete DOS Path e.g. [ d:\\path ]   etc...");
    r.AreaPath = scr::TrimBlanks(ReadTypedLine(13, 5).substr(0, rec::kAreaTextCap));
    if (r.AreaPath.find('\\') == std::string::npos || r.AreaPath.find(':') == std::string::npos) {
        CloseAreaList();
        scr::AlertBox("Invalid PATH format error! \"?:\\xxxx\\xxxx\" etc...");
        return;
    }
    // The check above guarantees a backslash and a colon, so back() never meets an empty string.
    // The trailing backslash goes because "\DIR.QLM" is appended: "D:\NEW\" becomes "D:\NEW", then
    // "D:\NEW\DIR.QLM".
    if (r.AreaPath.back() == '\\') r.AreaPath.pop_back();
    Blank(13, 5, 49);
    Blank(11, 5, 49);

    std::string dirFile = r.AreaPath + "\\DIR.QLM";
    dos::File f;
    datafiles::DirectoryFile there;
    // A DIR.QLM that opens is closed again and kept as the new area's file; only the other branch
    // creates anything. The read-only state is asked for before the close, while the handle is
    // still open.
    if (!datafiles::OpenDirectoryOrReadOnly(there, r.AreaPath)) {
        // One that cannot be written (a CD-ROM's) makes a read-only area: it is used as it is.
        const bool readOnly = datafiles::OpenedReadOnly(there);
        (void)datafiles::CloseDirectory(there);
        if (readOnly) {
            Prompt(11, 5, Padded(kReadOnlyDirectoryFile, 49));
        } else {
            Prompt(11, 5, "Area in use by another FILE AREA. DIR.QLM is now ");
            Prompt(12, 5, Padded("shared by two File Areas.", 49));
        }
        scr::Pause(5000);
        Blank(12, 5, 49);
        Blank(11, 5, 49);
    } else {
        // A failed MakeDir is not final, since the directory may already exist and lack only its
        // DIR.QLM. The result just picks the message; creating the file decides whether the area
        // is added.
        bool made = dos::MakeDir(r.AreaPath) == dos::kOk;
        Prompt(13, 5,
               Padded(made ? "New Directory and DIR.QLM Created." : "Attempting to create DIR.QLM",
                      49));
        // Never truncate a DIR.QLM that exists but cannot be opened (read-only, say).
        bool created = ParentUsable(r.AreaPath) && !dos::Exists(dirFile) &&
                       dos::Create(f, dirFile, rec::kFileRecordSize) == dos::kOk;
        // A failed close counts as not created, so the area is refused.
        if (created) created = dos::Close(f) == dos::kOk;
        scr::Pause(1000);
        Blank(13, 5, 49);
        Blank(11, 5, 49);
        if (!created) {
            CloseAreaList();
            scr::AlertBox("Cannot open or create DIR.QLM there! Area not added.");
            return;
        }
    }

    Prompt(11, 5, "Enter Required UpLoad Level \"1-255\"");
    scr::TextAttr = kPromptAttr;
    scr::MoveCursor(5, 13);
    r.UploadLevel = ReadLevel();
    Blank(13, 5, 49);
    Blank(11, 5, 35);
    Prompt(11, 5, "Enter Required Access Level \"1-255\"");
    scr::TextAttr = kPromptAttr;
    scr::MoveCursor(5, 13);
    r.AccessLevel = ReadLevel();
    scr::HideCursor();
    r.LastFileDate = texts::CurrentDateNumber();
    r.LastFileTime = texts::CurrentTimeNumber();
    AppendArea(r);
    CloseAreaList();
}

void DeleteArea() {
    int last = fe::session::LastListRow();
    scr::FramedBox(last + 2, 2, 5, 78, kMainAttr, kBorderAttr, Double());
    Prompt(last + 3, 5, "Enter Area Number To Delete");
    int n = ReadAreaNumber(last + 5, 5, 7, "#:" + scr::Blanks(48));
    Blank(last + 5, 5, 49);
    // Returns before OpenAreaList, so leaving the dialog here has no list to close.
    if (n == 0) return;
    OpenAreaList();
    // Written in three pieces to give the number its own colour: 14 characters from column 5 end
    // at 18, a two-digit number fills 19 and 20, and the rest starts at 22.
    Prompt(last + 5, 5, "Removing Area ");
    scr::WriteAt(last + 5, 19, kNumberAttr, std::to_string(n));
    Prompt(last + 5, 22, "from your FILEAREA.QML file");
    RemoveArea(n, BlankDeleteLine);
}

void ModifyArea() {
    scr::FramedBox(15, 33, 8, 16, kMainAttr, kBorderAttr, Double());
    Prompt(17, 34, " Modify  Area");
    int n = ReadAreaNumber(19, 36, 39, "#:     ");
    if (n == 0) return;
    OpenAreaList();
    // Edits gather in this copy and reach the file in the single WriteArea after the loop.
    rec::AreaRecord r = ReadArea(n);
    for (;;) {
        ShowAreaRecord(r);
        uint8_t key = scr::GetKey();
        // F10 is the only way out of the loop, and the record is then written back whether or not
        // a field changed.
        if (key == scr::KeyF10) break;
        scr::TextAttr = kPromptAttr;
        switch (key) {
        case '1':
            EditAreaText("Description: ", 40, r.Description);
            break;
        case '2':
            EditAreaText("Area Path: ", 39, r.AreaPath);
            break;
        case '3':
            // The result can be ignored: when EditLevel returns false it has left the level
            // untouched.
            EditLevel("Upload Level: ", 35, r.UploadLevel);
            break;
        case '4':
            EditLevel("Access Level: ", 35, r.AccessLevel);
            break;
        default:
            break;
        }
    }
    WriteArea(n, r);
    CloseAreaList();
}

void AreaMenu(void (*drawPickerScreen)()) {
    static const std::vector<std::string> items = {"Add an Area", "Delete Area", "Modify Area",
                                                   "Exit - Quit"};
    scr::CellBuffer saved{};
    scr::SaveBlock(1, 1, 25, 80, saved);
    // The bar starts on "Exit - Quit", the fourth item counting from 1.
    int selection = 4;
    for (;;) {
        scr::FramedBox(15, 33, 8, 16, kMainAttr, kBorderAttr, Double());
        int chosen = scr::VerticalMenu(selection, items, 35, 17, 34, 14, kMainAttr, kMenuBarAttr);
        if (chosen != 0) selection = chosen; // Escape keeps the bar where it was
        switch (chosen) {
        case 1:
            AddArea();
            break;
        case 2:
            DeleteArea();
            break;
        case 3:
            ModifyArea();
            break;
        default:
            break;
        }
        // The dialogs draw over the picker, so it is redrawn after each pass, Escape included, and
        // saved again. The block restored on exit is therefore this fresh screen, not the one
        // saved on entry.
        drawPickerScreen();
        scr::SaveBlock(1, 1, 25, 80, saved);
        if (chosen == 4) {
            scr::RestoreBlock(1, 1, 25, 80, saved);
            return;
        }
    }
}

} // namespace fe::areas
