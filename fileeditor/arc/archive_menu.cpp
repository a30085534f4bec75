#include "fileeditor/arc/archive_menu.h"
#include "records/packed_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "arc/arc_extract.h"
#include "arc/arc_methods.h"
#include "datafiles/directory_file.h"
#include "datafiles/entry_names.h"
#include "fileeditor/arc/archive.h"
#include "fileeditor/arc/archive_extract.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "texts/format.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::arc {

namespace {

// Rows 4 to 18 hold a page, between the three heading rows and the menu box at row 21. The paging
// steps 14 and 29 in ArchiveViewer are this number less one and twice it less one, so they must
// change with it.
constexpr int kPageMembers = 15;
constexpr int kReadPageLines = 23;
constexpr int kReadLastRow = 24; // row 25 holds the keys

// The columns line up with the field widths in MemberLine.
const char* const kHeading =
    "       NAME          METHOD     SIZE    LENGTH RATIO    DATE       TIME    CRC";

// The position in this list, counted from 1, is the case number in ArchiveViewer, and
// kDescriptions follows the same order; all three have to change together.
const std::vector<std::string> kItems = {" EXTRACT ", " GET-ONE ", " MAKE ", " READ ",
                                         " PgUp ",    " PgDn ",    "<EXITS>"};
const std::vector<std::string> kDescriptions = {
    "Extract all files from the archive",
    "Extract one file from the archive",
    "Create QLM-XXXX.ARC and COPY selected file(s) to it",
    "Read a doc/txt file within an archive",
    "View previous page of files",
    "View next page of files if any",
    "Exit archive menu function",
};

std::string RightAligned(long long v, int width) {
    std::string s = std::to_string(v);
    // A number wider than the field is kept whole: in width 2, 5 becomes " 5" and 123 stays "123",
    // which makes the line longer.
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
    return s;
}

std::string TwoDigits(int v) {
    char b[8];
    // Keeps the result at two characters for odd dates as well: 107 gives "07" and a negative
    // value gives "00".
    std::snprintf(b, sizeof b, "%02d", v < 0 ? 0 : v % 100);
    return b;
}

// The prompt box at the bottom right and a line read at a column of row 23.
std::string PromptLine(uint8_t border, int style, std::string_view prompt, int inputCol) {
    scr::DrawFrame(22, 40, 3, 39, border, scr::MagentaOnBlack, scr::FrameStyle(style), true, "");
    uint8_t saved = scr::TextAttr;
    scr::TextAttr = scr::MagentaOnBlack;
    scr::WriteColored(23, 42, scr::MagentaOnBlack, prompt);
    // MoveCursor takes the column first and then the row, while WriteColored takes the row first.
    scr::MoveCursor(inputCol, 23);
    scr::NormalCursor();
    std::string line = scr::ReadLine();
    scr::HideCursor();
    scr::TextAttr = saved;
    if (line.size() > 80) line.resize(80);
    return line;
}

// Tells an entry number from a file name: "12" and "-3" are numbers, while "12A" and a lone "+"
// are not. The digits are checked here first, so ConvertNumber sees nothing but an optional sign
// and digits.
bool IsWholeNumber(const std::string& text, int& n) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return scr::ConvertNumber(text, n);
}

// One row per member: a line that fills the row (member 100 on, a wide ratio) already moves the
// cursor down, and a further line end would push the page over the menu and scroll the screen.
void ListPage(int first, int last, int count) {
    // last may lie past the end of the table on the final page, so count bounds the loop too.
    for (int n = first; n <= last && n <= count; ++n) {
        std::string line = MemberLine(n, Member(n).header, Member(n).method);
        if (line.size() > 80) line.resize(80);
        scr::ConsoleWrite(line.size() < 80 ? line + "\r\n" : line);
    }
}

