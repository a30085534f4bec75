/*
 * Runs the file list of one area as a loop that draws a page, takes a key and carries out its
 * action. The visible page is held in top and bottom, and the redraw flag tells the next turn
 * whether the screen still matches them. Operations on entries live elsewhere and share the open
 * directory and its changed flag with this loop. Both ways out, F10 and declining to add to an
 * empty directory, pass through LeaveList, which compacts the directory if something changed. A
 * read-only area has its writing keys stopped before they reach an operation.
 */
#include "fileeditor/directory/file_list_screen.h"

#include <cstdint>
#include <string>

#include "fileeditor/arc/archive_menu.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/sort_keys.h"
#include "fileeditor/directory/entry_edit.h"
#include "fileeditor/directory/file_list_help.h"
#include "fileeditor/directory/file_list_page.h"
#include "fileeditor/directory/move_copy.h"
#include "screen/field_editor.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::dir {

namespace {

constexpr char kInUseNotCompacted[] = "DIR.QLM is in use by another program: not compacted";
constexpr char kInUseNotSorted[] = "DIR.QLM is in use by another program: not sorted";

// The empty directory's question; true when the operator chose to add a file. A read-only
// area takes no file: it says so instead of asking.
bool OfferAdd() {
    scr::WriteAt(7, 2, scr::WhiteOnBlack, "No Files Found In DIR.QLM!");
    scr::Pause(3000);
    if (DirectoryReadOnly()) {
        scr::FileErrorBox(fe::arc::kReadOnlyAreaNotice);
        return false;
    }
    scr::WriteAt(7, 2, scr::WhiteOnBlack, "ADD a file at this time?  [Y,n] ");
    scr::ConsoleWrite("\a");
    uint8_t key = scr::GetKey();
    // Enter counts as yes, as the capital Y in the prompt suggests; with another key the caller
    // leaves the list.
    return key == 'Y' || key == scr::KeyEnter;
}

// Jump: asks until a number from 5 to count - 5 comes; returns the new top entry.
int AskJump(int count) {
    int row = scr::CursorRow(), col = scr::CursorColumn();
    // There is no way to cancel: an empty or unusable answer asks again. The count must be at
    // least 10, or no number could pass the range test and the loop would not end; the caller asks
    // only above 12.
    for (;;) {
        // A long answer wraps out of the box; each attempt starts on the rows as they were.
        scr::CellBuffer rows;
        scr::SaveBlock(15, 1, 4, 80, rows);
        scr::FramedBox(15, 30, 3, 20, scr::YellowOnBlack, scr::BlueOnGreen, scr::FrameStyle(1));
        scr::WriteAt(16, 31, scr::WhiteOnBlack, "Jump To File:");
        scr::SetCursor(16, 45);
        scr::NormalCursor();
        std::string line = scr::ReadLine();
        scr::HideCursor();
        scr::RestoreBlock(15, 1, 4, 80, rows);
        if (line.size() > 80) line.resize(80);
        int n = 0;
        // The range keeps the page full on both sides of the entry. With 20 entries 5 to 15 are
        // accepted, and 15 gives a page from 11 to 19.
        if (!line.empty() && scr::ConvertNumber(line, n) && n >= 5 && n <= count - 5) {
            scr::MoveCursor(col, row);
            // Four entries stand above n on a page of nine, which puts it in the middle.
            return n - 4;
        }
    }
}

// Leaving the list compacts a changed directory; while another process holds it, the marks
// stay for the next time. Nothing in a read-only area can have been marked.
void LeaveList(const std::string& path) {
    if (DirectoryReadOnly()) return;
    if (DirectoryChanged() && !CompactDirectory(path)) scr::FileErrorBox(kInUseNotCompacted);
}

// The keys that write the directory or the area's files: in a read-only area they only say so.
bool Writes(uint8_t key) {
    // F3 is absent because a copy leaves this area's directory and files alone; CopyEntry checks
    // the destination for itself.
    switch (key) {
    case scr::KeyF2:
    case scr::KeyF4:
    case scr::KeyF5:
    case scr::KeyF6:
    case scr::KeyF7:
    case scr::KeyF8:
    case 'C':
        return true;
    default:
        return false;
    }
}

} // namespace

