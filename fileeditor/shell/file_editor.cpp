/*
 * Draws the picker screen once, then loops: the picker comes back with a request for the area menu
 * or with a chosen area, which is held, restored if need be, opened, listed, closed and released.
 * The hold spans the restore, the open and the listing, so a path that obtained it gives it up
 * before the next pick. The screen is saved before an area is touched and put back afterwards, so
 * the picker finds its list unchanged.
 */
#include "fileeditor/shell/file_editor.h"

#include <cstdint>
#include <string>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/areas/area_menu.h"
#include "fileeditor/directory/area_hold.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/file_list_screen.h"
#include "fileeditor/session/area_list_image.h"
#include "fileeditor/session/colours.h"
#include "fileeditor/session/exit.h"
#include "fileeditor/shell/area_picker.h"
#include "screen/frames.h"
#include "screen/screen.h"
#include "screen/title.h"

namespace fe::shell {

namespace {

constexpr uint8_t kMainAttr = fe::session::kColours.main;
constexpr uint8_t kBorderAttr = fe::session::kColours.border;
constexpr uint8_t kPromptAttr = fe::session::kColours.prompt;

// The exit's close of the current directory file: the main loop's to open and close.
bool CloseOpenDirectory() {
    // The result tells the exit whether a directory was open; with only the area list showing
    // there is none to close.
    if (!fe::dir::DirectoryOpen()) return false;
    fe::dir::CloseDirectory();
    return true;
}

void DrawScreenFrame() {
    scr::DrawFrame(1, 1, 25, 80, kMainAttr, scr::BlackOnBlack, scr::FrameStyle(1), true, "");
    // After the frame, because the title overwrites part of the top border in row 1.
    scr::WriteCentered(1, 1, 80, kMainAttr, "[ File Areas ]");
}

void ClearScreen() {
    // Column comes before row here, the reverse of the block and frame calls.
    scr::SetWindow(1, 1, 80, 25);
    scr::ClearWindow();
}

// The chosen area has no usable DIR.QLM: say so and leave the key for the picker.
void MissingDirectoryWindow(int area) {
    scr::FramedBox(12, 6, 6, 69, kMainAttr, kBorderAttr, scr::FrameStyle(1));
    scr::WriteCentered(14, 1, 80, kBorderAttr, fe::areas::AreaDirectoryFile(area));
    scr::WriteCentered(15, 1, 80, kBorderAttr,
                       "not found in " + fe::areas::AreaDescription(area) + " directory");
    // The key is only waited for, not read, so the next PickArea receives it and acts on it.
    scr::WriteCentered(16, 1, 80, kBorderAttr, "press any key to continue.");
    while (!scr::KeyReady()) scr::Pause(20);
}

} // namespace

// The list is drawn first because that sets LastListRow, which bounds the block saved here; frame
// and pictures may then overwrite it.
void DrawPickerScreen() {
    fe::areas::LoadAreaTable();
    DrawAreaList();
    int last = fe::session::LastListRow();
    scr::CellBuffer block{};
    scr::SaveBlock(2, 2, last, 78, block);
    DrawScreenFrame();
    scr::DrawPictures();
    DrawStartInformationLines();
    scr::RestoreBlock(2, 2, last, 78, block);
}

int RunFileEditor(int argc, char** argv) {
    scr::ScreenInit();
    (void)scr::QueryVideoMode();
    scr::TextAttr = kPromptAttr;
    ResetPicker();
    fe::session::SetCloseOpenDirectory(CloseOpenDirectory);
    scr::HideCursor();
    ClearScreen();
    fe::areas::SetCurrentArea(1);
    // Needed before the first drawing, whose information lines use the free space as last
    // computed.
    ComputeFreeSpace(0);
    DrawPickerScreen();
    // Must follow ResetPicker, which drops a pending argument.
    if (argc > 1) SetCommandLineArgument(argv[1]);
    for (;;) {
        scr::TextAttr = kMainAttr;
        PickArea();
        if (AreaMenuRequested()) {
            fe::areas::AreaMenu(DrawPickerScreen);
            ClearAreaMenuRequest();
            continue;
        }
        scr::CellBuffer saved{};
        scr::SaveBlock(1, 1, 25, 80, saved);
        int area = fe::areas::CurrentArea();
        const std::string& path = fe::areas::AreaPath(area);
        // qlmtool's upkeep of the area: its entries are being renumbered.
        if (!fe::dir::HoldArea(path)) {
            scr::FileErrorBox("The area is in use by another program; try again later");
            scr::RestoreBlock(1, 1, 25, 80, saved);
            continue;
        }
        if (fe::dir::RestoreDirectoryFile(path))
            scr::FileErrorBox(path + "\\DIR.QLM restored from DIR.TMP");
        // A DIR.QLM on a read-only file or drive opens read-only: the area is then shown, and
        // nothing in it is changed.
        if (fe::dir::OpenDirectoryOrReadOnly(path) != 0) {
            // Released before the window waits for a key, so the area is not held meanwhile.
            fe::dir::ReleaseArea();
            MissingDirectoryWindow(area);
            scr::RestoreBlock(1, 1, 25, 80, saved);
            continue;
        }
        fe::dir::FileListScreen();
        scr::RestoreBlock(1, 1, 25, 80, saved);
        // Closed while still held, so no other holder meets an open directory file.
        fe::dir::CloseDirectory();
        fe::dir::ReleaseArea();
    }
}

} // namespace fe::shell
