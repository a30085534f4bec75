/*
 * Runs the dialogs that add, delete and modify an entry of the current area's directory and that
 * set one cost for all entries. Each dialog saves the screen, asks in a framed window, and
 * restores the screen at its end. Entries are addressed by number and pass through the shared
 * current record: ReadEntry fills it, the dialog changes it, WriteEntry or MarkEntry stores it.
 * Add, delete and modify then set the changed flag.
 */
#include "fileeditor/directory/entry_edit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/entry_names.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/dialog_window.h"
#include "fileeditor/directory/open_directory.h"
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "screen/file_picker.h"
#include "texts/format.h"
#include "screen/frames.h"
#include "screen/screen.h"
#include "upkeep/entries.h"

namespace fe::dir {

namespace {

constexpr uint8_t kText = scr::YellowOnBlack;
constexpr uint8_t kBorder = scr::BlueOnGreen;
constexpr uint8_t kValue = scr::WhiteOnBlack;

std::string CurrentAreaPath() { return fe::areas::AreaPath(fe::areas::CurrentArea()); }

void ShowFields(const rec::FileRecord& copy) {
    // Rows 3 to 11 are wiped before each redraw, so a shorter value leaves no tail of a longer
    // one. Row 12 is left out because it carries the f10 line.
    for (int row = 3; row <= 11; ++row) ClearRow(row, 3, 73);
    Say(3, 3, "1.] " + copy.FileName);
    Say(4, 3, "2.] " + copy.Description);
    Say(5, 3, std::string("3.] Private File: ") + (copy.Private == 1 ? "Yes" : "No"));
    Say(6, 3, "4.] UpLoaded By: " + copy.Uploader);
    Say(7, 3, "5.] DownLoaded: " + std::to_string(copy.DownloadCount));
    Say(8, 3, "6.]       Cost: " + std::to_string(copy.Cost));
}

// Indexed by field number minus 1. The third is no question, as field 3 is switched without a
// typed answer.
const char* const kFieldPrompts[] = {"New File Name: ", "New Desc: ",       "Ok",
                                     "New UpLoader: ",  "# of DownLoads: ", "New Cost: "};

// Reads field 1, 2 or 4 into the copy; an empty line puts the stored value back.
void EditText(std::string& field, const std::string& stored, size_t cap) {
    std::string line = scr::ReadLine();
    if (line.size() > cap) line.resize(cap);
    // The way back is to the value on file, not to the last one typed: after entering A.ZIP, an
    // empty line on the same field brings the stored name back.
    field = line.empty() ? stored : line;
}

} // namespace

std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    if (dos::Failure f = upkeep::ListedNames(OpenDirectoryFile(), names))
        platform::RuntimeError(f);
    return names;
}

std::vector<std::string> NeverOfferedNames(const std::string& areaPath) {
    // Asked once, since the answer holds for each name found in this directory.
    const bool home = dos::IsHomeDirectory(areaPath);
    std::vector<std::string> names;
    dos::SearchRec found;
    for (int rc = dos::FindFirst(InArea(areaPath, "*.*"), dos::kAnyFile, found); rc == dos::kOk;
         rc = dos::FindNext(found)) {
        if (datafiles::EntryFileBarFor(found.name, home) != datafiles::EntryFileBar::kNone)
            names.push_back(scr::UpperCase(found.name));
    }
    return names;
}

