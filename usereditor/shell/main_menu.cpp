/*
 * Brings the editor up and keeps it running: it prepares the screen and colours, opens the user
 * file for reading, draws the title and then alternates between the main menu and the item picked
 * there. The items live in other modules and share the one open user file. The loop has no exit of
 * its own; the run ends inside the finishing item or when the user file cannot be opened.
 */
#include "usereditor/shell/main_menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "screen/title.h"
#include "texts/format.h"
#include "usereditor/reports/reports.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/main_help.h"
#include "usereditor/session/user_file.h"
#include "usereditor/users/maintenance.h"
#include "usereditor/users/user_editor.h"
#include "usereditor/users/user_list.h"

namespace ue::shell {

namespace {

// The position in this list, counted from 1, is the number RunItem switches on, so the two must be
// reordered together.
const std::vector<std::string> kMainMenu = {
    "    Display Quillmere User List",      "       Edit Individual User",
    "  Delete Individual User From List",   "Global Change of Quillmere User List",
    "  TOP(10) Msg Posters To ASCII File ", "  TOP(10) UpLoaders To ASCII File",
    "  TOP(10) DnLoaders To ASCII File",    "     Help Screen For QlmEditor",
    "     Squash dupe Phone Numbers",       "      FinishUp & Quit QLMUE",
};

// The names on the two monitor screens: first and last name on each.
constexpr std::array<std::string_view, 4> kNameBoxes = {"Maren", "Holloway", "Tobias", "Quint"};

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
        session::MainHelp();
        break;
    case 9:
        ue::reports::DuplicateReport();
        break;
    // Takes the tenth item and also any other answer outside 1 to 9. The menu loop relies on this
    // call to end the program.
    default:
        ue::reports::FinishUpAndQuit();
    }
}

} // namespace

void DrawStatusLine() {
    std::string text = texts::TimeText(texts::CurrentTimeNumber()) + " Quillmere User Editor V1.0";
    // The time text changes length; clear what a longer one left behind.
    scr::FillBlock(24, 2, 1, 78, session::Colours().status, ' ');
    // Columns 2 to 79 are the 78 cells just cleared, so the frame in columns 1 and 80 stays
    // intact.
    scr::WriteCentered(24, 2, 79, session::Colours().status, text);
}

// The frame spans the whole 25 x 80 screen and is drawn first, so that the rest lands on top of
// it.
void DrawTitleScreen() {
    const session::EditorColours& c = session::Colours();
    session::DrawBox(1, 1, 25, 80, scr::BlackOnBlack, c.frame);
    scr::DrawComputers(scr::UserEditorPlacement());
    // The cable is 2 + 31 + 2 = 35 characters long and fills columns 23 to 57.
    scr::WriteAt(22, 23, scr::WhiteOnBlack, "]=" + std::string(31, '-') + "=[");
    scr::WriteCentered(15, 1, 80, c.frame, "Quillmere V1.0");
    scr::WriteCentered(16, 1, 80, c.frame, "Quillmere User Editor  V1.0");
    scr::WriteCentered(17, 1, 80, c.frame, "By:");
    scr::DrawCreditBoxes(c.error, kNameBoxes);
}

void RunUserEditor() {
    scr::ScreenInit();
    scr::CursorOff();
    scr::FillBlock(1, 1, 25, 80, scr::LightGreyOnBlack, ' ');
    // Must precede the title and the status line, which take their colours from session::Colours.
    // The result of the open that follows can be dropped because a refused read open ends the
    // program itself.
    session::MakeColours();
    (void)session::OpenUserFile(session::UserFileRead);
    DrawTitleScreen();
    DrawStatusLine();
    int choice = 1;
    for (;;) {
        // The last choice goes back in as the starting item, so the menu reopens on what was run
        // last.
        choice = session::MenuPick(choice, kMainMenu, 10, 23, 3, 23, 36,
                                   session::Colours().menuText, false);
        RunItem(choice);
        // The clock does not tick by itself; it is brought up to date here after each item.
        DrawStatusLine();
    }
}

} // namespace ue::shell
