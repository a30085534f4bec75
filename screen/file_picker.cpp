/*
 * Lets the user choose one of the files that match a mask and are not yet listed. PickFile has
 * CollectNewFiles fill the file-scope list newFiles, sorts it, and then runs a key loop over pages
 * of up to 85 names. Each page saves the cells under its box before drawing, so that changing
 * pages can first put them back. The whole screen is saved before the first page and restored on
 * the way out, whether or not a name was chosen.
 */
#include "screen/file_picker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "screen/colours.h"
#include "screen/field_editor.h"
#include "screen/frames.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "sorting/sort_items.h"

namespace scr {

namespace {

constexpr int kBoxRow = 4;
constexpr int kBoxCol = 3;
constexpr uint8_t kBorderAttr = LightMagentaOnBlue;
constexpr uint8_t kNameAttr = YellowOnBlack;
constexpr uint8_t kBarAttr = WhiteOnRed;
constexpr int kNameCells = 12;
constexpr int kItemSize = 13; // a LenString of capacity 12

// The new-file list survives between calls, as the sort's procedures need it at file scope.
std::vector<std::string> newFiles;
// Next entry to hand to the sort; SortNames sets it back to 0 before each run.
size_t sortIndex = 0;

// Compares the bytes both names have; when these are equal the shorter name comes first, so "AB"
// sorts before "ABC".
bool NameLess(const uint8_t* a, const uint8_t* b) {
    int la = a[0], lb = b[0];
    int c = std::memcmp(a + 1, b + 1, size_t(std::min(la, lb)));
    return c < 0 || (c == 0 && la < lb);
}

void SortNames() {
    std::vector<std::string> sorted;
    sortIndex = 0;
    sorting::SortItems(
        MaxNewFiles, kItemSize,
        [] {
            for (; sortIndex < newFiles.size(); ++sortIndex) {
                uint8_t item[kItemSize] = {};
                const std::string& n = newFiles[sortIndex];
                // The cut to 12 characters keeps the copy inside the 13-byte item.
                item[0] = uint8_t(std::min<size_t>(n.size(), kItemSize - 1));
                std::memcpy(item + 1, n.data(), item[0]);
                if (!sorting::ReleaseItem(item)) break;
            }
        },
        NameLess,
        [&sorted] {
            uint8_t item[kItemSize];
            while (sorting::ReturnItem(item))
                sorted.emplace_back(reinterpret_cast<char*>(item + 1), item[0]);
        });
    // Entries the sort handed back replace the list from entry 1 on; the rest stay as they were.
    for (size_t i = 0; i < sorted.size() && i < newFiles.size(); ++i) newFiles[i] = sorted[i];
}

// Names run down a column and then on to the next, k counting from 1: entry 17 is at row 21,
// column 5, and entry 18 at row 5, column 20.
int EntryRow(int k) { return kBoxRow + (k - 1) % PickerColumnRows + 1; }
int EntryCol(int k) { return 15 * ((k - 1) / PickerColumnRows) + 5; }

void Highlight(int k, uint8_t attr) { PaintAttr(EntryRow(k), EntryCol(k), 1, kNameCells, attr); }

// One page on screen: which slice of the list it shows and the cells under its box.
struct Page {
    int index = 0; // 0 = first page
    int count = 0; // names on this page
    PickerBox box{};
    // Fits only the box it was saved with; restoring it needs the same height and width.
    CellBuffer under{};
};

// Uses the page's index and count, so both must be set first. The cells are saved before the frame
// is drawn, otherwise the box would be saved over itself.
void DrawPage(Page& page) {
    page.box = PickerGeometry(page.count);
    SaveBlock(kBoxRow, kBoxCol, page.box.height, page.box.width, page.under);
    DrawFrame(kBoxRow, kBoxCol, page.box.height, page.box.width, kBorderAttr, kNameAttr,
              FrameStyle(2), true, "");
    const int first = page.index * PickerPageSize;
    for (int k = 1; k <= page.count; ++k)
        WriteAt(EntryRow(k), EntryCol(k), kNameAttr, newFiles[size_t(first + k - 1)]);
}

void ShowPage(Page& page, int index, int total) {
    // Must come first: DrawPage replaces both box and under, and a smaller new box would leave
    // parts of the old one on screen.
    RestoreBlock(kBoxRow, kBoxCol, page.box.height, page.box.width, page.under);
    page.index = index;
    // The last page holds what is left: with 100 names, index 1 gets min(85, 100 - 85) = 15.
    page.count = std::min(PickerPageSize, total - index * PickerPageSize);
    DrawPage(page);
}

} // namespace

// Two rows go to the border. For 18 names this gives 2 columns, height 19 and width 31; for 85 the
// division would give 6 columns, which the cap holds at 5, making the width 76.
PickerBox PickerGeometry(int n) {
    PickerBox b;
    b.columns = n <= PickerColumnRows ? 1 : std::min(n / PickerColumnRows + 1, 5);
    b.height = n <= PickerColumnRows ? n + 2 : PickerColumnRows + 2;
    b.width = 15 * b.columns + 1;
    return b;
}

void CollectNewFiles(const std::string& mask, std::vector<std::string>& found,
                     const std::vector<std::string>& existing) {
    found.clear();
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(mask, dos::kAnyFile, rec); rc == dos::kOk;
         rc = dos::FindNext(rec)) {
        if (rec.attr == dos::kDirectory) continue;
        // Upper-cased before both tests, so the names in existing must be upper-case to match.
        std::string name = UpperCase(rec.name);
        if (name == "DIR.QLM" || name == "DIR.BAK") continue;
        if (std::find(existing.begin(), existing.end(), name) != existing.end()) continue;
        // The limit applies in the order of the search, before sorting; names found after the list
        // is full are dropped.
        if (int(found.size()) < MaxNewFiles) found.push_back(name);
    }
}