void AddEntry() {
    scr::CellBuffer saved;
    SaveScreen(saved);
    std::vector<std::string> names = ListedNames();
    const std::string path = CurrentAreaPath();
    // The names already listed and the barred ones go to the picker as one list.
    for (std::string& n : NeverOfferedNames(path)) names.push_back(std::move(n));
    Sound(2400, 50);
    DrawWindow(7);
    Say(3, 30, "\"ESC\"  key to Abort!");
    Say(3, 3, "Select File Name: ");
    std::string name = scr::UpperCase(scr::PickFile(InArea(path, "*.*"), names));
    ClearRow(4, 3, 29);
    if (name.empty()) {
        scr::FramedBox(3, 60, 3, 14, kBorder, kText, scr::FrameStyle(1));
        scr::WriteAt(4, 61, kBorder, "NO NEW FILES");
        scr::Pause(2000);
        scr::HideCursor();
    } else if (datafiles::ReadsAsMark(name)) {
        // Entered upper-cased, it would be dropped with the marked entries.
        scr::FileErrorBox(upkeep::ReadsAsMarkNotice(name));
    } else {
        scr::WriteAt(3, 20, kValue, name + scr::Blanks(28));
        Say(4, 3, "Desc.: ");
        std::string description = ReadLineAt(4, 10, rec::kDescriptionCap);
        Say(5, 3, "Cost: ");
        // Cost and uploader are only displayed; the name and the description are the two values
        // handed to NewEntryRecord.
        scr::WriteAt(5, 9, kValue, texts::RightAligned(1, 3));
        Say(6, 3, "UpLoader: ");
        scr::WriteAt(6, 13, kValue, "SYSOP");
        if (AskYes(7, 3, "Add " + name + " to area directory  [Y,n]", 3)) {
            if (AppendEntry(upkeep::NewEntryRecord(name, description))) {
                // Set only once the record is written, so a lock that could not be had does not
                // set the flag.
                SetDirectoryChanged(true);
            } else {
                scr::FileErrorBox("DIR.QLM is in use by another program: nothing added");
            }
        }
    }
    if (DirectoryChanged()) fe::areas::StampLastFileDate(fe::areas::CurrentArea());
    RestoreScreen(saved);
}

void DeleteEntry() {
    scr::CellBuffer saved;
    SaveScreen(saved);
    for (;;) {
        Sound(2400, 50);
        DrawWindow(5);
        ClearRow(5, 5, 28);
        Say(5, 5, "Carriage Return to Abort!");
        Say(3, 5, "File Number to DELETE: ");
        int n = ReadNumberAt(3, 28);
        // A number outside the directory, 0 included, leaves the dialog. ModifyEntry differs:
        // there only 0 leaves and other wrong numbers are asked again.
        if (n < 1 || n > EntryCount()) break;

        ReadEntry(n);
        // Name and path are taken now because MarkEntry later replaces FileName in the shared
        // record with the marker.
        std::string name = scr::UpperCase(CurrentEntry().FileName);
        std::string path = InArea(CurrentAreaPath(), name);
        ClearRow(4, 5, 29);
        ClearRow(5, 5, 28);
        // A refusal changes nothing and starts again with the number question.
        if (!AskYes(4, 5, "DELETE  " + name + "  [Y,n] ", 6)) continue;
        ClearRow(4, 5, 52);
        Say(4, 5, "DELETE  File from the disk  [Y,n] ");
        scr::SetCursor(4, 40);
        scr::NormalCursor();
        uint8_t key = scr::GetKey();
        scr::HideCursor();
        bool eraseFile = key == 'Y' || key == scr::KeyEnter;
        Say(5, 5, "Deleting File I.A.W. your request.");
        // Worked out before the marking for the same reason: afterwards FileName would be the
        // marker and the test would judge that instead of the file.
        const datafiles::EntryFileBar bar = datafiles::EntryFileBarFor(
            CurrentEntry().FileName, dos::IsHomeDirectory(CurrentAreaPath()));
        // The entry is marked before its file goes: a failure or a kill between the two leaves a
        // marked entry beside its file (as an erase that fails does), never an entry whose file
        // is gone.
        MarkEntry(n, rec::kDeletedMarker);
        SetDirectoryChanged(true);
        if (eraseFile) {
            // Only kNone reaches the erase. The other cases leave the disk alone and show the
            // reason for 2 seconds; the entry is marked in either case.
            switch (bar) {
            case datafiles::EntryFileBar::kNone:
                (void)dos::Erase(path);
                break;
            case datafiles::EntryFileBar::kNotPlain:
            case datafiles::EntryFileBar::kDirectoryFile:
                SkipNotice("The file stays: its name is not a file of this area.");
                break;
            case datafiles::EntryFileBar::kUnsafeName:
                SkipNotice("The file stays: " + name + " is not a name DOS can open.");
                break;
            case datafiles::EntryFileBar::kHostOwnFile:
                SkipNotice("The file stays: it is one of the host's own files.");
                break;
            }
        }
        break;
    }
    RestoreScreen(saved);
}

