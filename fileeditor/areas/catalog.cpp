#include "fileeditor/areas/catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/file_record.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/format.h"
#include "screen/records.h"

namespace fe::areas {

namespace {

constexpr size_t kFlushBytes = 1024 * 1024;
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
    Line(out,
         "File Catalog Listing: CURRENT AS OF [ " + scr::DateText(scr::CurrentDateNumber()) + " ]");
    Line(out, "");
    Line(out, "");
}

// A LenString's text in place (a length above the capacity reads as the capacity).
std::string_view LenText(const uint8_t* p, int cap) {
    return {reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], cap)};
}

void AppendNumber(std::string& s, long value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    s.append(digits, end);
}

// "<< ", the name with blanks before its dot until the dot is ninth (as PadFileName does; a
// name whose dot cannot stand ninth goes as it is), " >>", cut to 18 and upper-cased. Written
// straight into the output: the catalog makes one per entry.
void AppendNameField(std::string& s, std::string_view name) {
    size_t start = s.size();
    name = name.substr(0, 12);
    s += "<< ";
    size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot < 8) {
        s.append(name.substr(0, dot));
        s.append(8 - dot, ' ');
        s.append(name.substr(dot, 12 - 8)); // the padded name is cut to 12
    } else {
        s.append(name);
    }
    s += " >>";
    if (s.size() - start > 18) s.resize(start + 18);
    for (size_t i = start; i < s.size(); ++i)
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 32);
}

// Dates repeat across a catalog, mostly in runs: keep the texts made so far, keyed by the six
// stored bytes.
struct DateTexts {
    std::unordered_map<uint64_t, std::string> made;
    uint64_t lastKey = ~uint64_t{0};
    const std::string* last = nullptr;

    const std::string& Of(const uint8_t* real6) {
        uint64_t key = 0;
        for (int i = 0; i < 6; ++i) key |= uint64_t{real6[i]} << (8 * i);
        if (key == lastKey) return *last;
        auto it = made.find(key);
        if (it == made.end()) it = made.emplace(key, scr::DateText(rec::GetReal6(real6))).first;
        lastKey = key;
        last = &it->second;
        return *last;
    }
};

void WriteArea(Output& out, int area, const std::string& path, DateTexts& dates) {
    dos::File dir;
    std::string dirFile = path + "\\DIR.QLM";
    if (dos::Open(dir, dirFile, fe::dir::kFileRecordSize) != dos::kOk) {
        Line(out, "Area #: " + std::to_string(area) + "  " + dirFile + " not available");
        return;
    }
    std::vector<uint8_t> block(kEntriesPerRead * fe::dir::kFileRecordSize);
    std::string prefix = "Area #: " + std::to_string(area) + "  File #: ";
    long entry = 0;
    for (;;) {
        uint32_t done = 0;
        Check(dos::ReadBlock(dir, block.data(), kEntriesPerRead, done), "BuildCatalog");
        for (uint32_t k = 0; k < done; ++k) {
            // Only the four fields the catalog shows are decoded.
            const uint8_t* r = block.data() + k * fe::dir::kFileRecordSize;
            std::string& s = out.buffer;
            s += prefix;
            AppendNumber(s, ++entry);
            s += "  ";
            AppendNameField(s, LenText(r, fe::dir::kFileNameCap));
            s += "  Dloads: ";
            AppendNumber(s, rec::GetInt16(r + 130));
            s += "  Date: ";
            s += dates.Of(r + 118);
            s += "\r\n";
            s += LenText(r + 13, fe::dir::kDescriptionCap);
            s += "\r\n\r\n";
            if (s.size() >= kFlushBytes) Flush(out);
        }
        if (done < kEntriesPerRead) break;
    }
    Check(dos::Close(dir), "BuildCatalog");
}

} // namespace

std::string CatalogNameField(std::string_view fileName) {
    std::string field;
    AppendNameField(field, fileName);
    return field;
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
    DateTexts dates;
    for (int64_t i = 1; i <= records; ++i) {
        AreaRecord r = ReadArea(static_cast<int>(i));
        if (r.AccessLevel < lockOut) WriteArea(out, static_cast<int>(i), r.AreaPath, dates);
    }
    CloseAreaList();
    Flush(out);
    Check(dos::Close(out.file), "BuildCatalog");
}

} // namespace fe::areas
