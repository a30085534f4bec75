#include "fileeditor/directory/move_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/directory_file.h"
#include "datafiles/entry_names.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/dialog_window.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/session/area_list_image.h"
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "texts/format.h"
#include "screen/frames.h"
#include "screen/screen.h"
#include "upkeep/area_files.h"

namespace fe::dir {

namespace {

constexpr uint8_t kWarnAttr = scr::BlueOnGreen;
constexpr char kHostFileSkipped[] = "Entry skipped: it names one of the host's own files.";

bool SameName(std::string_view a, std::string_view b) {
    return scr::UpperCase(a) == scr::UpperCase(b);
}

// "C:\FILES\DIR.QLM" and "C:DIR.QLM" both give "DIR.QLM"; a path without a separator comes back
// whole.
std::string_view LastComponent(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The drive number DiskFree takes for a path: its letter, or the current drive.
int DriveNumberOf(std::string_view path) {
    // Letters count from 1: "C:\FILES" gives 'C', which is 67, less 64, so drive 3.
    if (path.size() >= 2 && path[1] == ':') {
        char c = scr::UpperCase(path.substr(0, 1))[0];
        return c - 64;
    }
    return 0;
}

// The file's size when it can be opened for reading; false otherwise.
bool SizeOf(const std::string& name, int64_t& size) {
    dos::File f;
    if (dos::Open(f, name, 1, dos::Access::kRead) != dos::kOk) return false;
    bool ok = dos::ByteSize(f, size) == dos::kOk;
    (void)dos::Close(f);
    return ok;
}

// The source's size, opened as its area allows (for reading in a read-only area).
bool SourceSize(const std::string& source, int64_t& size) {
    dos::File f;
    return OpenAreaFile(f, source) == dos::kOk && dos::ByteSize(f, size) == dos::kOk;
}

// Why no entry can go to the destination's DIR.QLM, or empty when one can: it is missing, or
// it is read-only (a read-only file or drive). done: "moved" or "copied".
std::string DestinationRefusal(const std::string& areaPath, std::string_view done) {
    datafiles::DirectoryFile d;
    if (datafiles::OpenDirectoryOrReadOnly(d, areaPath)) {
        return "No DIR.QLM in " + areaPath + ": nothing " + std::string(done) + ".";
    }
    const bool readOnly = datafiles::OpenedReadOnly(d);
    (void)datafiles::CloseDirectory(d);
    if (readOnly) return areaPath + " is read-only: nothing " + std::string(done) + ".";
    return {};
}

void ShowAreaImage() {
    int rows = fe::session::AreaListImageRows();
    if (rows > 25 - 6) rows = 25 - 6;
    if (rows > 0) scr::RestoreBlock(7, 1, rows, 80, fe::session::AreaListImage());
}

void NoSuchArea(unsigned hz, unsigned waitMs) {
    scr::WriteAt(4, 5, kWarnAttr, "There is no such area listed in your FILEAREA.QLM file!");
    Sound(hz, 100);
    scr::Pause(waitMs);
}

// True when no file of the target's name is there, or the operator lets it be replaced
// (replace is then set).
bool MayOverwrite(const std::string& target, bool& replace) {
    replace = false;
    if (!upkeep::AreaFilePresent(target, dos::Access::kReadWrite)) return true;
    Sound(1000, 500);
    replace = AskYesHere(5, 5, target + " already exists! OverWrite it?   [Y,n]");
    return replace;
}

void (*stepHook)(TransferStep) = nullptr;

void Step(TransferStep step) {
    if (stepHook) stepHook(step);
}

// Ends the program on a failed step of the copy; its work file goes first.
[[noreturn]] void CopyFailed(FileTransfer& t, int code, std::string_view operation,
                             const std::string& name) {
    dos::EndArrival(t.arrival);
    platform::RuntimeError(dos::FailureOf(code, operation, name));
}

// Copies the open source into the transfer's work file: false when the disk took less (full).
bool CopyInto(FileTransfer& t, dos::File& in) {
    std::vector<uint8_t> buffer(kCopyBlock);
    for (bool first = true;; first = false) {
        uint32_t got = 0;
        int code = dos::ReadBlock(in, buffer.data(), kCopyBlock, got);
        if (code != dos::kOk) CopyFailed(t, code, "reading", t.source);
        if (got == 0) return true;
        code = dos::WriteWork(t.arrival.work, buffer.data(), got);
        if (code == dos::kWriteFailed) return false;
        if (code != dos::kOk) CopyFailed(t, code, "writing", t.target);
        if (first && got == kCopyBlock) Step(TransferStep::kCopying);
    }
}

// Lets go of the destination and ends the program with failure's runtime error, which also
// names a step of putting things back (back) that failed.
[[noreturn]] void TransferFailed(datafiles::DirectoryFile& list, const dos::Failure& failure,
                                 const dos::Failure& back) {
    (void)datafiles::CloseDirectory(list);
    if (!back) platform::RuntimeError(failure);
    platform::RuntimeError(failure.code, dos::Describe(failure) + "; " + dos::Describe(back));
}

// Writes the entry of a file that has its final name, the destination still held. When it
// cannot be written, the file goes back where it was before the program ends with the write's
// runtime error.
void ListTransferred(datafiles::DirectoryFile& list, const rec::FileRecord& record,
                     FileTransfer& t) {
    const dos::Failure failure = datafiles::AppendHeld(list, record);
    if (failure) TransferFailed(list, failure, UndoCopyFile(t));
    Step(TransferStep::kListed);
}

// A moved entry's mark, written while the destination is held: when it cannot be written, the
// destination's entry goes again and then the file, so that the source keeps both (the file
// stays with an entry that cannot go).
void MarkMoved(int e, datafiles::DirectoryFile& list, const rec::FileRecord& record,
               FileTransfer& t) {
    const dos::Failure failure = WriteMark(e, rec::kMovedMarker);
    if (!failure) {
        Step(TransferStep::kMarked);
        return;
    }
    const dos::Failure taken = datafiles::TakeBackLast(list, record);
    TransferFailed(list, failure, taken ? taken : UndoCopyFile(t));
}

// Lets go of the destination once the entry is there. A close that fails leaves the entry
// written: the transfer is finished before the program ends with the close's error.
void LetGo(datafiles::DirectoryFile& list, FileTransfer& t) {
    const dos::Failure closed = datafiles::CloseDirectory(list);
    if (!closed) return;
    (void)EndCopyFile(t);
    platform::RuntimeError(closed);
}

// True when a move of this entry into another directory was stopped between its entry reaching
// the destination and its mark: the destination's last entry is this one, and its file is there
// (the source's own, or one of its size). Only the mark and the source's removal are left.
bool ListedThereLast(const rec::FileRecord& record, const std::string& here,
                     const std::string& destination, const std::string& source,
                     const std::string& target) {
    if (dos::SameFile(here, destination) || !dos::Exists(target)) return false;
    datafiles::DirectoryFile d;
    if (datafiles::OpenDirectory(d, destination)) return false;
    int64_t n = 0;
    rec::FileRecord last;
    bool listed = !datafiles::CountEntries(d, n) && n > 0 && !datafiles::ReadEntry(d, n, last);
    (void)datafiles::CloseDirectory(d);
    if (listed) {
        uint8_t a[rec::kFileRecordSize], b[rec::kFileRecordSize];
        rec::EncodeFileRecord(last, a);
        rec::EncodeFileRecord(record, b);
        listed = std::equal(a, a + rec::kFileRecordSize, b);
    }
    if (!listed) return false;
    int64_t sourceSize = 0, targetSize = 0;
    return !dos::Exists(source) || dos::SameFile(source, target) ||
           (SizeOf(source, sourceSize) && SizeOf(target, targetSize) && sourceSize == targetSize);
}

// True when size bytes fit in the free space of the target's drive.
bool RoomFor(int64_t size, const std::string& target) {
    int percent = 0;
    return static_cast<double>(size) <= texts::DiskFree(DriveNumberOf(target), percent);
}

// Why an entry of the area at sourceArea cannot be transferred, or empty when it can.
std::string RefusalFor(std::string_view fileName, const std::string& sourceArea) {
    switch (datafiles::EntryFileBarFor(fileName, dos::IsHomeDirectory(sourceArea))) {
    case datafiles::EntryFileBar::kNone:
        break;
    case datafiles::EntryFileBar::kNotPlain:
        return "Entry skipped: its name is not a plain file name.";
    case datafiles::EntryFileBar::kDirectoryFile:
        return "Entry skipped: it names the area's directory file.";
    case datafiles::EntryFileBar::kUnsafeName:
        return "Entry skipped: " + scr::UpperCase(fileName) + " is not a name DOS can open.";
    case datafiles::EntryFileBar::kHostOwnFile:
        return kHostFileSkipped;
    }
    // A marker would reach the other area as an entry its callers see.
    if (datafiles::IsMarkerName(fileName))
        return "Entry skipped: it is marked " + std::string(fileName) + " already.";
    return {};
}

// Why this entry's file cannot go from source to target, or empty when it can. Nothing is
// read or written through a link, and the host's own files in its home are never replaced.
std::string TransferRefusal(const std::string& name, const std::string& source,
                            const std::string& target, const std::string& destination) {
    if (datafiles::IsHostFileName(name) && dos::IsHomeDirectory(destination))
        return kHostFileSkipped;
    if (dos::IsOtherThanFile(source))
        return "Entry skipped: " + name + " is not a plain file of this area.";
    if (dos::IsOtherThanFile(target)) return "Entry skipped: " + target + " is not a plain file.";
    return {};
}

} // namespace

std::vector<int> ParseMoveList(std::string_view typed) {
    // The added comma ends the last number, so the loop needs no extra step after it: "3,7" is
    // read as "3,7,".
    std::string line(typed);
    line += ',';
    std::vector<int> list;
    std::string token;
    for (char c : line) {
        if (c != ',') {
            // Further characters are dropped without notice, so "1234" becomes 123.
            if (token.size() < 3) token += c;
            continue;
        }
        int value = 0;
        // A token that does not convert still takes its place as 0, and MoveEntries stops at a 0:
        // "3,,12" gives 3, 0, 12 and moves entry 3 only.
        if (!scr::ConvertNumber(token, value)) value = 0;
        list.push_back(value);
        token.clear();
        if (static_cast<int>(list.size()) == kMaxMoveList) break;
    }
    return list;
}

int BeginCopyFile(FileTransfer& t, std::string_view sourceIn, std::string_view targetIn, bool move,
                  bool replace) {
    dos::EndArrival(t.arrival);
    t.source = scr::TrimBlanks(sourceIn);
    t.target = scr::TrimBlanks(targetIn);
    t.move = move;
    t.sameFile = t.linked = t.copied = false;
    const std::string& source = t.source;
    const std::string& target = t.target;
    // Nothing is touched then; only the directory file operations replace an area's DIR files.
    if (SameName(source, target) || dos::SameFile(source, target) ||
        datafiles::IsDirectoryFileName(LastComponent(target))) {
        t.sameFile = true;
        return dos::kAccessDenied;
    }

    // Opened for reading and writing as a test that it is there and may go; a read-only area's
    // file, which only a copy takes, for reading.
    dos::File in;
    int code = OpenAreaFile(in, source);
    if (code != dos::kOk) return code;
    code = dos::Close(in);
    if (code != dos::kOk) return code;

    // Within a drive the file takes the target's name beside its own, which goes only once the
    // entry is written: a stop between leaves the file under both names, never apart from its
    // entry.
    if (move && dos::Link(source, target) == dos::kOk) {
        t.linked = true;
        Step(TransferStep::kLanded);
        return dos::kOk;
    }

    code = dos::Open(in, source, 1, dos::Access::kRead);
    if (code != dos::kOk) platform::RuntimeError(dos::FailureOf(code, "opening", source));
    // A destination that cannot be made leaves the source as it was.
    code = dos::BeginArrival(t.arrival, target);
    if (code != dos::kOk) return code;
    const bool whole = CopyInto(t, in);
    code = dos::Close(in);
    if (code != dos::kOk) CopyFailed(t, code, "closing", source);
    if (!whole) {
        // A full disk: the partial copy goes, the source stays.
        dos::EndArrival(t.arrival);
        return dos::kWriteFailed;
    }
    Step(TransferStep::kCopied);
    if (replace) {
        code = dos::KeepReplaced(t.arrival);
        if (code != dos::kOk) {
            dos::EndArrival(t.arrival);
            return code;
        }
        if (!t.arrival.keptName.empty()) Step(TransferStep::kReplacedKept);
    }
    code = dos::LandArrival(t.arrival, replace);
    if (code != dos::kOk) return code;
    t.copied = true;
    Step(TransferStep::kLanded);
    return dos::kOk;
}

int EndCopyFile(FileTransfer& t) {
    dos::EndArrival(t.arrival);
    if (t.move && (t.copied || t.linked)) return dos::Erase(t.source);
    return dos::kOk;
}

dos::Failure UndoCopyFile(FileTransfer& t) {
    if (t.linked) {
        t.linked = false;
        // The new name goes while it still names the source's file.
        if (!dos::SameFile(t.target, t.source)) return {};
        return dos::FailureOf(dos::Erase(t.target), "removing", t.target);
    }
    if (!t.copied) return {};
    t.copied = false;
    const bool kept = !t.arrival.keptName.empty();
    const int code = dos::UndoArrival(t.arrival);
    return dos::FailureOf(code, kept ? "putting back the replaced" : "removing", t.target);
}

int CopyFile(std::string_view source, std::string_view target, bool move) {
    FileTransfer t;
    const int code = BeginCopyFile(t, source, target, move, true);
    if (code != dos::kOk) return code;
    return EndCopyFile(t);
}

void OnTransferStep(void (*hook)(TransferStep step)) { stepHook = hook; }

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

