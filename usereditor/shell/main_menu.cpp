#include "usereditor/shell/main_menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "texts/format.h"
#include "screen/screen.h"
#include "screen/title.h"
#include "usereditor/reports/reports.h"
#include "usereditor/shell/editor_screen.h"
#include "usereditor/shell/user_file.h"
#include "usereditor/users/maintenance.h"
#include "usereditor/users/user_editor.h"
#include "usereditor/users/user_list.h"

namespace ue::shell {

namespace {

const std::vector<std::string> kMainMenu = {
    "    Display Quillmere User List",      "       Edit Individual User",
    "  Delete Individual User From List",   "Global Change of Quillmere User List",
    "  TOP(10) Msg Posters To ASCII File ", "  TOP(10) UpLoaders To ASCII File",
    "  TOP(10) DnLoaders To ASCII File",    "     Help Screen For QlmEditor",
    "     Squash dupe Phone Numbers",       "      FinishUp & Quit QLMUE",
};

// The names on the two monitor screens: first and last name on each.
constexpr std::array<std::string_view, 4> kNameBoxes = {"Maren", "Holloway", "Tobias", "Quint"};

const char* const kHelpParagraphA[] = {
    "[A]  List your user records.  20 records are listed per screen. You may PgUp/",
    "     PgDn, Home, End, J to jump, the arrows to move the bar, Left/Right for",
    "     another layout; D deletes, N marks new, Enter edits the user at the bar.",
};

const char* const kHelpParagraphs[] = {
    "",
    "[B]  Edit one user, found by ID# (record number) or by name in any case. An",
    "     answer beginning with \"+\" looks for that fragment in every name: each",
    "     match is offered in turn, Y or Enter edits it, any other key goes on.",
    "",
    "[C]  Delete one user by exact name (same case) or by ID#. The record stays in",
    "     the user file, marked deleted.",
    "",
    "[D]  Change one field of every user at once: level, max time, last logon or",
    "     file level; or clear one voting booth, one question or the trivia count.",
    "",
    "[E]  Write the ten most active message posters to the file POSTERS.TXT.",
    "",
    "[F]  Write the ten most active uploaders to the file UPLOADS.TXT.",
    "",
    "[G]  Write the ten most active downloaders to the file DNLOADS.TXT.",
    "",
    "[H]  This help screen.",
};

void HelpLine(const char* text) {
    scr::ConsoleWrite(text);
    scr::ConsoleWrite("\r\n");
}

void StartHelpPage() {
    scr::SetWindow(1, 1, 80, 25);
    scr::TextAttr = scr::WhiteOnBlack;
    scr::ClearWindow();
}

void WaitForAnyKey() {
    scr::ConsoleWrite("Press any key to continue...");
    (void)scr::GetKey();
}

void HelpPageOne(bool paragraphAOnly) {
    StartHelpPage();
    HelpLine("                                 Screen 1 Help");
    HelpLine("");
    for (const char* line : kHelpParagraphA) HelpLine(line);
    if (!paragraphAOnly)
        for (const char* line : kHelpParagraphs) HelpLine(line);
    HelpLine("");
    WaitForAnyKey();
}

void RunItem(int item) {
    switch (item) {
    case 1:
        ue::users::UserList();
        break;
    case 2:
        ue::users::EditFromMenu();
        break;
    case 3:
        ue::users::DeleteUser();
        break;
    case 4:
        ue::users::GlobalChange();
        break;
    case 5:
        ue::reports::TopPosters();
        break;
    case 6:
        ue::reports::TopUploaders();
        break;
    case 7:
        ue::reports::TopDownloaders();
        break;
    case 8:
        MainHelp();
        break;
    case 9:
        ue::reports::DuplicateReport();
        break;
    default:
        ue::reports::FinishUpAndQuit();
    }
}

} // namespace

void DrawStatusLine() {
    std::string text = texts::TimeText(texts::CurrentTimeNumber()) + " Quillmere User Editor V1.0";
    // The time text changes length; clear what a longer one left behind.
    scr::FillBlock(24, 2, 1, 78, Colours().status, ' ');
    scr::WriteCentered(24, 2, 79, Colours().status, text);
}

void DrawTitleScreen() {
    const EditorColours& c = Colours();
    DrawBox(1, 1, 25, 80, scr::BlackOnBlack, c.frame);
    scr::DrawComputers(scr::UserEditorPlacement());
    scr::WriteAt(22, 23, scr::WhiteOnBlack, "]=" + std::string(31, '-') + "=[");
    scr::WriteCentered(15, 1, 80, c.frame, "Quillmere V1.0");
    scr::WriteCentered(16, 1, 80, c.frame, "Quillmere User Editor  V1.0");
    scr::WriteCentered(17, 1, 80, c.frame, "By:");
    scr::DrawCreditBoxes(c.error, kNameBoxes);
}

void MainHelp(bool paragraphAOnly) {
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    uint8_t attr = scr::TextAttr;
    HelpPageOne(paragraphAOnly);
    if (!paragraphAOnly) {
        StartHelpPage();
        HelpLine("[I]  Report to ascii file all dupe phone-numbers and passwords");
        HelpLine("[J]  Finish up and exit QLMUE");
        HelpLine("");
        WaitForAnyKey();
    }
    scr::TextAttr = attr;
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

void RunUserEditor() {
    scr::ScreenInit();
    scr::CursorOff();
    scr::FillBlock(1, 1, 25, 80, scr::LightGreyOnBlack, ' ');
    MakeColours();
    (void)OpenUserFile(UserFileRead);
    DrawTitleScreen();
    DrawStatusLine();
    int choice = 1;
    for (;;) {
        choice = MenuPick(choice, kMainMenu, 10, 23, 3, 23, 36, Colours().menuText, false);
        RunItem(choice);
        DrawStatusLine();
    }
}

} // namespace ue::shell
