#include "catalog/catalog.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/area_list_file.h"
#include "datafiles/directory_file.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "records/codec.h"
#include "records/file_record.h"
#include "texts/format.h"

namespace catalog {

namespace {

constexpr size_t kFlushBytes = 256 * 1024;
constexpr uint32_t kEntriesPerRead = 512;

// The installation's support contacts (70 characters) and their numbers under them (66).
constexpr std::string_view kContactsLine =
    "     SysOp: Halden Marsh                     Co-SysOp: Ivy Tremaine   ";
constexpr std::string_view kPhonesLine =
    "     Voice: (555) 014-2290                   Voice: (555) 017-8813";

// The catalog's bytes go through one fixed buffer written out a quarter megabyte at a time; an
// entry is at most a few hundred bytes, so it always fits behind the flush point. They go to a work
// file that replaces Catalog.new only once it is whole; after a failed write nothing more is
// written.
constexpr size_t kBufferBytes = kFlushBytes + 64 * 1024;
struct Output {
    dos::WorkFile work;
    // Not zero-filled: every byte is written before it is sent.
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    size_t used = 0;

    char* Free() { return bytes.get() + used; }

    void Append(const char* p, size_t n) {
        if (used + n > kBufferBytes) Flush();
        std::memcpy(Free(), p, n);
        used += n;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Flush() {
        if (used > 0) (void)dos::WriteWork(work, bytes.get(), static_cast<uint32_t>(used));
        used = 0;
    }
    // Once kFlushBytes are there, exactly those go out and the rest moves to the front: every
    // write but the last covers whole pages of the file, which the page cache takes cheaper.
    void FlushWhole() {
        if (used < kFlushBytes) return;
        (void)dos::WriteWork(work, bytes.get(), static_cast<uint32_t>(kFlushBytes));
        used -= kFlushBytes;
        std::memmove(bytes.get(), bytes.get() + kFlushBytes, used);
    }
    bool Failed() const { return work.error != dos::kOk; }
    // A failed read of the lists: the work file goes before the runtime error.
    void Check(const dos::Failure& failure) {
        if (!failure) return;
        dos::DiscardWorkFile(work);
        platform::RuntimeError(failure);
    }
};

void Line(Output& out, std::string_view text) {
    out.Append(text);
    out.Append("\r\n", 2);
    out.FlushWhole();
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
         "File Catalog Listing: CURRENT AS OF [ " + texts::DateText(texts::CurrentDateNumber()) + " ]");
    Line(out, "");
    Line(out, "");
}

// The four fields of a directory entry the catalog shows, read in place.
constexpr rec::Field kFileName = rec::FileField("FileName");
constexpr rec::Field kDescription = rec::FileField("Description");
constexpr rec::Field kDateAdded = rec::FileField("DateAdded");
constexpr rec::Field kDownloadCount = rec::FileField("DownloadCount");

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// "<< ", the name with blanks before its dot until the dot is ninth (as PadFileName does; a
// name whose dot cannot stand ninth goes as it is), " >>", cut to 18 and upper-cased. Made in
// place at o, the catalog making one per entry: at most 18 bytes, and o has room for 32. The
// end of the field.
char* PutNameField(char* o, std::string_view name) {
    const char* p = name.data();
    const size_t length = std::min<size_t>(name.size(), 12);
    char* const start = o;
    std::memcpy(o, "<< ", 3);
    o += 3;
    size_t dot = 0;
    while (dot < length && p[dot] != '.') ++dot;
    if (dot < length && dot < 8) {
        for (size_t i = 0; i < dot; ++i) *o++ = Upper(p[i]);
        std::memset(o, ' ', 8 - dot);
        o += 8 - dot;
        const size_t tail = std::min<size_t>(length - dot, 12 - 8); // the padded name is cut to 12
        for (size_t i = 0; i < tail; ++i) *o++ = Upper(p[dot + i]);
    } else {
        for (size_t i = 0; i < length; ++i) *o++ = Upper(p[i]);
    }
    std::memcpy(o, " >>", 3);
    o += 3;
    return o - start > 18 ? start + 18 : o;
}

// The word-at-a-time helpers below take a name's first byte as the word's lowest.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;

// "00" to "99": two digits a lookup.
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> d{};
    for (int i = 0; i < 100; ++i) {
        d[size_t(2 * i)] = char('0' + i / 10);
        d[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return d;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// A number in decimal at o (room for 24); the end. Numbers below 10,000 go by the pairs table.
char* PutNumber(char* o, long v) {
    if (v < 0 || v >= 10000) return std::to_chars(o, o + 24, v).ptr;
    const unsigned u = unsigned(v);
    if (u < 10) {
        *o = char('0' + u);
        return o + 1;
    }
    if (u < 100) {
        std::memcpy(o, &kDigitPairs[2 * u], 2);
        return o + 2;
    }
    if (u < 1000) {
        *o = char('0' + u / 100);
        std::memcpy(o + 1, &kDigitPairs[2 * (u % 100)], 2);
        return o + 3;
    }
    std::memcpy(o, &kDigitPairs[2 * (u / 100)], 2);
    std::memcpy(o + 2, &kDigitPairs[2 * (u % 100)], 2);
    return o + 4;
}

// Eight bytes upper-cased at once: 'a' to 'z' lose their 20h bit, every other byte stays.
inline uint64_t UpperEight(uint64_t x) {
    const uint64_t low7 = x & ~kHigh;
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');     // high bit: at least 'a'
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1); // high bit: past 'z'
    const uint64_t lower = fromA & ~pastZ & ~x & kHigh;
    return x ^ (lower >> 2);
}

// The high bit of the first zero byte of x is the lowest bit set (higher ones may be false).
inline uint64_t ZeroBytes(uint64_t x) { return (x - kOnes) & ~x & kHigh; }

// The name field of a stored FileName (its LenString at name), as PutNameField makes it, with
// fixed-size copies: a record holds 16 bytes from the first character of the name on.
static_assert(kFileName.offset + 1 + 16 <= rec::kFileRecordSize);
char* PutStoredNameField(char* o, const uint8_t* name) {
    const size_t length = std::min<size_t>(name[0], kFileName.type.capacity);
    uint64_t w[2];
    std::memcpy(w, name + 1, 16);
    w[0] = UpperEight(w[0]);
    w[1] = UpperEight(w[1]);
    const uint64_t dots = kOnes * '.';
    const uint64_t m0 = ZeroBytes(w[0] ^ dots), m1 = ZeroBytes(w[1] ^ dots);
    const size_t dot = m0 != 0   ? size_t(__builtin_ctzll(m0)) / 8
                       : m1 != 0 ? 8 + size_t(__builtin_ctzll(m1)) / 8
                                 : 16; // the first dot of the 16 bytes: in the name if < length
    // Everything goes out from the two words as they are in registers: reading the bytes back
    // from memory just after storing them as words would stall.
    std::memcpy(o, "<< ", 3);
    if (dot < length && dot < 8) {
        const uint64_t tail = dot == 0 ? w[0] : w[0] >> (8 * dot) | w[1] << (64 - 8 * dot);
        const uint32_t four = uint32_t(tail); // the dot and the three bytes after it
        std::memcpy(o + 3, &w[0], 8);
        std::memset(o + 3 + dot, ' ', 8);
        std::memcpy(o + 11, &four, 4);
        o += 11 + std::min<size_t>(length - dot, 4);
    } else {
        std::memcpy(o + 3, &w[0], 8);
        std::memcpy(o + 11, &w[1], 8);
        o += 3 + length;
    }
    std::memcpy(o, " >>", 3); // at most 18 bytes in all: the cut to 18 never bites here
    return o + 3;
}

// DateText of a stored DateNumber, made at o (room for texts::kDateTextMax). A plain date (a
// positive whole number below 2^40 whose fields are in range, as every real date is) is made
// from the six bytes in integers; anything else goes through DateText's own rule.
char* PutDate(char* o, const uint8_t* real6) {
    const int exponent = real6[0] - 129; // the value is 1.fraction * 2^exponent
    if (real6[0] != 0 && exponent <= 39 && (real6[5] & 0x80) == 0) {
        const uint64_t mantissa = uint64_t(1) << 39 | uint64_t(real6[5] & 0x7F) << 32 |
                                  uint64_t(real6[4]) << 24 | uint64_t(real6[3]) << 16 |
                                  uint64_t(real6[2]) << 8 | uint64_t(real6[1]);
        const uint64_t whole = exponent < 0 ? 0 : mantissa >> (39 - exponent);
        const uint32_t n = uint32_t(whole);              // a date of four-digit year fits 32 bits
        const uint32_t q = n / 10, weekday = n - q * 10; // q: YYYYMMDD
        const uint32_t year = whole > 0xFFFFFFFFu ? 0 : q / 10000, monthDay = q % 10000;
        const uint32_t month = monthDay / 100, day = monthDay % 100;
        if (year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && weekday <= 6) {
            const std::string_view dayName = texts::kDayNames[weekday];
            const std::string_view monthName = texts::kMonthNames[month - 1];
            std::memcpy(o, dayName.data(), 4); // every name has 4 bytes behind it to copy
            o += dayName.size();
            *o++ = ' ';
            std::memcpy(o, monthName.data(), 4);
            o += monthName.size();
            *o++ = ' ';
            if (day < 10) {
                *o++ = char('0' + day);
            } else {
                std::memcpy(o, &kDigitPairs[2 * day], 2);
                o += 2;
            }
            std::memcpy(o, ", ", 2);
            std::memcpy(o + 2, &kDigitPairs[2 * (year / 100)], 2);
            std::memcpy(o + 4, &kDigitPairs[2 * (year % 100)], 2);
            return o + 6;
        }
    }
    return o + texts::DateTextTo(rec::GetReal6(real6), o);
}

// The most one entry's three lines can take (the texts are cut to their capacities).
constexpr size_t kEntryMost = 512;

// The catalog changes no DIR.QLM: each is opened for reading only, so an area on a read-only
// file or drive (a CD-ROM) is listed too.
void WriteArea(Output& out, int area, const std::string& path, std::vector<uint8_t>& block) {
    datafiles::DirectoryFile directory;
    std::string dirFile = path + "\\DIR.QLM";
    if (datafiles::OpenDirectoryReadOnly(directory, path)) {
        Line(out, "Area #: " + std::to_string(area) + "  " + dirFile + " not available");
        return;
    }
    dos::File& dir = directory.file;
    char prefix[32] = {};
    const std::string prefixText = "Area #: " + std::to_string(area) + "  File #: ";
    const size_t prefixLength = std::min(prefixText.size(), sizeof prefix);
    std::memcpy(prefix, prefixText.data(), prefixLength);
    long entry = 0;
    for (;;) {
        uint32_t done = 0;
        out.Check(dos::FailureOf(dos::ReadBlock(dir, block.data(), kEntriesPerRead, done),
                                 "reading", dirFile));
        for (uint32_t k = 0; k < done; ++k) {
            // Only the four fields the catalog shows are decoded, and the lines are made in
            // place in the output buffer.
            const uint8_t* r = block.data() + k * rec::kFileRecordSize;
            if (out.used + kEntryMost > kBufferBytes) out.Flush();
            char* const start = out.Free();
            char* o = start;
            auto put = [&o](std::string_view text) {
                std::memcpy(o, text.data(), text.size());
                o += text.size();
            };
            std::memcpy(o, prefix, sizeof prefix); // fixed sizes copy fastest; the
            o += prefixLength;                     // bytes past the text are written over
            o = PutNumber(o, ++entry);
            put("  ");
            o = PutStoredNameField(o, r + kFileName.offset);
            put("  Dloads: ");
            o = PutNumber(o, long(rec::GetInteger(r, kDownloadCount)));
            put("  Date: ");
            o = PutDate(o, r + kDateAdded.offset);
            put("\r\n");
            std::memcpy(o, r + kDescription.offset + 1, size_t(kDescription.type.capacity));
            o += rec::TextIn(r, kDescription).size();
            put("\r\n\r\n");
            out.used += size_t(o - start);
            out.FlushWhole();
        }
        if (done < kEntriesPerRead || out.Failed()) break;
    }
    out.Check(dos::FailureOf(dos::Close(dir), "closing", dirFile));
}

} // namespace

std::string CatalogNameField(std::string_view fileName) {
    char field[32];
    return std::string(field, PutNameField(field, fileName));
}

dos::Error BuildCatalog(datafiles::AreaList& list, int lockOut,
                        void (*onArea)(int64_t area, int64_t areas)) {
    int64_t records = 0;
    if (dos::Failure f = datafiles::CountAreas(list, records)) platform::RuntimeError(f);
    // The number of areas is an 8-bit count: records past the 255th are no areas.
    records = std::min<int64_t>(records, datafiles::kMaxAreaCount);
    if (records == 0) return dos::kOk;
    Output out;
    if (dos::CreateWorkFile(out.work, "Catalog.new", "CATALOG.$$$", 1) != dos::kOk)
        return dos::Error(out.work.error);
    WriteHeader(out);
    std::vector<uint8_t> block(kEntriesPerRead * rec::kFileRecordSize);
    for (int64_t i = 1; i <= records && !out.Failed(); ++i) {
        if (onArea) onArea(i, records);
        rec::AreaRecord r;
        out.Check(datafiles::ReadArea(list, i, r));
        if (r.AccessLevel < lockOut) WriteArea(out, static_cast<int>(i), r.AreaPath, block);
    }
    out.Flush();
    return dos::Error(dos::CommitWorkFile(out.work));
}

dos::Error BuildCatalog(int lockOut, void (*onArea)(int64_t area, int64_t areas)) {
    datafiles::AreaList list;
    if (dos::Failure f = datafiles::OpenAreaList(list)) platform::RuntimeError(f);
    const dos::Error rc = BuildCatalog(list, lockOut, onArea);
    if (dos::Failure f = datafiles::CloseAreaList(list)) platform::RuntimeError(f);
    return rc;
}

} // namespace catalog