    const std::string destination = texts::UpperPath(fe::areas::AreaPath(area));
    std::string prompt = "MOVE FILE(s) to " + fe::areas::AreaDescription(area) + " Area  [Y,n] ";
    ClearRow(5, 5, 29);
    if (!AskYes(4, 5, prompt, 6)) {
        RestoreScreen(saved);
        return;
    }
    // Checked before any file goes, so no file lands where no entry can follow it.
    if (const std::string refusal = DestinationRefusal(destination, "moved"); !refusal.empty()) {
        SkipNotice(refusal);
        RestoreScreen(saved);
        return;
    }
    dos::RemoveLeftArrivals(destination);

    const std::string here = texts::UpperPath(fe::areas::AreaPath(fe::areas::CurrentArea()));
    for (int e : list) {
        if (e == 0) break;
        if (e < 1 || e > EntryCount()) continue;
        ReadEntry(e);
        rec::FileRecord record = CurrentEntry();
        std::string refusal = RefusalFor(record.FileName, here);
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
        if (ListedThereLast(record, here, destination, source, target)) {
            SetDirectoryChanged(true);
            MarkEntry(e, rec::kMovedMarker);
            Step(TransferStep::kMarked);
            (void)dos::Erase(source);
            continue;
        }
        bool replace = false;
        if (!MayOverwrite(target, replace)) continue;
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
            sourceThere = upkeep::AreaFilePresent(source, dos::Access::kReadWrite);
        }
        // The destination's lock is held from before the file goes until its entry is there.
        datafiles::DirectoryFile list;
        if (!fe::dir::OpenForAppend(list, destination)) {
            SkipNotice("Destination DIR.QLM is in use: " + name + " not moved.");
            break;
        }
        Say(5, 5, "Moving File To New Directory & UpDating DIR.QLM" + scr::Blanks(25));
        FileTransfer transfer;
        int result = BeginCopyFile(transfer, source, target, true, replace);
        if (sourceThere && result != dos::kOk && !transfer.sameFile) {
            (void)datafiles::CloseDirectory(list);
            SkipNotice(name + " could not be written there: not moved.");
            continue;
        }
        SetDirectoryChanged(true);
        ListTransferred(list, record, transfer);
        // Marked before the source's file goes: a stop between leaves a file, never an entry
        // without one.
        MarkMoved(e, list, record, transfer);
        LetGo(list, transfer);
        (void)EndCopyFile(transfer);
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
        const std::string here = texts::UpperPath(fe::areas::AreaPath(fe::areas::CurrentArea()));
        std::string source = InArea(here, name);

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

        std::string refusal = RefusalFor(record.FileName, here);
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
        bool replace = false;
        if (!MayOverwrite(target, replace)) {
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
        if (const std::string why = DestinationRefusal(destination, "copied"); !why.empty()) {
            SkipNotice(why);
            continue;
        }
        datafiles::DirectoryFile list;
        if (!fe::dir::OpenForAppend(list, destination)) {
            SkipNotice("Destination DIR.QLM is in use: " + name + " not copied.");
            continue;
        }
        dos::RemoveLeftArrivals(destination);
        FileTransfer transfer;
        int result = BeginCopyFile(transfer, source, target, false, replace);
        if (result != dos::kOk && !transfer.sameFile) {
            (void)datafiles::CloseDirectory(list);
            SkipNotice(name + " could not be written there: not copied.");
            continue;
        }
        ListTransferred(list, record, transfer);
        LetGo(list, transfer);
        (void)EndCopyFile(transfer);
        break;
    }
    RestoreScreen(saved);
}

} // namespace fe::dir
