#include "fileeditor/arc/archive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arc/arc_extract.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::arc {

namespace {

// At 68 characters the box starts at column 1 and is 78 wide; 69 would put its left edge at column
// 0.
constexpr int kWidestText = 68; // the widest text whose box fits the screen
constexpr int kShownText = 76;  // the widest text that stays inside a full-width frame

// A text longer than a row can show keeps its start and its end (a path's drive and file).
std::string Shortened(std::string_view text) {
    if (text.size() <= size_t(kShownText)) return std::string(text);
    // The three dots take their share of the 76: 36 characters from the start, 3 dots and 37 from
    // the end.
    const size_t head = (kShownText - 3) / 2;
    const size_t tail = kShownText - 3 - head;
    return std::string(text.substr(0, head)) + "..." + std::string(text.substr(text.size() - tail));
}

} // namespace

std::string Printable(std::string_view text) {
    std::string out(text);
    // One byte replaces one byte, so the length used to place the text stays the same.
    for (char& c : out)
        if (c == 7 || c == 8 || c == 10 || c == 13) c = '?';
    return out;
}

MenuArchive& TheArchive() {
    // Static storage: the reader's and writer's buffers are too large for the stack.
    static MenuArchive archive;
    return archive;
}

bool ArchiveErrorFlag() { return TheArchive().errorFlag; }
void ClearArchiveError() { TheArchive().errorFlag = false; }

bool OpenArchive(std::string_view path) {
    if (::arc::OpenArchiveFile(TheArchive().file, path) != 0) {
        ArchiveAbort("Cannot open archive file.");
        return false;
    }
    return true;
}

void CloseArchive() { ::arc::CloseArchiveFile(TheArchive().file); }

bool OpenOutput(std::string_view directory, std::string_view name) {
    std::string path = std::string(directory) + "\\" + std::string(name);
    if (::arc::OpenWriter(TheArchive().file.writer, path) != 0) {
        ArchiveAbort("Cannot open extract file.");
        return false;
    }
    return true;
}

void PutByte(uint8_t b) { ::arc::PutByte(TheArchive().file.writer, b); }

void CloseOutput() {
    ::arc::ByteWriter& writer = TheArchive().file.writer;
    if (!writer.open) return;
    int rc = ::arc::CloseWriter(writer);
    if (rc != 0) platform::RuntimeError(dos::FailureOf(rc, "writing", writer.arrival.work.target));
}

void DiscardOutput() { ::arc::DiscardWriter(TheArchive().file.writer); }

bool ReadHeader(rec::ArcHeader& header, int& method) {
    ::arc::HeaderRead h = ::arc::ReadHeaderBytes(TheArchive().file.reader);
    if (h.result != ::arc::HeaderResult::kMember) {
        ShowHeaderEnd(h);
        return false;
    }
    header = h.header;
    method = h.method;
    return true;
}

void ShowHeaderEnd(const ::arc::HeaderRead& h) {
    using ::arc::HeaderResult;
    const std::string& path = TheArchive().file.path;
    switch (h.result) {
    case HeaderResult::kMember:
    case HeaderResult::kEnd:
        break;
    case HeaderResult::kNotArchive:
        ArchiveErrorBox(path + " is not an archive");
        break;
    case HeaderResult::kLengthError:
    case HeaderResult::kShortHeader:
        ArchiveErrorBox("Archive length error");
        break;
    case HeaderResult::kUnknownMethod:
        ArchiveErrorBox("What is file " + Printable(h.name) + " in archive " + path);
        break;
    }
}

bool BuildMemberTable(std::string_view path) {
    MenuArchive& a = TheArchive();
    a.errorFlag = false;
    a.memberCount = 0;
    if (!OpenArchive(path)) return false;
    rec::ArcHeader header;
    int method = 0;
    while (!a.errorFlag && ReadHeader(header, method)) {
        if (a.memberCount < kMaxMembers) a.members[a.memberCount++] = MemberEntry{header, method};
        ::arc::SkipBytes(a.file.reader, ArcSize(header));
    }
    CloseArchive();
    return !a.errorFlag;
}

int MemberCount() { return TheArchive().memberCount; }
const MemberEntry& Member(int n) { return TheArchive().members[n - 1]; }

void ArchiveErrorBox(std::string_view text) {
    ArchiveMessageBox(text, true);
    TheArchive().errorFlag = true;
}

void ArchiveMessageBox(std::string_view full, bool sound) {
    std::string text = Shortened(full);
    int n = int(text.size());
    int width = n + 10;
    // Centres the box with five columns to spare on each side: 20 characters give a width of 30
    // from column 25.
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
    // The same rectangle is saved, drawn over and put back, so the caller need not redraw its
    // screen.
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

} // namespace fe::arc
