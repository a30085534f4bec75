#include "fileeditor/shell/area_picker.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/session/area_list_image.h"
#include "fileeditor/session/colours.h"
#include "fileeditor/session/exit.h"
#include "fileeditor/shell/picker_help.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/colours.h"
#include "screen/field_editor.h"
#include "screen/frames.h"
#include "screen/title.h"
#include "texts/format.h"

namespace fe::shell {

namespace {

using fe::areas::AreaCount;
using fe::areas::CurrentArea;

constexpr uint8_t kMainAttr = fe::session::kColours.main;
constexpr uint8_t kBorderAttr = fe::session::kColours.border;
constexpr uint8_t kFrameAttr = scr::BlueOnBlack;        // the list frame
constexpr uint8_t kNumberAttr = scr::YellowOnBlack;     // area numbers
constexpr uint8_t kSeparatorAttr = scr::WhiteOnBlack;   // " - "
constexpr uint8_t kTextAttr = scr::LightMagentaOnBlack; // descriptions
constexpr uint8_t kBlankAttr = scr::LightGreyOnBlack;   // row blanking
constexpr uint8_t kInfoAttr = scr::YellowOnBlack;       // information lines
constexpr int kBarWidth = 33;
constexpr int kShownRowsMax = 12; // 24 areas: the most the screen shows tidily

// The picker's state between its visits; start-up resets it.
struct PickerState {
    bool firstEntry = true;
    bool commandLinePending = false;
    std::string commandLine;
    bool menuRequested = false;
    int topRow = 0; // the first list row shown (0-based) when the list scrolls
};
PickerState picker;

// Free space of the current area's drive, for the information lines.
struct FreeSpace {
    bool known = false; // false when the area's drive is not available
    std::string text;   // the free bytes right-aligned in 8 characters
    int percent = 0;
    size_t lineLength = 0; // of the free-space line last written, blanked before the next
};
FreeSpace freeSpace;

// Two areas share a row and an odd last one has a row to itself: 7 areas take 4 rows.
int TotalRows() { return (AreaCount() + 1) / 2; }
int ShownRows() { return std::min(TotalRows(), kShownRowsMax); }

int BarRow(int area) { return 3 + (area - 1) / 2 - picker.topRow; }
int BarColumn(int area) { return area % 2 == 1 ? 8 : 47; }

// Keeps the top row so that the area's row is on the screen; true when it had to change.
bool ScrollTo(int area) {
    int row = (area - 1) / 2;
    int top = picker.topRow;
    if (row < top) top = row;
    if (row >= top + kShownRowsMax) top = row - kShownRowsMax + 1;
    top = std::clamp(top, 0, std::max(0, TotalRows() - kShownRowsMax));
    bool changed = top != picker.topRow;
    picker.topRow = top;
    return changed;
}

void WriteAreaCell(int row, int col, int area) {
    scr::WriteAt(row, col, kFrameAttr, "\xBA");
    scr::WriteAt(row, col + 1, kNumberAttr, texts::RightAligned(area, 2));
    scr::WriteAt(row, col + 3, kSeparatorAttr, " - ");
    scr::WriteAt(row, col + 6, kTextAttr, fe::areas::AreaDescription(area).substr(0, 30));
}

std::string Border(char left, char middle, char right) {
    // 78 characters in all: drawn from column 2, the middle piece falls on column 41, where the
    // right half has its frame.
    return std::string(1, left) + std::string(38, '\xCD') + middle + std::string(37, '\xCD') +
           right;
}

bool Mono() { return scr::QueryVideoMode() == 7; }

void BarOn() {
    int area = CurrentArea();
    // Starts on the blank before the description and covers 33 columns, 7 to 39 or 46 to 78, which
    // stops short of the frames at 41 and 79.
    scr::FillAttr(BarRow(area), BarColumn(area) - 1, 1, kBarWidth,
                  Mono() ? scr::MonoReverse : scr::WhiteOnRed);
    scr::Tone(3000);
    scr::Silence();
}

void BarOff() {
    int area = CurrentArea();
    scr::FillAttr(BarRow(area), BarColumn(area) - 1, 1, kBarWidth,
                  Mono() ? scr::WhiteOnBlack : scr::LightMagentaOnBlack);
    scr::Tone(5000);
    scr::Silence();
}

void MoveBar(int area) {
    // The order matters: BarOff finds its place from the current area and topRow, so it must run
    // before either changes. A scroll then redraws the list, and the new bar goes on last.
    BarOff();
    fe::areas::SetCurrentArea(area);
    if (ScrollTo(area)) DrawAreaList();
    BarOn();
}

// One frame every 100 ms until a key is waiting. The wait is taken in slices so that a key
// typed ahead is answered at once, not after the rest of a frame.
void Animate() {
    constexpr int kSlice = 10;
    int n = 1;
    do {
        scr::DrawLogoFrame(n);
        ++n;
        for (int waited = 0; waited < scr::LogoFrameMillis && !scr::KeyReady(); waited += kSlice)
            scr::Pause(kSlice);
        // Frames run from 1 to 49 and start over.
        if (n == 50) n = 1;
    } while (!scr::KeyReady());
}

void WriteInformationText() {
    int last = fe::session::LastListRow();
    if (AreaCount() == 0) {
        scr::WriteCentered(last + 3, 1, 80, kInfoAttr, "  No File Areas yet  ");
        scr::WriteCentered(last + 4, 1, 80, kInfoAttr, "F2 opens the area menu to add one");
        return;
    }
    int area = CurrentArea();
    // The number may have lost a digit since the last time.
    scr::WriteCentered(last + 3, 1, 80, kInfoAttr, scr::Blanks(16));
    scr::WriteCentered(last + 3, 1, 80, kInfoAttr, "File Area " + std::to_string(area));
    scr::WriteCentered(last + 4, 1, 80, kInfoAttr, fe::areas::AreaDescription(area));
    // A shorter line must not leave characters of the longer one it replaces.
    scr::WriteCentered(last + 5, 1, 80, kInfoAttr,
                       scr::Blanks(static_cast<int>(freeSpace.lineLength)));
    if (freeSpace.known) {
        const std::string line = freeSpace.text + " Available on Area's Drive";
        freeSpace.lineLength = line.size();
        scr::WriteCentered(last + 5, 1, 80, kInfoAttr, line);
        std::string percent(1, ' ');
        percent += std::to_string(freeSpace.percent);
        percent += "% of Drive is Free ";
        scr::WriteCentered(last + 6, 1, 80, kInfoAttr, percent);
    } else {
        const std::string line = "    Area's Drive not available    ";
        freeSpace.lineLength = line.size();
        scr::WriteCentered(last + 5, 1, 80, kInfoAttr, line);
        scr::WriteCentered(last + 6, 1, 80, kInfoAttr, scr::Blanks(23));
    }
}

void HelpPage(const std::vector<std::string>& lines) {
    scr::FillBlock(1, 1, 25, 80, kHelpAttr, ' ');
    int row = 1;
    for (const std::string& line : lines) scr::WriteAt(row++, 1, kHelpAttr, line);
    scr::WriteAt(25, 1, kHelpAttr, "press any key to continue...");
    (void)scr::GetKey();
}

void Help() {
    scr::CellBuffer saved{};
    scr::SaveBlock(1, 1, 25, 80, saved);
    HelpPage(HelpPageOne());
    HelpPage(HelpPageTwo());
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

void CatalogPrompt() {
    scr::CellBuffer saved{};
    scr::SaveBlock(1, 1, 25, 80, saved);
    scr::FramedBox(2, 2, 5, 78, kMainAttr, kBorderAttr, scr::FrameStyle(1));
    scr::WriteAt(5, 5, kMainAttr, "Build New DownLoad File Catalog");
    scr::WriteAt(3, 5, kMainAttr, "Lock out Areas AT or ABOVE level: ");
    int level = 0;
    for (;;) {
        scr::TextAttr = kMainAttr;
        scr::MoveCursor(39, 3);
        scr::NormalCursor();
        std::string line = scr::ReadLine();
        scr::HideCursor();
        // An empty answer leaves the old catalog alone.
        if (scr::TrimBlanks(line).empty()) {
            scr::RestoreBlock(1, 1, 25, 80, saved);
            return;
        }
        if (scr::ConvertNumber(line, level)) break;
        scr::NoticeBox("Number not valid!");
        scr::WriteAt(3, 39, kMainAttr, scr::Blanks(39));
    }
    scr::WriteAt(3, 5, kMainAttr, "File catalog is now being written to disk.");
    scr::Pause(0); // shows the line while the catalog is written
    // A catalog that cannot be written whole ends the program, as every failed write does; the
    // older catalog is kept.
    fe::areas::OpenAreaList();
    const dos::Error rc = catalog::BuildCatalog(fe::areas::AreaListHandle(), level);
    fe::areas::CloseAreaList();
    if (rc != dos::kOk) platform::RuntimeError(dos::FailureOf(rc, "writing", "Catalog.new"));
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

} // namespace

void DrawAreaList() {
    fe::session::ListImage& image = fe::session::PickerListImage();
    int count = AreaCount();
    ScrollTo(std::clamp(CurrentArea(), 1, std::max(1, count)));
    int shown = ShownRows();
    scr::WriteAt(2, 2, kFrameAttr, Border('\xC9', '\xCB', '\xBB'));
    for (int r = 0; r < shown; ++r) {
        int row = 3 + r;
        int area = 2 * (picker.topRow + r) + 1;
        scr::FillBlock(row, 2, 1, 78, kBlankAttr, ' ');
        WriteAreaCell(row, 2, area);
        if (area + 1 <= count) {
            WriteAreaCell(row, 41, area + 1);
            scr::WriteAt(row, 79, kFrameAttr, "\xBA");
        } else {
            static const std::string emptyHalf =
                std::string(1, '\xBA') + std::string(37, ' ') + '\xBA';
            scr::WriteAt(row, 41, kFrameAttr, emptyHalf);
        }
    }
    image.lastListRow = 2 + shown;
    scr::WriteAt(image.lastListRow + 1, 2, kFrameAttr, Border('\xC8', '\xCA', '\xBC'));
    // Arrows on the borders when the list runs on above or below what is shown.
    if (picker.topRow > 0) {
        scr::WriteAt(2, 4, kNumberAttr, "\x1E");
        scr::WriteAt(2, 77, kNumberAttr, "\x1E");
    }
    if (picker.topRow + shown < TotalRows()) {
        scr::WriteAt(image.lastListRow + 1, 4, kNumberAttr, "\x1F");
        scr::WriteAt(image.lastListRow + 1, 77, kNumberAttr, "\x1F");
    }
    image.rows = image.lastListRow + 1;
    scr::SaveBlock(1, 1, image.rows, 80, image.cells);
}

void PickArea() {
    int count = AreaCount();
    if (picker.firstEntry) {
        fe::areas::SetCurrentArea(1);
        picker.topRow = 0;
        picker.firstEntry = false;
    }
    if (count > 0) {
        // After a deletion the current area may lie past the end: take the last one, and name
        // it in the information lines, which still tell of the deleted one.
        int wanted = std::clamp(CurrentArea(), 1, count);
        bool moved = wanted != CurrentArea();
        fe::areas::SetCurrentArea(wanted);
        if (ScrollTo(CurrentArea())) DrawAreaList();
        BarOn();
        if (moved) DrawInformationLines();
    }
    if (picker.commandLinePending) {
        picker.commandLinePending = false;
        int match = count > 0 ? MatchArea(picker.commandLine) : 0;
        if (match != 0) {
            if (match != CurrentArea()) {
                MoveBar(match);
                // The screen kept under the area's visit tells of the area chosen.
                DrawInformationLines();
            }
            return;
        }
        scr::Tone(2500);
        scr::Pause(500);
        scr::Silence();
    }
    for (;;) {
        Animate();
        uint8_t key = scr::GetKey();
        int area = CurrentArea();
        switch (key) {
        case scr::KeyUp:
            if (count > 0 && area > 2) MoveBar(area - 2);
            break;
        case scr::KeyDown:
            if (count > 0 && area + 2 <= count) MoveBar(area + 2);
            break;
        case scr::KeyLeft:
            if (count > 0 && area > 1) MoveBar(area - 1);
            break;
        case scr::KeyRight:
            if (count > 0) MoveBar(area == count ? 1 : area + 1);
            break;
        case scr::KeyEnter:
        case scr::KeyF3:
            if (count > 0) {
                BarOff();
                return;
            }
            break;
        case scr::KeyF2:
            picker.menuRequested = true;
            if (count > 0) BarOff();
            return;
        case scr::KeyF1:
            Help();
            break;
        case scr::KeyF4:
            CatalogPrompt();
            break;
        case scr::KeyF10:
            fe::session::ExitFileEditor();
        default:
            break;
        }
        DrawInformationLines();
    }
}

bool AreaMenuRequested() { return picker.menuRequested; }
void ClearAreaMenuRequest() { picker.menuRequested = false; }

void DrawInformationLines() {
    scr::WriteCentered(fe::session::LastListRow() + 4, 1, 80, kInfoAttr, scr::Blanks(34));
    if (AreaCount() > 0) {
        const std::string& path = fe::areas::AreaPath(CurrentArea());
        int drive = path.empty() ? 0 : DriveNumber(path[0]);
        if (drive == 0) {
            freeSpace.known = false;
        } else {
            ComputeFreeSpace(drive);
        }
    }
    scr::DrawTitleLines(fe::session::LastListRow());
    WriteInformationText();
}

void DrawStartInformationLines() {
    scr::DrawTitleLines(fe::session::LastListRow());
    WriteInformationText();
}

void ComputeFreeSpace(int drive) {
    if (drive != 0 && !dos::DriveExists(drive)) {
        freeSpace.known = false;
        return;
    }
    int percent = 0;
    double bytes = texts::DiskFree(drive, percent);
    freeSpace.text = texts::RightAligned(static_cast<int64_t>(bytes), 8);
    freeSpace.percent = percent;
    freeSpace.known = true;
}

void SetCommandLineArgument(const std::string& argument) {
    picker.commandLine = argument;
    picker.commandLinePending = true;
}

// Gives the first area that fits, or 0. For "C:\FILES\GAMES" the whole path, "\FILES\GAMES" and
// "GAMES" all match. The comparison is exact, case included.
int MatchArea(const std::string& a) {
    for (int i = 1; i <= AreaCount(); ++i) {
        const std::string& path = fe::areas::AreaPath(i);
        if (a == path) return i;
        size_t first = path.find('\\');
        if (first == std::string::npos) continue;
        if (a == path.substr(first)) return i;
        std::string tail;
        // Walks back from the end and gathers the name in tail; each backslash is a point to
        // compare. The test comes before the decrement, so the walk includes the first backslash
        // and stops there.
        for (size_t j = path.size(); j-- > first;) {
            if (path[j] == '\\') {
                if (a == tail) return i;
            } else {
                tail.insert(tail.begin(), path[j]);
            }
        }
    }
    return 0;
}

void ResetPicker() { picker = PickerState{}; }

// 'C' and 'c' both give 3. Letters from P on give 0, as does anything that is not a letter.
int DriveNumber(char letter) {
    if (letter >= 'a' && letter <= 'o') return letter - 'a' + 1;
    if (letter >= 'A' && letter <= 'O') return letter - 'A' + 1;
    return 0;
}

} // namespace fe::shell