void FileListScreen() {
    const int area = fe::areas::CurrentArea();
    const std::string name = fe::areas::AreaDescription(area);
    const std::string path = fe::areas::AreaPath(area);
    // Cleared on entry so that LeaveList compacts only for changes made during this visit.
    SetDirectoryChanged(false);
    int top = 1;
    int bottom = 9;

    scr::FillBlock(1, 1, 25, 80, scr::YellowOnBlack, ' ');
    DrawListFrame(DirectoryReadOnly());
    bool redraw = true;
    for (;;) {
        if (redraw) {
            scr::SetCursor(5, 1);
            if (EntryCount() == 0) {
                if (!OfferAdd()) break;
                AddEntry();
                top = 1;
                bottom = 9;
                // Goes back to the count test with redraw still set, so if nothing was added the
                // question comes again instead of an empty page.
                continue;
            }
            // The paging keys may leave top at 0 or below, and this is the one place that corrects
            // it. With 5 entries End sets top to -3, which becomes a page from 1 to 9 here.
            if (top < 1) {
                top = 1;
                bottom = 9;
            }
            DrawPage(name, path, top, bottom);
        }
        // A redraw is assumed for every key; a case that leaves the screen valid has to clear the
        // flag itself.
        redraw = true;
        // Taken before the key's action, so it serves the paging below but is out of date once an
        // operation has added entries. The next turn reads it anew.
        const int count = EntryCount();
        uint8_t key = scr::GetKey();
        if (DirectoryReadOnly() && Writes(key)) {
            scr::FileErrorBox(fe::arc::kReadOnlyAreaNotice);
            // The page is not redrawn and top has not moved, so skipping the update of bottom at
            // the end of the loop does no harm.
            redraw = false;
            continue;
        }
        switch (key) {
        case scr::KeyF1:
            FileListHelp();
            redraw = false;
            break;
        case scr::KeyF2:
            MoveEntries();
            break;
        case scr::KeyF3:
            CopyEntry();
            break;
        case scr::KeyF4:
            AddEntry();
            break;
        case scr::KeyF5:
            DeleteEntry();
            break;
        case scr::KeyF6:
            ModifyEntry();
            break;
        case scr::KeyF7:
            if (!SortDirectory(path)) scr::FileErrorBox(kInUseNotSorted);
            break;
        case scr::KeyF8:
            SetGlobalCost();
            break;
        case scr::KeyF9: {
            scr::CellBuffer saved;
            // The archive menu gets the whole screen; restoring it afterwards spares reading the
            // page's entries and files again.
            scr::SaveBlock(1, 1, 25, 80, saved);
            fe::arc::OpenArchiveMenu(path, OpenDirectoryFile());
            scr::RestoreBlock(1, 1, 25, 80, saved);
            redraw = false;
            break;
        }
        case scr::KeyF10:
            LeaveList(path);
            return;
        case scr::KeyHome:
            top = 1;
            break;
        case scr::KeyUp:
            if (top != 1) --top;
            break;
        case scr::KeyPgUp:
            // Steps back ten entries, one more than a page holds. From top 9 this gives -1, which
            // the next draw turns into 1.
            top = top < 9 ? 1 : top - 10;
            break;
        case scr::KeyDown:
            // Stops once the last entry is visible, so the list does not scroll into blank rows.
            if (bottom < count) ++top;
            break;
        case scr::KeyPgDn:
            // Near the end the last nine entries are shown instead of a partly filled page. With
            // 20 entries the tops are 1, 10 and then 12, not 19.
            if (bottom + 9 >= count) {
                top = count - 8;
            } else {
                top = bottom + 1;
            }
            break;
        case scr::KeyEnd:
            top = count - 8;
            break;
        case 'C':
            if (int kept = UpperCaseNames().kept) scr::FileErrorBox(upkeep::KeptInLowerCaseNotice(kept));
            redraw = false;
            break;
        case 'J':
            // In a shorter list the key does nothing, which also keeps AskJump from being given a
            // range without a valid answer.
            if (count > 12) {
                top = AskJump(count);
            } else {
                redraw = false;
            }
            break;
        default:
            redraw = false;
            break;
        }
        // Cases change only top; bottom follows from it here, so a page spans nine entries
        // whichever key was pressed.
        bottom = top + 8;
    }
    LeaveList(path);
}

} // namespace fe::dir
