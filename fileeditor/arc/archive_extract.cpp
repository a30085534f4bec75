#include "fileeditor/arc/archive_extract.h"

#include "fileeditor/arc/archive.h"
#include "fileeditor/directory/entry_names.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "screen/screen.h"

namespace fe::arc {

namespace {

std::string extractDirectory;

std::string InDirectory(std::string_view name) {
    return extractDirectory + "\\" + std::string(name);
}

void SkipMember(const ArcHeader& header) { SkipBytes(ArcSize(header)); }

} // namespace

void SetExtractDirectory(std::string_view directory) {
    extractDirectory = scr::TrimBlanks(directory);
}
const std::string& ExtractDirectory() { return extractDirectory; }

bool SafeMemberName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':') return false;
    // Trailing blanks and dots would name the same file on DOS.
    std::string upper = scr::UpperCase(scr::TrimBlanks(name));
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' ')) upper.pop_back();
    // Also the longer names that DOS cuts to one of them (DIR.QLMX).
    return upper != "DIR.QLM" && upper != "DIR.BAK" && upper != "DIR.TMP" &&
           !fe::dir::IsDirectoryFileName(upper);
}

void ExtractMember(const ArcHeader& header, int method, std::string_view outputName) {
    const uint64_t end = ArchivePosition() + ArcSize(header);
    const std::string name = ArcName(header);
    const std::string_view target = outputName.empty() ? std::string_view(name) : outputName;
    // A member named like the archive itself would truncate the file being read.
    if (!SafeMemberName(name) || dos::SameFile(InDirectory(target), ArchivePath())) {
        ArchiveErrorBox("Member " + Printable(name) + " not extracted: unsafe name");
        ClearArchiveError();
        SeekArchive(end);
        return;
    }
    if (!OpenOutput(extractDirectory, target)) {
        SeekArchive(end);
        return;
    }
    Decoder& d = ArchiveDecoder();
    d.in = &ArchiveReader();
    d.out = &ArchiveWriter();
    UnpackResult r = UnpackData(d, method, ArcSize(header));
    switch (r) {
    case UnpackResult::kOk: {
        CloseOutput(true, uint32_t(ArcDate(header)) << 16 | ArcTime(header));
        if (d.crc != ArcCrc(header)) {
            ArchiveErrorBox("WARNING: File " + Printable(name) + " fails CRC check");
            ClearArchiveError();
        }
        break;
    }
    case UnpackResult::kBadTree:
        ArchiveAbort("File has an invalid decode tree");
        break;
    case UnpackResult::kStackOverflow:
    case UnpackResult::kBadCodes:
        ArchiveAbort("stack overflow");
        break;
    case UnpackResult::kBadMaxBits:
        scr::ConsoleWrite("\r\nFile packed with " + std::to_string(d.maxBits) +
                          " bits, I can only handle 12\r\n");
        CloseOutput();
        break;
    case UnpackResult::kTruncated:
        CloseOutput();
        ArchiveErrorBox("Archive length error");
        ClearArchiveError();
        break;
    case UnpackResult::kBadMethod:
        CloseOutput();
        break;
    }
    SeekArchive(end);
}

void ExtractAllFrom(std::string_view archivePath) {
    AllocateTables(ArchiveDecoder());
    if (OpenArchive(archivePath)) {
        ArcHeader header;
        int method = 0;
        while (ReadHeader(header, method)) ExtractMember(header, method);
        CloseArchive();
    }
    ReleaseTables(ArchiveDecoder());
}

bool ExtractByNameFrom(std::string_view archivePath, std::string_view name,
                       std::string_view outputName) {
    if (!OpenArchive(archivePath)) return false;
    bool found = false;
    ArcHeader header;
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
    if (dos::SameFile(InDirectory(newName), archivePath)) {
        ArchiveErrorBox(std::string(newName) + " is the archive itself");
        return;
    }
    if (!OpenOutput(extractDirectory, newName)) return;
    if (!OpenArchive(archivePath)) {
        CloseOutput();
        return;
    }
    size_t k = 0;
    int m = 1;
    ArcHeader header;
    int method = 0;
    while (ReadHeader(header, method)) {
        if (k < selection.size() && selection[k] != 0 && m == selection[k]) {
            std::string field =
                Printable(std::string_view(reinterpret_cast<const char*>(header.raw.data()), 13));
            scr::ConsoleWrite("Adding File " + field + "\r\n");
            ++k;
            PutByte(kMarker);
            PutByte(uint8_t(method));
            for (uint8_t b : header.raw) PutByte(b);
            // A member cut short by the end of the file is copied as far as it goes.
            ByteReader& r = ArchiveReader();
            for (uint32_t n = ArcSize(header); n > 0 && !r.atEnd; --n) PutByte(GetByte());
        } else {
            SkipMember(header);
        }
        ++m;
    }
    PutByte(kMarker);
    PutByte(0);
    (void)dos::Sync(ArchiveWriter().file);
    CloseOutput();
    CloseArchive();
}

} // namespace fe::arc
