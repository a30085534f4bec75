#include "fileeditor/arc/archive_extract.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileeditor/arc/archive.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"

namespace fe::arc {

namespace {

std::string extractDirectory;

std::string InDirectory(std::string_view name) {
    return extractDirectory + "\\" + std::string(name);
}

void SkipMember(const rec::ArcHeader& header) { SkipBytes(ArcSize(header)); }

} // namespace

void SetExtractDirectory(std::string_view directory) {
    extractDirectory = scr::TrimBlanks(directory);
}
const std::string& ExtractDirectory() { return extractDirectory; }

void ExtractMember(const rec::ArcHeader& header, int method, std::string_view outputName) {
    const std::string name = ArcName(header);
    const std::string_view target = outputName.empty() ? std::string_view(name) : outputName;
    MemberWrite m = WriteMember(ArchiveReader(), ArchiveWriter(), ArchiveDecoder(), header, method,
                                extractDirectory, target, ArchivePath());
    switch (m.outcome) {
    case MemberOutcome::kWritten:
        break;
    case MemberOutcome::kCrcMismatch:
        ArchiveErrorBox("WARNING: File " + Printable(name) + " fails CRC check");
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
        platform::RuntimeError(dos::FailureOf(m.code, "writing", InDirectory(target)));
        break;
    case MemberOutcome::kStopped:
        switch (m.unpack) {
        case UnpackResult::kBadTree:
            ArchiveAbort("File has an invalid decode tree");
            break;
        case UnpackResult::kStackOverflow:
        case UnpackResult::kBadCodes:
            ArchiveAbort("stack overflow");
            break;
        case UnpackResult::kBadMaxBits:
            // The program goes on with the next member instead of ending.
            ArchiveMessageBox("File packed with " + std::to_string(ArchiveDecoder().maxBits) +
                                  " bits, I can only handle 12",
                              true);
            break;
        case UnpackResult::kTruncated:
            ArchiveErrorBox("Archive length error");
            ClearArchiveError();
            break;
        case UnpackResult::kLengthError:
            ArchiveAbort("File " + Printable(name) + " fails length check");
            break;
        case UnpackResult::kBadMethod:
        case UnpackResult::kOk:
            break;
        }
        break;
    }
}

void ExtractAllFrom(std::string_view archivePath) {
    AllocateTables(ArchiveDecoder());
    if (OpenArchive(archivePath)) {
        dos::RemoveLeftArrivals(extractDirectory);
        rec::ArcHeader header;
        int method = 0;
        while (ReadHeader(header, method)) ExtractMember(header, method);
        CloseArchive();
    }
    ReleaseTables(ArchiveDecoder());
}

bool ExtractByNameFrom(std::string_view archivePath, std::string_view name,
                       std::string_view outputName) {
    if (!OpenArchive(archivePath)) return false;
    dos::RemoveLeftArrivals(extractDirectory);
    bool found = false;
    rec::ArcHeader header;
    int method = 0;
    while (ReadHeader(header, method)) {
        if (ArcName(header) == name) {
            AllocateTables(ArchiveDecoder());
            ExtractMember(header, method, outputName);
            ReleaseTables(ArchiveDecoder());
            found = true;
        } else {
            SkipMember(header);
        }
    }
    if (!found) ArchiveErrorBox(std::string(name) + " not found!");
    CloseArchive();
    return found;
}

void MakeArchiveFrom(std::string_view newName, std::string_view archivePath,
                     const std::vector<uint8_t>& selection) {
    switch (CheckMemberTarget(extractDirectory, newName, newName, archivePath)) {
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
    dos::RemoveLeftArrivals(extractDirectory);
    if (!OpenOutput(extractDirectory, newName)) {
        CloseArchive();
        return;
    }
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
            ByteReader& r = ArchiveReader();
            uint32_t n = ArcSize(header);
            for (; n > 0 && !r.atEnd; --n) PutByte(GetByte());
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
    PutByte(rec::kArcMarker);
    PutByte(0);
    CloseOutput();
}

} // namespace fe::arc
