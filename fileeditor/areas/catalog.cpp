#include "fileeditor/areas/catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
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

// The catalog's bytes go through one fixed buffer written out a megabyte at a time; an entry
// is at most a few hundred bytes, so it always fits behind the flush point. They go to a work
// file that replaces Catalog.new only once it is whole; after a failed write nothing more is
// written.
struct Output {
    dos::WorkFile work;
    std::vector<char> buffer = std::vector<char>(kFlushBytes + 64 * 1024);
    size_t used = 0;

    void Append(const char* p, size_t n) {
        if (used + n > buffer.size()) Flush();
        std::memcpy(buffer.data() + used, p, n);
        used += n;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Flush() {
        if (used > 0) (void)dos::WriteWork(work, buffer.data(), static_cast<uint32_t>(used));
        used = 0;
    }
    bool Failed() const { return work.error != dos::kOk; }
    // A failed read of the lists: the work file goes before the runtime error.
    void Check(int rc) {
        if (rc == dos::kOk) return;
        dos::DiscardWorkFile(work);
        platform::RuntimeError(rc, "BuildCatalog");
    }
};

void Line(Output& out, std::string_view text) {
    out.Append(text);
    out.Append("\r\n", 2);
    if (out.used >= kFlushBytes) out.Flush();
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

void AppendNumber(Output& out, long value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    out.Append(digits, static_cast<size_t>(end - digits));
}

// "<< ", the name with blanks before its dot until the dot is ninth (as PadFileName does; a
// name whose dot cannot stand ninth goes as it is), " >>", cut to 18 and upper-cased. Made in
// place: the catalog makes one per entry.
size_t NameField(char (&field)[32], std::string_view name) {
    name = name.substr(0, 12);
    size_t n = 0;
    auto put = [&](std::string_view t) {
        std::memcpy(field + n, t.data(), t.size());
        n += t.size();
    };
    put("<< ");
    size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot < 8) {
        put(name.substr(0, dot));
        std::memset(field + n, ' ', 8 - dot);
        n += 8 - dot;
        put(name.substr(dot, 12 - 8)); // the padded name is cut to 12
    } else {
        put(name);
    }
    put(" >>");
    n = std::min<size_t>(n, 18);
    for (size_t i = 0; i < n; ++i)
        if (field[i] >= 'a' && field[i] <= 'z') field[i] = static_cast<char>(field[i] - 32);
    return n;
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
        out.Check(dos::ReadBlock(dir, block.data(), kEntriesPerRead, done));
        for (uint32_t k = 0; k < done; ++k) {
            // Only the four fields the catalog shows are decoded.
            const uint8_t* r = block.data() + k * fe::dir::kFileRecordSize;
            char field[32];
            out.Append(prefix);
            AppendNumber(out, ++entry);
            out.Append("  ", 2);
            out.Append(field, NameField(field, LenText(r, fe::dir::kFileNameCap)));
            out.Append("  Dloads: ", 10);
            AppendNumber(out, rec::GetInt16(r + 130));
            out.Append("  Date: ", 8);
            out.Append(dates.Of(r + 118));
            out.Append("\r\n", 2);
            out.Append(LenText(r + 13, fe::dir::kDescriptionCap));
            out.Append("\r\n\r\n", 4);
            if (out.used >= kFlushBytes) out.Flush();
        }
        if (done < kEntriesPerRead || out.Failed()) break;
    }
    out.Check(dos::Close(dir));
}

} // namespace

std::string CatalogNameField(std::string_view fileName) {
    char field[32];
    return std::string(field, NameField(field, fileName));
}

int BuildCatalog(int lockOut, void (*onArea)(int64_t area, int64_t areas)) {
    OpenAreaList();
    // The number of areas is an 8-bit count: records past the 255th are no areas.
    int64_t records = std::min<int64_t>(AreaListRecords(), kMaxAreaCount);
    if (records == 0) {
        CloseAreaList();
        return dos::kOk;
    }
    Output out;
    if (dos::CreateWorkFile(out.work, "Catalog.new", "CATALOG.$$$", 1) != dos::kOk) {
        CloseAreaList();
        return out.work.error;
    }
    WriteHeader(out);
    DateTexts dates;
    for (int64_t i = 1; i <= records && !out.Failed(); ++i) {
        if (onArea) onArea(i, records);
        AreaRecord r = ReadArea(static_cast<int>(i));
        if (r.AccessLevel < lockOut) WriteArea(out, static_cast<int>(i), r.AreaPath, dates);
    }
    CloseAreaList();
    out.Flush();
    return dos::CommitWorkFile(out.work);
}

} // namespace fe::areas
