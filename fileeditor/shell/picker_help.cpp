/*
 * Holds the wording of the picker's two help pages, one string per screen row, with an empty
 * string for a blank row. Each page is built on its first call and returned by const reference, so
 * callers share one copy that lasts until the program ends. The text is fixed and follows nothing
 * by itself: a change to the picker's keys or to the matching of paths has to be made here as
 * well.
 */
#include "fileeditor/shell/picker_help.h"

#include <string>
#include <vector>

namespace fe::shell {

// The 23 strings take rows 1-23 of the 25-row screen, so an added line needs another one removed
// or joined. The advice on Space, Enter and F2 holds because MissingDirectoryWindow leaves the key
// unread for the picker.
const std::vector<std::string>& HelpPageOne() {
    static const std::vector<std::string> page = {
        "Use the arrow keys to move highlited bar/cursor over the file area.",
        "",
        "  Up      moves the bar one row up; on the top row it stays where it is.",
        "  Down    moves the bar one row down, when there is an area below it.",
        "  Left    moves to the area before: from the left column to the right column",
        "          of the row above. On area 1 it stays where it is.",
        "  Right   moves to the next area: from the right column to the left column",
        "          of the next row. From the last area it goes back to area 1.",
        "",
        "  Enter   (or F3) opens the highlited area and shows its list of files.",
        "",
        "If the area's DIR.QLM is not found, a window names the missing file and the",
        "area. Press any key: Space just closes the window, Enter tries the area again,",
        "F2 goes to the area menu, where the area's path can be mended (Modify Area)",
        "or an area can be added again to create its directory and an empty DIR.QLM.",
        "",
        "  F10     leaves QLMFE.",
        "",
        "Questions answered with yes or no show their default as the capital letter,",
        "as in [Y,n]; Enter alone takes the default.",
        "",
        "An area can also be chosen when QLMFE starts: give its path on the command",
        "line, as in  QLMFE C:\\FILES\\UPLOADS  , and the area opens at once.",
    };
    return page;
}

const std::vector<std::string>& HelpPageTwo() {
    // The three forms of a path also stand in main.cpp's usage text. A doubled backslash shows as
    // one, so C:\\FILES\\UPLOADS takes 18 columns here but 16 on the screen.
    static const std::vector<std::string> page = {
        "The command line path is compared with every area, in order, in three ways:",
        "",
        "  the full path, drive included:        C:\\FILES\\UPLOADS",
        "  the path without its drive:           \\FILES\\UPLOADS",
        "  the last directory name:              UPLOADS",
        "",
        "Upper and lower case must match the area list. When no area matches, QLMFE",
        "beeps once and waits for you to pick an area with the arrow keys.",
        "",
        "  F1      shows help on every screen that has it.",
        "  F2      opens the area menu: add, delete or modify a file area.",
        "  F4      writes the download catalog Catalog.new.",
        "",
        "A list of more than 24 areas scrolls with the bar; arrows on its borders show",
        "that more areas lie above or below.",
    };
    return page;
}

} // namespace fe::shell
