#include "fileeditor/directory/move_copy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/entry_names.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/dialog_window.h"
#include "fileeditor/directory/directory_file.h"
#include "fileeditor/shell/area_picker.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::dir {

namespace {

constexpr uint8_t kWarnAttr = scr::BlueOnGreen;

bool SameName(std::string_view a, std::string_view b) {
    return scr::UpperCase(a) == scr::UpperCase(b);
}

std::string_view LastComponent(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The drive number DiskFree takes for a path: its letter, or the current drive.
int DriveNumberOf(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        char c = scr::UpperCase(path.substr(0, 1))[0];
        return c - 64;
    }
    return 0;
}

// The source's size when it can be opened for reading and writing; false otherwise.
bool SourceSize(const std::string& source, int64_t& size) {
    dos::File f;
    if (dos::Open(f, source, 1) != dos::kOk) return false;
    bool ok = dos::ByteSize(f, size) == dos::kOk;
    (void)dos::Close(f);
    return ok;
}

bool DirectoryFileThere(const std::string& areaPath) {
    dos::File f;
    if (dos::Open(f, InArea(areaPath, "DIR.QLM"), rec::kFileRecordSize) != dos::kOk) return false;
    (void)dos::Close(f);
    return true;
}

void ShowAreaImage() {
    int rows = fe::shell::AreaListImageRows();
    if (rows > 25 - 6) rows = 25 - 6;
    if (rows > 0) scr::RestoreBlock(7, 1, rows, 80, fe::shell::AreaListImage());
}

void NoSuchArea(unsigned hz, unsigned waitMs) {
    scr::WriteAt(4, 5, kWarnAttr, "There is no such area listed in your FILEAREA.QLM file!");
    Sound(hz, 100);
    scr::Pause(waitMs);
}

// True when no file of the target's name is there, or the operator lets it be replaced.
bool MayOverwrite(const std::string& target) {
    if (!scr::FileExists(target)) return true;
    Sound(1000, 500);
    return AskYesHere(5, 5, target + " already exists! OverWrite it?   [Y,n]");
}

// True when size bytes fit in the free space of the target's drive.
bool RoomFor(int64_t size, const std::string& target) {
    int percent = 0;
    return static_cast<double>(size) <= scr::DiskFree(DriveNumberOf(target), percent);
}

// Why an entry cannot be transferred, or empty when it can.
std::string RefusalFor(std::string_view fileName) {
    if (!datafiles::IsPlainFileName(fileName))
        return "Entry skipped: its name is not a plain file name.";
    if (datafiles::IsDirectoryFileName(fileName))
        return "Entry skipped: it names the area's directory file.";
    // A marker would reach the other area as an entry its callers see.
    if (fileName == rec::kDeletedMarker || fileName == rec::kMovedMarker)
        return "Entry skipped: it is marked " + std::string(fileName) + " already.";
    return {};
}

// Why this entry's file cannot go from source to target, or empty when it can. Nothing is
// read or written through a link, and the host's own files in its home are never replaced.
std::string TransferRefusal(const std::string& name, const std::string& source,
                            const std::string& target, const std::string& destination) {
    if (datafiles::IsHostFileName(name) && dos::IsHomeDirectory(destination))
        return "Entry skipped: it names one of the host's own files.";
    if (dos::IsOtherThanFile(source))
        return "Entry skipped: " + name + " is not a plain file of this area.";
    if (dos::IsOtherThanFile(target)) return "Entry skipped: " + target + " is not a plain file.";
    return {};
}

} // namespace

std::vector<int> ParseMoveList(std::string_view typed) {
    std::string line(typed);
    line += ',';
    std::vector<int> list;
    std::string token;
    for (char c : line) {
        if (c != ',') {
            if (token.size() < 3) token += c;
            continue;
        }
        int value = 0;
        if (!scr::ConvertNumber(token, value)) value = 0;
        list.push_back(value);
        token.clear();
        if (static_cast<int>(list.size()) == kMaxMoveList) break;
    }
    return list;
}