void DrawList(int first, int last, int count) {
    scr::ClearWindow();
    // The empty line, the heading and the rule fill rows 1 to 3, so the first member lands on row
    // 4, where RelistPage also starts.
    scr::MoveCursor(1, 1);
    scr::ConsoleWrite("\r\n");
    scr::ConsoleWrite(std::string(kHeading) + "\r\n");
    scr::ConsoleWrite(std::string(79, '=') + "\r\n");
    ListPage(first, last, count);
}

void RelistPage(int first, int last, int count) {
    // Clears rows 4 to 19 only, leaving the heading and the menu box on the screen.
    scr::PaintChars(4, 1, 16, 80, ' ', scr::MagentaOnBlack);
    scr::MoveCursor(1, 4);
    ListPage(first, last, count);
}

void RunMake() {
    std::vector<uint8_t> list;
    scr::DrawFrame(22, 40, 3, 39, scr::LightBlueOnBlack, scr::MagentaOnBlack, scr::FrameStyle(3),
                   true, "");
    const std::string prompt = "Enter archive filenumber:     0=done";
    scr::WriteColored(23, 42, scr::MagentaOnBlack, prompt);
    for (;;) {
        scr::MoveCursor(68, 23);
        int n = scr::ReadNumber();
        scr::WriteColored(23, 42, scr::MagentaOnBlack, prompt);
        if (n == 0) break;
        if (n < 0 || n > 255) { // a member number fits one byte
            scr::ErrorBeep();
            continue;
        }
        list.push_back(uint8_t(n));
        if (list.size() == size_t(kMaxMembers)) break;
    }
    list.push_back(0);
    const std::string& archive = TheArchive().path;
    MakeArchive(MakeArchiveName(archive), archive, list);
}

// Reads lines of a text file: up to CR LF or LF, a Ctrl-Z ending the text.
struct TextReader {
    ::arc::ByteReader in;
    bool done = false;
    bool More() const { return !done && !in.atEnd; }
    bool Next(std::string& line) {
        line.clear();
        if (!More()) return false;
        while (!in.atEnd) {
            uint8_t b = ::arc::GetByte(in);
            if (b == 26) {
                done = true;
                return !line.empty();
            }
            if (b == '\n') return true;
            if (b != '\r') line += char(b);
        }
        return true;
    }
};

// A name for the member's copy when a file of its name is already in the directory.
std::string SpareName() {
    // The number fills the name to eight characters before the dot, from QLMRD000.$$$ to
    // QLMRD999.$$$. If all of them exist the result is empty, and RunRead gives up before it
    // writes anything.
    for (int i = 0; i < 1000; ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "QLMRD%03d.$$$", i);
        if (!dos::Exists(ExtractDirectory() + "\\" + b)) return b;
    }
    return {};
}

// Shows the text page by page until F10, or a key after its last page.
void ShowText(TextReader& text) {
    scr::ClearWindow();
    scr::WriteLineCentered(
        25, scr::WhiteOnBlue,
        "                          \"PgDn\"  to scroll  F10<exits>                       ");
    std::string line;
    bool held = false; // a line read that did not fit on the page before
    for (;;) {
        // A line wider than a row takes the rows it needs; the next one starts below it, so
        // no line is written over another's tail.
        for (int row = 1, lines = 0; lines < kReadPageLines && row < kReadLastRow + 1; ++lines) {
            if (!held && !text.Next(line)) break;
            held = false;
            const int rows = line.empty() ? 1 : int((line.size() + 79) / 80);
            if (row > 1 && row + rows - 1 > kReadLastRow) {
                held = true;
                break;
            }
            size_t room = size_t(kReadLastRow + 1 - row) * 80; // never onto the key line
            if (line.size() > room) line.resize(room);
            scr::WriteColored(row, 1, scr::LightCyanOnBlack, line);
            row += rows;
        }
        uint8_t key = scr::GetKey();
        if (!held && !text.More()) key = scr::KeyF10;
        scr::PaintChars(1, 1, 24, 80, ' ', scr::LightCyanOnBlack);
        if (key == scr::KeyF10) break;
    }
}

