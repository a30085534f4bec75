// The archive operations' shared layer: the one archive the menu works on (its file, member
// table, error flag and extract directory), the member header reader with its messages, the
// output of MAKE, and the two message forms (the error box and the ABORTING box).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arc/arc_extract.h"
#include "records/arc_header.h"

namespace fe::arc {

constexpr int kMaxMembers = 128;

struct MemberEntry {
    rec::ArcHeader header;
    int method = 0;
};

// The archive of the menu, from the name the operator gives to the decoder.
struct MenuArchive {
    std::string path;             // the archive the viewer lists: area directory + "\" + name
    std::string extractDirectory; // the area directory without its outer blanks
    ::arc::Archive file;          // the archive open for reading, its decoder and its output
    MemberEntry members[kMaxMembers];
    int memberCount = 0;
    bool errorFlag = false; // set by every ArchiveErrorBox
};

// The one value every archive operation of the file editor works on.
MenuArchive& TheArchive();

// The archive error flag: set by every ArchiveErrorBox.
bool ArchiveErrorFlag();
void ClearArchiveError();

// Opens the archive for reading; on failure ArchiveAbort("Cannot open archive file.") and false.
bool OpenArchive(std::string_view path);
void CloseArchive();

// Starts directory + "\" + name (its bytes go to a work file until CloseOutput puts it in
// place); on failure ArchiveAbort("Cannot open extract file.") and false.
bool OpenOutput(std::string_view directory, std::string_view name);
void PutByte(uint8_t b);
// Writes what is left and puts the file in place.
void CloseOutput();
// Drops the output: nothing of it stays, a file of its name stays as it was.
void DiscardOutput();

// The next member header, or false at the end of the archive or after its message.
bool ReadHeader(rec::ArcHeader& header, int& method);
// The message of a header read that found no member (none at the end of the archive).
void ShowHeaderEnd(const ::arc::HeaderRead& read);

// Fills the member table from the archive (at most 128 entries); false when the archive could
// not be opened or its reading ended with a message.
bool BuildMemberTable(std::string_view path);
int MemberCount();
const MemberEntry& Member(int n); // 1-based

// A name from an archive as the console may show it: the bytes the console acts on (bell,
// backspace, line feed, carriage return) become "?".
std::string Printable(std::string_view text);

// The archive message box: the text framed in the middle of the screen for 3 seconds, reading
// no key; the error box sounds first and sets the archive error flag.
void ArchiveErrorBox(std::string_view text);
void ArchiveMessageBox(std::string_view text, bool sound);
// "ABORTING: " + text in the message box (with its sound), and the output dropped.
void ArchiveAbort(std::string_view text);

} // namespace fe::arc