int CopyFile(std::string_view sourceIn, std::string_view targetIn, bool move) {
    std::string source = scr::TrimBlanks(sourceIn);
    std::string target = scr::TrimBlanks(targetIn);
    if (SameName(source, target) || dos::SameFile(source, target)) return dos::kAccessDenied;
    // Only the directory file operations replace these.
    if (datafiles::IsDirectoryFileName(LastComponent(target))) return dos::kAccessDenied;

    dos::File in;
    int code = dos::Open(in, source, 1);
    if (code != dos::kOk) return code;
    code = dos::Close(in);
    if (code != dos::kOk) return code;

    if (move && dos::Rename(source, target) == dos::kOk) return dos::kOk;

    code = dos::Open(in, source, 1, dos::Access::kRead);
    if (code != dos::kOk) platform::RuntimeError(dos::FailureOf(code, "opening", source));
    dos::File out;
    code = dos::Create(out, target, 1);
    if (code != dos::kOk) {
        // A destination that cannot be made leaves the source as it was.
        (void)dos::Close(in);
        return code;
    }
    std::vector<uint8_t> buffer(kCopyBlock);
    bool whole = true;
    for (;;) {
        uint32_t got = 0, put = 0;
        code = dos::ReadBlock(in, buffer.data(), kCopyBlock, got);
        if (code != dos::kOk) platform::RuntimeError(dos::FailureOf(code, "reading", source));
        if (got == 0) break;
        code = dos::WriteBlock(out, buffer.data(), got, put);
        if (code != dos::kOk && code != dos::kWriteFailed)
            platform::RuntimeError(dos::FailureOf(code, "writing", target));
        if (put < got) {
            whole = false;
            break;
        }
    }
    if (whole && move && dos::Sync(out) != dos::kOk) whole = false;
    code = dos::Close(in);
    if (code != dos::kOk) platform::RuntimeError(dos::FailureOf(code, "closing", source));
    int closeOut = dos::Close(out);
    if (!whole || closeOut != dos::kOk) {
        // A full disk: the partial copy goes, the source stays.
        (void)dos::Erase(target);
        return dos::kWriteFailed;
    }
    if (move) return dos::Erase(source);
    return dos::kOk;
}

void MoveEntries() {
    scr::CellBuffer saved;
    SaveScreen(saved);
    Sound(2400, 50);
    DrawWindow(5);
    Say(5, 5, "Carriage Return to Abort!");
    Say(3, 5, "File(s) Number to MOVE: ");
    std::string line = ReadLineAt(3, 29, 70);

    std::vector<int> list;
    if (line.find(',') == std::string::npos) {
        int n = 0;
        if (line.empty() || !scr::ConvertNumber(line, n) || n < 1 || n > EntryCount()) {
            scr::FileErrorBox("  Invalid File Number!  ");
            RestoreScreen(saved);
            return;
        }
        list.push_back(n);
    } else {
        list = ParseMoveList(line);
    }
    if (list.empty() || list[0] == 0) {
        RestoreScreen(saved);
        return;
    }

    int area = 0;
    for (;;) {
        ClearRow(3, 5, 40);
        Say(3, 5, "MOVE FILE(s)");
        Say(4, 5, "To File Area #: ");
        ShowAreaImage();
        area = ReadNumberAt(4, 21);
        ClearRow(4, 5, 29);
        if (area == 0) {
            RestoreScreen(saved);
            return;
        }
        if (area >= 1 && area <= fe::areas::AreaCount()) break;
        NoSuchArea(2500, 2000);
    }

    const std::string destination = scr::UpperPath(fe::areas::AreaPath(area));
    std::string prompt = "MOVE FILE(s) to " + fe::areas::AreaDescription(area) + " Area  [Y,n] ";
    ClearRow(5, 5, 29);
    if (!AskYes(4, 5, prompt, 6)) {
        RestoreScreen(saved);
        return;
    }
    if (!DirectoryFileThere(destination)) {
        // Checked before any file goes, so no file lands where no entry can follow it.
        SkipNotice("No DIR.QLM in " + destination + ": nothing moved.");
        RestoreScreen(saved);
        return;
    }

    const std::string here = scr::UpperPath(fe::areas::AreaPath(fe::areas::CurrentArea()));
    for (int e : list) {
        if (e == 0) break;
        if (e < 1 || e > EntryCount()) continue;
        ReadEntry(e);
        rec::FileRecord record = CurrentEntry();
        std::string refusal = RefusalFor(record.FileName);
        if (!refusal.empty()) {
            SkipNotice(refusal);
            continue;
        }
        std::string name = scr::UpperCase(record.FileName);
        std::string source = InArea(here, name);
        std::string target = InArea(destination, name);
        refusal = TransferRefusal(name, source, target, destination);
        if (!refusal.empty()) {
            SkipNotice(refusal);
            continue;
        }
        if (!MayOverwrite(target)) continue;
        bool sourceThere = true;
        if (scr::UpperCase(source.substr(0, 1)) != scr::UpperCase(target.substr(0, 1))) {
            int64_t size = 0;
            if (!SourceSize(source, size)) {
                SkipNotice(name + " is missing or read-only: not moved.");
                continue;
            }
            if (!RoomFor(size, target)) {
                scr::FileErrorBox("  Insufficient Space On Destination Drive  ");
                RestoreScreen(saved);
                return;
            }
        } else {
            sourceThere = scr::FileExists(source);
        }
        // The destination's lock is held from before the file goes until its entry is there.
        datafiles::DirectoryFile list;
        if (!fe::dir::OpenForAppend(list, destination)) {
            SkipNotice("Destination DIR.QLM is in use: " + name + " not moved.");
            break;
        }
        Say(5, 5, "Moving File To New Directory & UpDating DIR.QLM" + scr::Blanks(25));
        int result = CopyFile(source, target, true);
        if (sourceThere && result != dos::kOk && result != dos::kAccessDenied) {
            (void)datafiles::CloseDirectory(list);
            SkipNotice(name + " could not be written there: not moved.");
            continue;
        }
        SetDirectoryChanged(true);
        fe::dir::AppendAndClose(list, record);
        MarkEntry(e, rec::kMovedMarker);
    }
    if (DirectoryChanged()) fe::areas::StampLastFileDate(area);
    RestoreScreen(saved);
}

