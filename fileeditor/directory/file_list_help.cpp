/*
 * Shows two fixed pages of key help over the file list, then puts the list back as it was.
 * FileListHelp holds the covered screen in a local buffer while ShowPage clears, writes and waits
 * for a key, once per page. The pages are plain tables of lines, so changing the help means
 * changing a table and, if it grows, the row of its prompt.
 */
#include "fileeditor/directory/file_list_help.h"

#include <cstddef>
#include <cstdint>

#include "screen/screen.h"

namespace fe::dir {

namespace {

constexpr uint8_t kHelp = scr::LightCyanOnBlack;

// Each string fills one screen row from column 1, so it has to stay within 80 characters.
const char* const kPageOne[] = {
    "The F1 key you used to read this of course. Each assigned function key is",
    "shown on the bottom line of the file list, and each one works on the file",
    "area you chose from the area list.",
    "",
    "F2  MOVE entries and their files to another file area. Type one entry number,",
    "    or several separated by commas (1,4,7). The area list is shown so that you",
    "    can pick the area number. A file that already exists there is only",
    "    replaced when you answer Y. A moved entry shows as MOVED until you leave.",
    "",
    "F3  COPY one entry and its file to another file area. The entry stays here.",
    "",
    "F4  ADD an entry for a file that lies in this area's directory but is not yet",
    "    listed. Pick the file, type its description; cost 1, uploader SYSOP.",
    "",
    "F5  DELETE an entry. You are asked once more whether the file itself is to be",
    "    erased from the disk too. The entry shows as DELETED until you leave.",
    "",
    "F6  MODIFY an entry: press the number of a field to change it, F10 to save.",
    "    Changing the file name does not rename the file on the disk.",
    "",
    "F7  SORT the directory by file name. The old directory is kept as DIR.BAK.",
    "",
};

// Two rules told here are kept in other code and must change with it: FileListScreen accepts J
// only above 12 entries, and FileFacts gives a date only to upper-case names.
const char* const kPageTwo[] = {
    "F8  Set the COST of every entry of this area to one value (0 to 255).",
    "",
    "F9  VIEW an ARC archive of this area: list its members, extract all or one,",
    "    pack chosen members into a new archive, read a text member.",
    "",
    "F10 EXIT this file area. Deleted and moved entries are removed from DIR.QLM",
    "    now, and the directory as it was is kept as DIR.BAK.",
    "",
    "Up and Down move the list by one entry, PgUp and PgDn by a page, Home goes",
    "to the first entry and End to the last.",
    "",
    "J   JUMP to an entry: type its number and it is shown in the middle of the",
    "    page. Works when the area holds more than 12 entries.",
    "",
    "C   Make every file name of the directory upper case. The file dates show",
    "    only for names in upper case, as the disk reports them.",
    "",
    "A file that cannot be found on the disk, or that is marked read-only, shows",
    "as Missing! and has no description line.",
    "",
};

// N comes from the table itself, while promptRow is set by hand and must lie below the text: page
// one has 22 lines and its prompt on row 24, page two has 20 and row 23.
template <size_t N> void ShowPage(const char* const (&lines)[N], int promptRow) {
    // Page two is shorter than page one, so without this clearing the last lines of page one would
    // stay visible under it.
    scr::FillBlock(1, 1, 25, 80, scr::LightGreyOnBlack, ' ');
    for (size_t i = 0; i < N; ++i) scr::WriteAt(static_cast<int>(i) + 1, 1, kHelp, lines[i]);
    scr::WriteAt(promptRow, 1, kHelp, "press any key to continue...");
    (void)scr::GetKey();
}

} // namespace

void FileListHelp() {
    // The caller does not redraw after F1, so the saved block has to cover all 25 rows and 80
    // columns that ShowPage clears.
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    ShowPage(kPageOne, 24);
    ShowPage(kPageTwo, 23);
    scr::RestoreBlock(1, 1, 25, 80, saved);
}

} // namespace fe::dir
