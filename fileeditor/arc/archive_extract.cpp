/*
 * Walks an ARC archive member by member, either unpacking members into the extract directory or
 * copying them, still packed, into a new archive. Extraction lets ExtractNext read and write each
 * member, then turns its outcome into a box. MAKE reads the headers itself and passes bytes
 * straight from reader to writer. Both work on the single value behind TheArchive(), so the
 * extract directory has to be set first, and one run must close the archive before another opens
 * it.
 */
#include "fileeditor/arc/archive_extract.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arc/arc_methods.h"
#include "fileeditor/arc/archive.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"

namespace fe::arc {

namespace {

using ::arc::MemberOutcome;
using ::arc::UnpackResult;

std::string InDirectory(std::string_view name) {
    return TheArchive().extractDirectory + "\\" + std::string(name);
}

// Relies on the header having just been read: the reader then stands at the member's data, and
// skipping its packed size brings it to the next header.
void SkipMember(const rec::ArcHeader& header) {
    ::arc::SkipBytes(TheArchive().file.reader, ArcSize(header));
}

// What the operator is told of a member written under target.
void ShowMember(const ::arc::MemberStep& s, std::string_view target) {
    const std::string name = ArcName(s.read.header);
    switch (s.write.outcome) {
    case MemberOutcome::kWritten:
        break;
    case MemberOutcome::kCrcMismatch:
        ArchiveErrorBox("WARNING: File " + Printable(name) + " fails CRC check");
        // ArchiveErrorBox has set the archive error flag. Trouble with one member does not condemn
        // the archive, so the flag is cleared here, while one set by ShowHeaderEnd or the "not
        // found!" box stays.
        ClearArchiveError();
        break;
    case MemberOutcome::kUnsafeName:
    case MemberOutcome::kArchiveItself:
        ArchiveErrorBox("Member " + Printable(name) + " not extracted: unsafe name");
        ClearArchiveError();
        break;
    case MemberOutcome::kNotPlainFile:
        ArchiveErrorBox("Member " + Printable(name) + " not extracted: not a plain file there");
        ClearArchiveError();
        break;
    case MemberOutcome::kCannotCreate:
        ArchiveAbort("Cannot open extract file.");
        break;
    case MemberOutcome::kWriteFailed:
        platform::RuntimeError(dos::FailureOf(s.write.code, "writing", InDirectory(target)));
        break;
    case MemberOutcome::kStopped: {
        const UnpackResult why = s.write.unpack;
        // maxBits comes from the shared decoder, so this has to run before another member is
        // decoded.
        const std::string text =
            ::arc::FailureText(s.read.method, why, ::arc::Voice::kMenu, Printable(name),
                               TheArchive().file.decoder.maxBits);
        if (text.empty()) break;
        if (why == UnpackResult::kBadMaxBits) {
            // The program goes on with the next member instead of ending.
            ArchiveMessageBox(text, true);
        } else if (why == UnpackResult::kTruncated) {
            ArchiveErrorBox(text);
            ClearArchiveError();
        } else {
            // ArchiveAbort also drops the output, and it leaves the error flag alone, so nothing
            // needs clearing.
            ArchiveAbort(text);
        }
        break;
    }
    }
}

} // namespace

void SetExtractDirectory(std::string_view directory) {
    TheArchive().extractDirectory = scr::TrimBlanks(directory);
}
const std::string& ExtractDirectory() { return TheArchive().extractDirectory; }

bool ExtractFrom(std::string_view archivePath, const ::arc::MemberChoice& choice) {
    MenuArchive& a = TheArchive();
    if (!OpenArchive(archivePath)) return false;
    ::arc::ClearLeftWork(a.extractDirectory);
    bool found = false;
    for (;;) {
        const ::arc::MemberStep s = ::arc::ExtractNext(a.file, a.extractDirectory, choice);
        if (s.read.result != ::arc::HeaderResult::kMember) {
            ShowHeaderEnd(s.read);
            break;
        }
        // Set for a chosen member whatever its outcome, so true does not mean that a file was
        // written.
        found = true;
        const std::string name = ArcName(s.read.header);
        ShowMember(s, choice.outputName.empty() ? name : choice.outputName);
    }
    if (!found && !choice.name.empty()) ArchiveErrorBox(choice.name + " not found!");
    CloseArchive();
    return found;
}

// An empty choice names no member, so an archive without members brings no "not found!" box.
void ExtractAllFrom(std::string_view archivePath) { ExtractFrom(archivePath, {}); }

bool ExtractByNameFrom(std::string_view archivePath, std::string_view name) {
    return ExtractFrom(archivePath, {.name = std::string(name), .outputName = {}});
}

void MakeArchiveFrom(std::string_view newName, std::string_view archivePath,
                     const std::vector<uint8_t>& selection) {
    const std::string& extractDirectory = TheArchive().extractDirectory;
    // Runs before anything is opened, so that the output cannot replace the archive it is read
    // from. kWritten here means only that the name may be used.
    switch (::arc::CheckMemberTarget(extractDirectory, newName, newName, archivePath)) {
    case MemberOutcome::kArchiveItself:
        ArchiveErrorBox(std::string(newName) + " is the archive itself");
        return;
    case MemberOutcome::kWritten:
        break;
    case MemberOutcome::kNotPlainFile:
        ArchiveErrorBox(scr::UpperCase(newName) + " not made: not a plain file there");
        return;
    default:
        ArchiveErrorBox(scr::UpperCase(newName) + " not made: unsafe name");
        return;
    }
    // The archive first: one that cannot be opened leaves no empty new archive behind. The new
    // archive arrives as every member does: a work file that takes its name only once whole.
    if (!OpenArchive(archivePath)) return;
    ::arc::ClearLeftWork(extractDirectory);
    if (!OpenOutput(extractDirectory, newName)) {
        CloseArchive();
        return;
    }
    // k is the next entry of selection and m the 1-based number of the member just read. Both only
    // move forward, so the numbers must ascend without repeats: with {3, 1, 0}, member 3 is
    // copied, then entry 1 waits while m is already 4, and nothing more is copied.
    size_t k = 0;
    int m = 1;
    rec::ArcHeader header;
    int method = 0;
    std::string cutShort; // a chosen member whose data the archive does not hold in full
    while (cutShort.empty() && ReadHeader(header, method)) {
        if (k < selection.size() && selection[k] != 0 && m == selection[k]) {
            std::string field = Printable(rec::ArcNameField(header));
            ArchiveMessageBox("Adding File " + field, false);
            ++k;
            PutByte(rec::kArcMarker);
            PutByte(uint8_t(method));
            for (uint8_t b : header.raw) PutByte(b);
            ::arc::ByteReader& r = TheArchive().file.reader;
            // n counts the packed bytes still owed. If the reader ends after 60 calls for a size
            // of 100, n stays at 40 and the member counts as cut short.
            uint32_t n = ArcSize(header);
            for (; n > 0 && !r.atEnd; --n) PutByte(::arc::GetByte(r));
            if (n > 0) cutShort = ArcName(header);
        } else {
            SkipMember(header);
        }
        ++m;
    }
    CloseArchive();
    if (!cutShort.empty()) {
        // A copy of what there is would be a broken archive under a good name.
        DiscardOutput();
        ArchiveErrorBox(Printable(cutShort) + " is cut short: " + scr::UpperCase(newName) +
                        " not made");
        return;
    }
    // A marker followed by method 0 ends an ARC archive. It must precede CloseOutput, which puts
    // the file in place.
    PutByte(rec::kArcMarker);
    PutByte(0);
    CloseOutput();
}

} // namespace fe::arc
