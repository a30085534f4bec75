#include "fileeditor/areas/catalog.h"

#include <array>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/file_record.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/format.h"

namespace fe::areas {

namespace {

constexpr size_t kFlushBytes = 64 * 1024;
constexpr uint32_t kEntriesPerRead = 256;

// The installation's support contacts (70 characters) and their numbers under them (66).
constexpr std::string_view kContactsLine =
    "     SysOp: Halden Marsh                     Co-SysOp: Ivy Tremaine   ";
constexpr std::string_view kPhonesLine =
    "     Voice: (555) 014-2290                   Voice: (555) 017-8813";

void Check(int rc, const char* place) {
    if (rc != dos::kOk) platform::RuntimeError(rc, place);
}

struct Output {
    dos::File file;
    std::string buffer;
};

void Flush(Output& out) {
    if (out.buffer.empty()) return;
    uint32_t done = 0;
    Check(dos::WriteBlock(out.file, out.buffer.data(), static_cast<uint32_t>(out.buffer.size()),
                          done),
          "BuildCatalog");
    if (done != out.buffer.size()) platform::RuntimeError(dos::kWriteFailed, "BuildCatalog");
    out.buffer.clear();
}

void Line(Output& out, std::string_view text) {
    out.buffer.append(text);
    out.buffer.append("\r\n");
    if (out.buffer.size() >= kFlushBytes) Flush(out);
}

void WriteHeader(Output& out) {
    Line(out, std::string(31, ' ') + "<< Quillmere >>");
    Line(out, "                    Host Computer Communications Software");
    Line(out, "");
    Line(out, kContactsLine);
    Line(out, kPhonesLine);
    Line(out, "");
    Line(out, "");
    Line(out, "Transfer protocols Xmodem{sum}{crc}{1k}, True-Ymodem, Modem7, Telink");
    Line(out, "Extended support for Windowed-Xmodem, MegaLink, SeaLink, Kermit");
    Line(out, "Special command support for Omen Tech's ProYam ZCOMM DSZ Zmodem");
    Line(out, "");
    Line(out, "");
    Line(out, "File Catalog Listing: CURRENT AS OF [ " + scr::DateText(scr::CurrentDateNumber()) +
                  " ]");
    Line(out, "");
    Line(out, "");
}

void WriteArea(Output& out, int area, const std::string& path) {
    dos::File dir;
    std::string dirFile = path + "\\DIR.QLM";
    if (dos::Open(dir, dirFile, fe::dir::kFileRecordSize) != dos::kOk) {
        Line(out, "Area #: " + std::to_string(area) + "  " + dirFile + " not available");
        return;
    }
    std::vector<uint8_t> block(kEntriesPerRead * fe::dir::kFileRecordSize);
    int entry = 0;
    std::string line;
    for (;;) {
        uint32_t done = 0;
        Check(dos::ReadBlock(dir, block.data(), kEntriesPerRead, done), "BuildCatalog");
        for (uint32_t k = 0; k < done; ++k) {
            fe::dir::FileRecord r =
                fe::dir::DecodeFileRecord(block.data() + k * fe::dir::kFileRecordSize);
            ++entry;
            line = "Area #: ";
            line += std::to_string(area);
            line += "  File #: ";
            line += std::to_string(entry);
            line += "  ";
            line += CatalogNameField(r.FileName);
            line += "  Dloads: ";
            line += std::to_string(r.DownloadCount);
            line += "  Date: ";
            line += scr::DateText(r.DateAdded);
            Line(out, line);
            Line(out, r.Description);
            Line(out, "");
        }
        if (done < kEntriesPerRead) break;
    }
    Check(dos::Close(dir), "BuildCatalog");
}

}  // namespace

std::string CatalogNameField(std::string_view fileName) {
    // A name whose dot cannot stand ninth (no dot, a marker, a long name part) goes as it is.
    std::string field = "<< " + scr::PadFileName(fileName) + " >>";
    return scr::UpperPath(field.substr(0, 18));
}

void BuildCatalog(int lockOut) {
    OpenAreaList();
    int64_t records = AreaListRecords();
    if (records == 0) {
        CloseAreaList();
        return;
    }
    Output out;
    Check(dos::Create(out.file, "Catalog.new", 1), "BuildCatalog");
    out.buffer.reserve(kFlushBytes + 512);
    WriteHeader(out);
    for (int64_t i = 1; i <= records; ++i) {
        AreaRecord r = ReadArea(static_cast<int>(i));
        if (r.AccessLevel < lockOut) WriteArea(out, static_cast<int>(i), r.AreaPath);
    }
    CloseAreaList();
    Flush(out);
    Check(dos::Close(out.file), "BuildCatalog");
}

}  // namespace fe::areas
