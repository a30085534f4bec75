/*
 * Draws the file list: a fixed frame, a title row with the entry count, and a page of entries that
 * take two rows each. DrawPage reads each entry of the page from the open directory and hands it
 * to DrawEntry, which asks FileFacts for the size and date on disk. What is shown therefore mixes
 * stored fields with the state of the disk at the moment of drawing. The directory must be open
 * before DrawPage runs, and drawing changes which entry is the current one.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "fileeditor/directory/file_list_page.h"
#include "records/packed_time.h"

#include "datafiles/entry_names.h"
#include "fileeditor/directory/open_directory.h"
#include "platform/dos.h"
#include "screen/field_editor.h"
#include "texts/format.h"
#include "screen/screen.h"

namespace fe::dir {

namespace {

constexpr uint8_t kText = scr::YellowOnBlack;
constexpr uint8_t kNumbers = scr::LightGreenOnBlack;
constexpr uint8_t kDescription = scr::LightCyanOnBlack;
constexpr uint8_t kMissing = scr::LightRedOnBlack;
constexpr uint8_t kFrame = scr::LightMagentaOnBlack;
constexpr uint8_t kHeader = scr::LightBlueOnBlack;
constexpr uint8_t kKeyBar = scr::YellowOnBlue;

// Pads a single digit with a zero, so 5 becomes "05" and the date columns line up.
std::string TwoDigits(int v) { return v < 10 ? '0' + std::to_string(v) : std::to_string(v); }

// Size and date of the entry's file, when it opens for reading and writing (for reading in a
// read-only area).
bool FileFacts(const std::string& areaPath, const std::string& name, int64_t& size,
               std::string& date) {
    // A name that is not plain is turned away before it is joined to the area's path, and its
    // entry then shows as missing.
    if (!datafiles::IsPlainFileName(name)) return false;
    dos::File f;
    if (OpenAreaFile(f, InArea(areaPath, name)) != dos::kOk) return false;
    // A file that opens but gives no size still counts as present and is listed with size 0.
    if (dos::ByteSize(f, size) != dos::kOk) size = 0;
    // The directory search reports upper-case 8.3 names, and the date goes with the match of
    // the exact name: an entry spelt otherwise gets no date.
    uint32_t packed = 0;
    if (name == scr::UpperCase(name) && dos::IsValid83(name) &&
        dos::GetFileTime(f, packed) == dos::kOk) {
        date = ListDate(packed);
    } else {
        date = "00/00/0";
    }
    (void)dos::Close(f);
    return true;
}

} // namespace

std::string ListDate(uint32_t packed) {
    rec::FileTime t = rec::UnpackFileTime(packed);
    // The year's last two digits: cutting year - 1900 to two characters would show 2005 as 10.
    return TwoDigits(t.month) + "/" + TwoDigits(t.day) + "/" + TwoDigits(t.year % 100);
}

void DrawListFrame(bool readOnly) {
    scr::WriteCentered(
        25, 1, 80, kKeyBar,
        " F1-HELP 2-MOVE 3-COPY 4-ADD 5-DEL 6-MOD 7-SORT 8-CHGPTS 9-VIEWARC (10-EXIT) ");
    // A corner, 77 line characters and a corner span columns 1 to 79, which puts the right edge in
    // line with the bar drawn at column 79 of row 3.
    std::string line(77, '\xCD');
    scr::WriteAt(2, 1, kFrame, "\xC9" + line + "\xBB");
    // Written after the border because it replaces the middle of it.
    if (readOnly) scr::WriteCentered(2, 1, 79, kFrame, kReadOnlyTitle);
    scr::WriteAt(3, 1, kFrame, "\xBA");
    scr::WriteAt(3, 2, kHeader,
                 " No.  File Name      Size    Cost  D/l's  FileDate      Uploader             ");
    scr::WriteAt(3, 79, kFrame, "\xBA");
    scr::WriteAt(4, 1, kFrame, "\xC8" + line + "\xBC");
}

void DrawEntry(int row, int n, const rec::FileRecord& record, const std::string& areaPath) {
    // Both rows are blanked first, since the entry drawn here before may have had longer texts or
    // a description that this one lacks.
    scr::FillBlock(row, 1, 2, 80, kText, ' ');
    scr::WriteAt(row, 1, kText, std::to_string(n));
    const std::string& name = record.FileName;
    size_t dot = name.find('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    // The test for a missing dot matters: npos + 1 wraps to 0, and substr(0) would repeat the
    // whole name as its extension.
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The name is split at its first dot into two columns: README.TXT puts README at column 5 and
    // TXT at column 14.
    scr::WriteAt(row, 5, kNumbers, base.substr(0, 8));
    scr::WriteAt(row, 14, kNumbers, ext.substr(0, 3));
    int64_t size = 0;
    std::string date;
    // An entry marked as deleted or moved carries the marker as its file name, so it also ends up
    // here unless a file of that name exists.
    if (!FileFacts(areaPath, name, size, date)) {
        scr::WriteAt(row, 19, kMissing, " Missing!          \"not found on disk\"");
        return;
    }
    scr::WriteAt(row, 19, kNumbers, texts::RightAligned(size, 8));
    scr::WriteAt(row, 30, kNumbers, texts::RightAligned(record.Cost, 3));
    scr::WriteAt(row, 35, kNumbers, texts::RightAligned(record.DownloadCount, 4));
    scr::WriteAt(row, 44, kNumbers, date);
    // The cut at 20 characters ends the uploader at column 77, though the field can hold 30.
    scr::WriteAt(row, 58, kNumbers, record.Uploader.substr(0, 20));
    scr::WriteAt(row + 1, 5, kDescription, record.Description);
}

void DrawPage(const std::string& areaName, const std::string& areaPath, int top, int bottom) {
    int count = EntryCount();
    scr::FillBlock(1, 1, 1, 80, kText, ' ');
    scr::WriteCentered(1, 1, 80, kText,
                       areaName + "  File Area Contains [" + texts::RightAligned(count, 3) +
                           "] Files");
    int row = 5;
    // The second test is needed because bottom may lie past the end: an area with three entries is
    // still drawn with top 1 and bottom 9.
    for (int n = top; n <= bottom && n <= count; ++n) {
        // This replaces the current entry, so after a page is drawn the last entry shown is the
        // current one. An operation has to read the entry it works on itself.
        ReadEntry(n);
        DrawEntry(row, n, CurrentEntry(), areaPath);
        row += 2;
    }
    // Only a page that reaches the end can leave old rows behind. With three entries, rows 5 to 10
    // are used and rows 11 to 23 are blanked.
    if (bottom >= count) {
        for (; row <= 23; ++row) scr::WriteAt(row, 1, kText, scr::Blanks(78));
    }
}

} // namespace fe::dir