// READ: the member decoded into a work file in the extraction directory, shown from there and
// never given a name, so a kill leaves only the work file, which the next open or extraction
// there removes.
bool ReadMember(const std::string& name) {
    // A file of that name already in the directory is left alone: the member goes to a copy
    // under another name. So does one named like the host's own files in its home.
    std::string shown = name;
    if (dos::Exists(ExtractDirectory() + "\\" + name) ||
        (datafiles::IsHostFileName(name) && dos::IsHomeDirectory(ExtractDirectory()))) {
        shown = SpareName();
        if (shown.empty()) return false;
    }
    ExtractFrom(TheArchive().path,
                {.name = name, .outputName = shown == name ? "" : shown, .keepWork = true});
    const dos::Arrival& copy = TheArchive().file.writer.arrival;
    TextReader text;
    if (OpenReader(text.in, copy) != 0) {
        dos::EndArrival(TheArchive().file.writer.arrival);
        return false;
    }
    ShowText(text);
    CloseReader(text.in);
    dos::EndArrival(TheArchive().file.writer.arrival);
    return true;
}

// READ in a read-only area: the work file goes to the home instead.
bool ReadIntoHome(const std::string& name) {
    const std::string area = ExtractDirectory();
    SetExtractDirectory(dos::CurrentDirectory());
    const bool shown = ReadMember(name);
    SetExtractDirectory(area);
    return shown;
}

// READ; true when the viewer starts again from its first page.
bool RunRead(bool readOnly) {
    std::string typed = PromptLine(scr::WhiteOnBlack, 1, "Enter archived filename: ", 66);
    std::string name = scr::TrimBlanks(scr::UpperCase(typed));
    if (name.empty()) return false;
    return readOnly ? ReadIntoHome(name) : ReadMember(name);
}

} // namespace

std::string MemberLine(int number, const rec::ArcHeader& h, int method) {
    std::string name = scr::TrimBlanks(Printable(ArcName(h)));
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot < 8) name.insert(dot, 8 - dot, ' ');
    if (name.size() < 12) name.append(12 - name.size(), ' ');
    std::string line = RightAligned(number, 2) + ": " + name;
    const ::arc::Method* m = ::arc::FindMethod(method);
    line += std::string(m != nullptr ? m->listed : "                ", 14);
    line += RightAligned(ArcSize(h), 6) + "    " + RightAligned(ArcLength(h), 6) + "  ";
    long long ratio = 0;
    if (ArcLength(h) != 0)
        ratio = std::llround(100.0 - double(ArcSize(h)) / double(ArcLength(h)) * 100.0);
    line += RightAligned(ratio, 2) + "%   ";
    rec::FileTime t = rec::UnpackFileTime(uint32_t(ArcDate(h)) << 16 | ArcTime(h));
    line += TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year % 100) + "   ";
    line += TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) + "  ";
    line += texts::HexWord(ArcCrc(h));
    return line;
}

std::string MakeArchiveName(std::string_view archivePath) {
    // The archive's own file name; a dot in the directory part does not count.
    size_t slash = archivePath.find_last_of('\\');
    std::string_view file =
        slash == std::string_view::npos ? archivePath : archivePath.substr(slash + 1);
    size_t dot = file.find('.');
    std::string_view stem = file.substr(0, dot);
    // PROGRAMS.ARC leaves the stem "GRAMS"; with the prefix that is nine characters, cut below to
    // "qlm-GRAM", so the result is qlm-GRAM.arc. A short stem such as AB is used whole and gives
    // qlm-AB.arc.
    if (stem.size() > 5) stem = stem.substr(stem.size() - 5);
    std::string base = "qlm-" + std::string(stem);
    if (base.size() > 8) base.resize(8);
    return base + ".arc";
}

