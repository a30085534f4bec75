/*
 * Shows the help text on a cleared screen, a page at a time, and then brings back the screen it
 * covered. MainHelp saves the cells and the text attribute, HelpPageOne prints the first page from
 * the two line tables, and the short second page is written directly. Each page waits for a key
 * before it goes away.
 */
#include "usereditor/session/main_help.h"

#include <cstdint>

#include "screen/screen.h"

namespace ue::session {

namespace {

// Kept apart from the other paragraphs so that it can be shown alone.
const char* const kHelpParagraphA[] = {
    "[A]  List your user records.  20 records are listed per screen. You may PgUp/",
    "     PgDn, Home, End, J to jump, the arrows to move the bar, Left/Right for",
    "     another layout; D deletes, N marks new, Enter edits the user at the bar.",
};

// The full first page takes 24 lines with the title and blank lines, which leaves row 25 for the
// key prompt. A line added here would push the page past the window.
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

// Sets the attribute before clearing, so that it is already in force for the clear and for the
// text that follows.
void StartHelpPage() {
    scr::SetWindow(1, 1, 80, 25);
    scr::TextAttr = scr::WhiteOnBlack;
    scr::ClearWindow();
}

// Writes no line break after the prompt, because on a full page it stands on the last row and a
// break there would move past the window's end.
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

} // namespace

// With paragraphAOnly the reader gets the title and paragraph A, and one key press ends the help;
// otherwise two pages follow each other.
void MainHelp(bool paragraphAOnly) {
    scr::CellBuffer saved;
    scr::SaveBlock(1, 1, 25, 80, saved);
    // Noted before the first page starts, since StartHelpPage overwrites it.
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

} // namespace ue::session