// Pages go on past the second one: PgDn moves to the next 85 names while any remain and PgUp
// back, so every one of the up to 500 names can be reached.
std::string PickFile(const std::string& mask, const std::vector<std::string>& existing) {
    CollectNewFiles(mask, newFiles, existing);
    const int total = int(newFiles.size());
    if (total == 0) return {};
    SortNames();

    CellBuffer screen;
    SaveBlock(1, 1, ScreenRows, ScreenColumns, screen);
    HideCursor();
    Page page;
    page.count = std::min(PickerPageSize, total);
    DrawPage(page);
    int k = 1;
    Highlight(k, kBarAttr);

    std::string result;
    for (;;) {
        uint8_t key = ReadKeyByte();
        if (key == keys::Enter) {
            // k counts from 1 within the page: entry 3 of the second page is index 85 + 3 - 1 =
            // 87.
            result = newFiles[size_t(page.index * PickerPageSize + k - 1)];
            break;
        }
        if (key == keys::Escape) break;
        if (key != keys::ExtendedPrefix) continue;
        uint8_t scan = ReadKeyByte();
        if (scan == keys::ScanF10) break;
        // The bar is taken off while k still names its old entry; after the switch, k or the page
        // may be different.
        Highlight(k, kNameAttr);
        switch (scan) {
        case keys::ScanDown:
            ++k;
            break;
        case keys::ScanUp:
            --k;
            break;
        case keys::ScanRight:
            k += PickerColumnRows;
            break;
        case keys::ScanLeft:
            k -= PickerColumnRows;
            break;
        case keys::ScanPgDn:
            // Tests whether a name exists past this page: with exactly 85 names 85 < 85 fails, so
            // no empty page opens.
            if ((page.index + 1) * PickerPageSize < total) {
                ShowPage(page, page.index + 1, total);
                k = 1;
            }
            break;
        case keys::ScanPgUp:
            if (page.index > 0) {
                ShowPage(page, page.index - 1, total);
                k = 1;
            }
            break;
        default:
            break;
        }
        // Holds each move within the page: Right from entry 80 of 85 gives 97 and lands on 85.
        k = std::clamp(k, 1, page.count);
        Highlight(k, kBarAttr);
    }
    RestoreBlock(1, 1, ScreenRows, ScreenColumns, screen);
    return result;
}

} // namespace scr