void ModifyEntry() {
    scr::CellBuffer saved;
    SaveScreen(saved);
    DrawWindow(5);
    Say(5, 5, "Carriage Return to AAbort!");
    int n = 0;
    for (;;) {
        Say(3, 5, "File Number to MODIFY: ");
        n = ReadNumberAt(3, 28);
        ClearRow(3, 5, 49);
        // In an empty directory only 0 ends this loop, as no other number can be in range.
        if (n == 0 || (n >= 1 && n <= EntryCount())) break;
    }
    if (n != 0) {
        DrawWindow(12);
        scr::WriteCentered(12, 1, 80, kText, "f10 = Finished Modifications");
        ReadEntry(n);
        // Two copies are kept: stored remains as read, for putting a field back, and copy takes
        // the edits. The file is untouched until F10.
        const rec::FileRecord stored = CurrentEntry();
        // Private starts from the stored value, so a save for another field keeps the flag.
        rec::FileRecord copy = stored;
        for (;;) {
            ShowFields(copy);
            uint8_t key = scr::GetKey();
            scr::Pause(5);
            // F10 is the only way out of the loop, and it writes the entry even when no field was
            // changed.
            if (key == scr::KeyF10) {
                CurrentEntry() = copy;
                WriteEntry(n);
                SetDirectoryChanged(true);
                break;
            }
            if (key < '1' || key > '6') continue;
            int field = key - '0';
            std::string prompt = kFieldPrompts[field - 1];
            // A long answer wraps past the window's border onto the rows below; they are put
            // back as they were before the prompt.
            scr::CellBuffer rows;
            // Saves three rows, 10 to 12, which includes the f10 line that ShowFields does not
            // redraw.
            scr::SaveBlock(10, 1, 3, 80, rows);
            Say(10, 3, prompt);
            scr::SetCursor(10, static_cast<int>(prompt.size()) + 3);
            if (field == 3) {
                // Any value other than 1 is shown as No, so a stored 2 becomes 1 at the first
                // press and 0 at the next. The saved rows need no restoring here: ShowFields
                // clears row 10, where the prompt stands.
                copy.Private = copy.Private == 1 ? 0 : 1;
                continue;
            }
            scr::NormalCursor();
            switch (field) {
            case 1:
                EditText(copy.FileName, stored.FileName, rec::kFileNameCap);
                break;
            case 2:
                EditText(copy.Description, stored.Description, rec::kDescriptionCap);
                break;
            case 4:
                EditText(copy.Uploader, stored.Uploader, rec::kUploaderCap);
                break;
            case 5:
                copy.DownloadCount = static_cast<int16_t>(scr::ReadNumber());
                break;
            case 6:
                // Cost is one byte, so only the low 8 bits are kept: 300 is stored as 44.
                copy.Cost = static_cast<uint8_t>(scr::ReadNumber() & 0xFF);
                break;
            }
            scr::HideCursor();
            scr::RestoreBlock(10, 1, 3, 80, rows);
        }
    }
    RestoreScreen(saved);
}

void SetGlobalCost() {
    scr::CellBuffer saved;
    SaveScreen(saved);
    DrawWindow(5);
    Say(5, 5, "Carriage Return to Abort!");
    Say(3, 5, "New Global FILE COST: ");
    std::string line = ReadLineAt(3, 28, 3);
    int value = 0;
    // An empty line or one that is not a number leaves all entries as they are.
    if (!line.empty() && scr::ConvertNumber(line, value)) {
        int count = EntryCount();
        for (int n = 1; n <= count; ++n) {
            // The read has to come before the write, because WriteEntry stores the whole shared
            // record. Marked entries get the new cost as well.
            ReadEntry(n);
            // Three typed characters allow up to 999, of which the low byte is stored: 255 stays
            // 255, 256 becomes 0 and 999 becomes 231.
            CurrentEntry().Cost = static_cast<uint8_t>(value & 0xFF);
            WriteEntry(n);
        }
    }
    RestoreScreen(saved);
}

} // namespace fe::dir
