#include "fileeditor/arc/archive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "platform/process.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::arc {

namespace {

ByteReader reader;
ByteWriter writer;
Decoder decoder;
bool errorFlag = false;
std::string archivePath;
MemberEntry members[kMaxMembers];
int memberCount = 0;

constexpr int kWidestText = 68; // the widest text whose box fits the screen
constexpr int kShownText = 76;  // the widest text that stays inside a full-width frame

// A text longer than a row can show keeps its start and its end (a path's drive and file).
std::string Shortened(std::string_view text) {
    if (text.size() <= size_t(kShownText)) return std::string(text);
    const size_t head = (kShownText - 3) / 2;
    const size_t tail = kShownText - 3 - head;
    return std::string(text.substr(0, head)) + "..." + std::string(text.substr(text.size() - tail));
}

} // namespace

std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == 7 || c == 8 || c == 10 || c == 13) c = '?';
    return out;
}

bool ArchiveErrorFlag() { return errorFlag; }
void ClearArchiveError() { errorFlag = false; }

bool OpenArchive(std::string_view path) {
    archivePath = std::string(path);
    if (OpenReader(reader, path) != 0) {
        ArchiveAbort("Cannot open archive file.");
        return false;
    }
    return true;
}

const std::string& ArchivePath() { return archivePath; }
uint8_t GetByte() { return GetByte(reader); }
void SkipBytes(uint32_t n) { SkipBytes(reader, n); }
void ReadBytes(uint8_t* buffer, uint32_t n) { ReadBytes(reader, buffer, n); }
void CloseArchive() { CloseReader(reader); }
uint64_t ArchivePosition() { return reader.position; }
void SeekArchive(uint64_t position) { SeekReader(reader, position); }

bool OpenOutput(std::string_view directory, std::string_view name) {
    std::string path = std::string(directory) + "\\" + std::string(name);
    if (OpenWriter(writer, path) != 0) {
        ArchiveAbort("Cannot open extract file.");
        return false;
    }
    return true;
}

void PutByte(uint8_t b) { PutByte(writer, b); }

void CloseOutput(bool setTime, uint32_t packedTime) {
    if (!writer.open) return;
    if (setTime) SetWriterTime(writer, packedTime);
    int rc = CloseWriter(writer);
    if (rc != 0) platform::RuntimeError(dos::FailureOf(rc, "writing", writer.arrival.work.target));
}

void DiscardOutput() { DiscardWriter(writer); }

bool OutputOpen() { return writer.open; }

bool ReadHeader(rec::ArcHeader& header, int& method) {
    HeaderRead h = ReadHeaderBytes(reader);
    switch (h.result) {
    case HeaderResult::kMember:
        header = h.header;
        method = h.method;
        return true;
    case HeaderResult::kEnd:
        return false;
    case HeaderResult::kNotArchive:
        ArchiveErrorBox(archivePath + " is not an archive");
        return false;
    case HeaderResult::kLengthError:
    case HeaderResult::kShortHeader:
        ArchiveErrorBox("Archive length error");
        return false;
    case HeaderResult::kUnknownMethod:
        ArchiveErrorBox("What is file " + Printable(h.name) + " in archive " + archivePath);
        return false;
    }
    return false;
}

bool BuildMemberTable(std::string_view path) {
    errorFlag = false;
    memberCount = 0;
    if (!OpenArchive(path)) return false;
    rec::ArcHeader header;
    int method = 0;
    while (!errorFlag && ReadHeader(header, method)) {
        if (memberCount < kMaxMembers) members[memberCount++] = MemberEntry{header, method};
        SkipBytes(reader, ArcSize(header));
    }
    CloseArchive();
    return !errorFlag;
}

int MemberCount() { return memberCount; }
const MemberEntry& Member(int n) { return members[n - 1]; }

void ArchiveErrorBox(std::string_view text) {
    ArchiveMessageBox(text, true);
    errorFlag = true;
}

void ArchiveMessageBox(std::string_view full, bool sound) {
    std::string text = Shortened(full);
    int n = int(text.size());
    int width = n + 10;
    int left = (80 - n) / 2 - 5;
    if (n > kWidestText) {
        left = 1;
        width = 80;
    }
    if (sound) {
        scr::Tone(2500);
        scr::Pause(500);
        scr::Silence();
    }
    scr::ScreenRegion region;
    scr::SaveRegion(10, left, 5, width, region);
    scr::DrawFrame(10, left, 5, width, scr::YellowOnBlack, scr::LightBlueOnLightGrey,
                   scr::FrameStyle(1), true, "");
    scr::WriteLineCentered(12, scr::LightRedOnBlue, text);
    scr::Pause(3000);
    scr::RestoreRegion(region);
}

// A line at the console cursor would be covered at once by the menu's redraw: the box stays
// its time instead, and reads no key, so keys typed ahead keep their meaning. What an aborted
// output holds is no whole file: it goes.
void ArchiveAbort(std::string_view text) {
    ArchiveMessageBox("ABORTING: " + std::string(text), true);
    DiscardOutput();
}

Decoder& ArchiveDecoder() { return decoder; }
ByteReader& ArchiveReader() { return reader; }
ByteWriter& ArchiveWriter() { return writer; }

} // namespace fe::arc