void CopyEntry() {
    scr::CellBuffer saved;
    SaveScreen(saved);
    for (;;) {
        Sound(2400, 50);
        DrawWindow(5);
        Say(5, 5, "Carriage Return to Abort!");
        Say(3, 5, "File Number to COPY: ");
        int n = ReadNumberAt(3, 26);
        if (n == 0) break;
        if (n < 1 || n > EntryCount()) continue;
        ReadEntry(n);
        rec::FileRecord record = CurrentEntry();
        std::string name = scr::UpperCase(record.FileName);
        std::string source =
            InArea(scr::UpperPath(fe::areas::AreaPath(fe::areas::CurrentArea())), name);

        ClearRow(3, 5, 29);
        Say(3, 5, "COPY  " + name);
        Say(4, 5, "To File Area #: ");
        ShowAreaImage();
        int area = ReadNumberAt(4, 21);
        ClearRow(4, 5, 29);
        if (area == 0) break;
        if (area < 1 || area > fe::areas::AreaCount()) {
            NoSuchArea(1000, 3000);
            RestoreScreen(saved);
            continue;
        }
        std::string prompt = "COPY File to " + fe::areas::AreaDescription(area) + " Area  [Y,n] ";
        ClearRow(5, 5, 29);
        if (!AskYes(4, 5, prompt, 6)) continue;

        std::string refusal = RefusalFor(record.FileName);
        if (!refusal.empty()) {
            SkipNotice(refusal);
            continue;
        }
        const std::string& destination = fe::areas::AreaPath(area);
        std::string target = InArea(destination, name);
        refusal = TransferRefusal(name, source, target, destination);
        if (!refusal.empty()) {
            SkipNotice(refusal);
            continue;
        }
        if (!MayOverwrite(target)) {
            RestoreScreen(saved);
            continue;
        }
        Say(5, 5, "Copying File & UpDating DIR.QLM" + scr::Blanks(25));
        int64_t size = 0;
        if (!SourceSize(source, size)) {
            SkipNotice(name + " is missing or read-only: not copied.");
            continue;
        }
        if (!RoomFor(size, target)) {
            Say(5, 5, "Insufficient Space On Destination Drive" + scr::Blanks(33));
            scr::Pause(5000);
            continue;
        }
        if (!DirectoryFileThere(destination)) {
            SkipNotice("No DIR.QLM in " + destination + ": nothing copied.");
            continue;
        }
        datafiles::DirectoryFile list;
        if (!fe::dir::OpenForAppend(list, destination)) {
            SkipNotice("Destination DIR.QLM is in use: " + name + " not copied.");
            continue;
        }
        int result = CopyFile(source, target, false);
        if (result != dos::kOk && result != dos::kAccessDenied) {
            (void)datafiles::CloseDirectory(list);
            SkipNotice(name + " could not be written there: not copied.");
            continue;
        }
        fe::dir::AppendAndClose(list, record);
        break;
    }
    RestoreScreen(saved);
}

} // namespace fe::dir
