// The archive operations' shared layer: one open archive and one output file at a time, the
// member header reader with its messages, the member table, the archive error flag and the two
// message forms (the error box and the ABORTING line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arc/arc_decode.h"
#include "records/arc_header.h"

namespace fe::arc {

constexpr int kMaxMembers = 128;

struct MemberEntry {
    rec::ArcHeader header;
    int method = 0;
};

// The archive error flag: set by every ArchiveErrorBox.
bool ArchiveErrorFlag();
void ClearArchiveError();

// Opens the archive for reading; on failure ArchiveAbort("Cannot open archive file.") and false.
bool OpenArchive(std::string_view path);
const std::string& ArchivePath();
uint8_t GetByte();
void SkipBytes(uint32_t n);
void ReadBytes(uint8_t* buffer, uint32_t n);
void CloseArchive();
// Position of the next archive byte (for repositioning after a member).
uint64_t ArchivePosition();
void SeekArchive(uint64_t position);

// Starts directory + "\" + name (its bytes go to a work file until CloseOutput puts it in
// place); on failure ArchiveAbort("Cannot open extract file.") and false.
bool OpenOutput(std::string_view directory, std::string_view name);
void PutByte(uint8_t b);
// Writes what is left and puts the file in place; gives it the packed date and time first when
// asked.
void CloseOutput(bool setTime = false, uint32_t packedTime = 0);
// Drops the output: nothing of it stays, a file of its name stays as it was.
void DiscardOutput();
bool OutputOpen();

// The next member header, or false at the end of the archive or after its message.
bool ReadHeader(rec::ArcHeader& header, int& method);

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

// The decoder of the extraction in progress (its run-length byte lives across members).
Decoder& ArchiveDecoder();
ByteReader& ArchiveReader();
ByteWriter& ArchiveWriter();

} // namespace fe::arc