std::string ArchivePathFor(std::string_view areaDirectory, std::string_view typed) {
    std::string name = scr::TrimBlanks(scr::UpperCase(typed));
    size_t dot = name.rfind('.');
    // "stuff" becomes STUFF.ARC in the area directory, and "stuff.arc" keeps its extension.
    // Another extension, or a dot with nothing after it, is refused with an empty result, which
    // the caller must test for.
    if (dot == std::string::npos) return std::string(areaDirectory) + "\\" + name + ".ARC";
    if (name.substr(dot + 1) != "ARC") {
        ArchiveErrorBox("File must have an archive extension << .ARC >>");
        return {};
    }
    return std::string(areaDirectory) + "\\" + name;
}

void OpenArchiveMenu(const std::string& areaDirectory, datafiles::DirectoryFile& directory) {
    std::string line = PromptLine(scr::WhiteOnBlack, 3, "Enter archive filenumber: ", 68);
    std::string typed = scr::TrimBlanks(line);
    int n = 0;
    if (IsWholeNumber(typed, n)) {
        int64_t entries = 0;
        if (datafiles::IsOpen(directory)) {
            if (dos::Failure f = datafiles::CountEntries(directory, entries))
                platform::RuntimeError(f);
        }
        if (n < 1 || n > entries) {
            ArchiveErrorBox("Invalid File Number!");
            return;
        }
        rec::FileRecord entry;
        if (dos::Failure f = datafiles::ReadEntry(directory, n, entry)) platform::RuntimeError(f);
        typed = entry.FileName;
    }
    if (scr::TrimBlanks(typed).empty()) return;
    std::string path = ArchivePathFor(areaDirectory, typed);
    if (path.empty()) return;
    if (!BuildMemberTable(path)) return;
    TheArchive().path = path;
    SetExtractDirectory(areaDirectory);
    ArchiveViewer(MemberCount(), areaDirectory, datafiles::OpenedReadOnly(directory));
}

void ArchiveViewer(int count, const std::string& areaDirectory, bool readOnly) {
    SetExtractDirectory(areaDirectory);
    for (;;) {
        int first = 1;
        int last = count < kPageMembers ? count : kPageMembers;
        int choice = 6;
        DrawList(first, last, count);
        bool restart = false;
        while (!restart) {
            scr::DrawFrame(21, 1, 4, 79, scr::LightGreenOnBlack, scr::WhiteOnBlack,
                           scr::FrameStyle(4), true, "");
            choice = scr::MenuBar(choice, kItems, kDescriptions, 76, 3, 22, scr::YellowOnBlack,
                                  scr::LightMagentaOnBlue, scr::WhiteOnBlack);
            if (readOnly && choice >= 1 && choice <= 3) { // EXTRACT, GET-ONE and MAKE write
                scr::FileErrorBox(kReadOnlyAreaNotice);
                continue;
            }
            switch (choice) {
            case 1:
                ExtractAll();
                break;
            case 2: {
                std::string name = scr::TrimBlanks(scr::UpperCase(
                    PromptLine(scr::LightBlueOnBlack, 3, "Enter archived filename: ", 66)));
                if (!name.empty()) ExtractByName(name);
                break;
            }
            case 3:
                RunMake();
                break;
            case 4:
                restart = RunRead(readOnly);
                break;
            case 5:
                if (last > kPageMembers) {
                    first = last - 29;
                    if (first < 1) first = 1;
                    last = first + 14;
                    RelistPage(first, last, count);
                }
                break;
            case 6:
                if (last < count) {
                    first = last + 1;
                    last = first + 14;
                    RelistPage(first, last, count);
                }
                break;
            case 7:
                return;
            default:
                choice = 0;
                break;
            }
        }
    }
}

void ExtractAll() { ExtractAllFrom(TheArchive().path); }

bool ExtractByName(std::string_view name) {
    return ExtractByNameFrom(TheArchive().path, name);
}

void MakeArchive(std::string_view newName, std::string_view archivePath,
                 const std::vector<uint8_t>& selection) {
    MakeArchiveFrom(newName, archivePath, selection);
}

} // namespace fe::arc
