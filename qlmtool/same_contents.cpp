/*
 * Finds groups of files with the same bytes in three steps, each reading only what the one before
 * left in doubt. FindSameContents sorts by size, takes a CRC of the files that share a size, then
 * compares byte for byte those that share size and CRC. Runs cuts each sorted list into the
 * stretches worth a closer look. Files are passed around as indices into listed.files, and one
 * that fails to read is put in unreadable and takes no further part. SayUnreadable reports those
 * afterwards.
 */
#include "qlmtool/same_contents.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "qlmtool/host_files.h"

namespace tool {

namespace {

constexpr uint32_t kChunk = 64 * 1024; // bytes read at a time from one file

// Entry i is what byte i becomes after eight shifts, low bit first, with the CRC-32 polynomial in
// its bit-reversed form. Byte 128 shifts down to 1 in seven steps, and the eighth gives 0xEDB88320
// itself.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

struct Item {
    int64_t size = 0;
    uint32_t crc = 0;
    size_t file = 0; // in the listed files
};

// The buffers of the reads, one per file of a compare.
struct Buffers {
    std::vector<uint8_t> a = std::vector<uint8_t>(kChunk), b = std::vector<uint8_t>(kChunk);
};

int OpenToRead(dos::File& f, const ListedFiles& listed, size_t file) {
    return dos::Open(f, PathOf(listed, listed.files[file]), 1, dos::Access::kRead);
}

// The CRC of the whole file; the DOS code of a failed open or read.
int CrcOf(const ListedFiles& listed, size_t file, Buffers& buffers, uint32_t& crc) {
    crc = 0;
    dos::File f;
    if (int rc = OpenToRead(f, listed, file)) return rc;
    // done starts at kChunk to let the first read happen; a short block ends the loop. A file of
    // exactly 65536 bytes takes a second read of 0 bytes, which leaves the CRC as it was.
    for (uint32_t done = kChunk; done == kChunk;) {
        if (int rc = dos::ReadBlock(f, buffers.a.data(), kChunk, done)) return rc;
        crc = Crc32(crc, buffers.a.data(), done);
    }
    return dos::kOk;
}

// A failure says which file it was, since the caller drops that one and keeps the other.
enum class Compared { kSame, kDifferent, kFirstFailed, kSecondFailed };

// Reads both files side by side up to the first difference.
Compared CompareFiles(const ListedFiles& listed, size_t first, size_t second, Buffers& buffers,
                      int& code) {
    dos::File a, b;
    if ((code = OpenToRead(a, listed, first))) return Compared::kFirstFailed;
    if ((code = OpenToRead(b, listed, second))) return Compared::kSecondFailed;
    for (;;) {
        uint32_t gotA = 0, gotB = 0;
        if ((code = dos::ReadBlock(a, buffers.a.data(), kChunk, gotA)))
            return Compared::kFirstFailed;
        if ((code = dos::ReadBlock(b, buffers.b.data(), kChunk, gotB)))
            return Compared::kSecondFailed;
        // The lengths are compared first, so memcmp looks only at bytes that both reads delivered.
        if (gotA != gotB || std::memcmp(buffers.a.data(), buffers.b.data(), gotA) != 0)
            return Compared::kDifferent;
        // Equal and short blocks mean that both files ended together; after a full block there may
        // be more to read.
        if (gotA < kChunk) return Compared::kSame;
    }
}

// The runs of items equal by key, each of two items or more: [begin, end) pairs.
template <typename Key>
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<Item>& items, Key key) {
    // The items must already be sorted so that equal keys stand together. Sizes 5, 7, 7, 9 give
    // the one run [1, 3).
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t at = 0; at < items.size();) {
        size_t end = at + 1;
        while (end < items.size() && key(items[end]) == key(items[at])) ++end;
        if (end - at > 1) runs.push_back({at, end});
        at = end;
    }
    return runs;
}

} // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t n) {
    // Inverting on entry and again on exit lets a result be passed back in for the next block:
    // start with 0, and the blocks give the same CRC as the whole in one call.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

SameContents FindSameContents(const ListedFiles& listed, const std::vector<size_t>& among,
                              Progress* progress) {
    SameContents out;
    std::vector<Item> bySize;
    bySize.reserve(among.size());
    for (size_t file : among) bySize.push_back({listed.files[file].size, 0, file});
    auto sizeThenFile = [](const Item& a, const Item& b) {
        return a.size != b.size ? a.size < b.size : a.file < b.file;
    };
    std::sort(bySize.begin(), bySize.end(), sizeThenFile);

    // Only files that share their size with another are read.
    Buffers buffers;
    std::vector<Item> hashed;
    // A file whose size no other has cannot have a twin, so it is never opened.
    const auto sized = Runs(bySize, [](const Item& i) { return i.size; });
    int64_t toRead = 0;
    for (auto [begin, end] : sized) toRead += int64_t(end - begin);
    for (auto [begin, end] : sized) {
        for (size_t i = begin; i < end; ++i) {
            Item item = bySize[i];
            ++out.hashed;
            if (progress) progress->Show("file", int64_t(out.hashed), toRead);
            if (int rc = CrcOf(listed, item.file, buffers, item.crc)) {
                // The file is left out of hashed, so it cannot be matched later; the rest of its
                // run goes on.
                out.unreadable.push_back({item.file, rc});
                continue;
            }
            hashed.push_back(item);
        }
    }
    // Sorted again because the CRC is now part of the key. The file index comes last, so each run
    // is walked in the order of the listed files.
    std::sort(hashed.begin(), hashed.end(), [](const Item& a, const Item& b) {
        if (a.size != b.size) return a.size < b.size;
        return a.crc != b.crc ? a.crc < b.crc : a.file < b.file;
    });

    // Files of one size and CRC: each joins the first group whose first file it equals byte for
    // byte, or starts a group of its own.
    const auto matched =
        Runs(hashed, [](const Item& i) { return std::pair<int64_t, uint32_t>(i.size, i.crc); });
    for (auto [begin, end] : matched) {
        std::vector<std::vector<size_t>> groups;
        for (size_t i = begin; i < end; ++i) {
            const size_t file = hashed[i].file;
            bool placed = false, failed = false;
            // k moves on only after a difference. When a group's first file fails, the same k is
            // tried again: with the group {2, 5} and file 8, a failure of 2 leaves {5}, and 8 is
            // then compared with 5. An emptied group is erased, which brings the next group to k.
            for (size_t k = 0; k < groups.size() && !placed && !failed;) {
                std::vector<size_t>& g = groups[k];
                int code = 0;
                ++out.compared;
                switch (CompareFiles(listed, g.front(), file, buffers, code)) {
                case Compared::kSame:
                    g.push_back(file);
                    placed = true;
                    break;
                case Compared::kDifferent:
                    ++k;
                    break;
                case Compared::kSecondFailed: // unreadable since its CRC was read
                    out.unreadable.push_back({file, code});
                    failed = true;
                    break;
                case Compared::kFirstFailed: // the next of the group stands for it
                    out.unreadable.push_back({g.front(), code});
                    g.erase(g.begin());
                    if (g.empty()) groups.erase(groups.begin() + ptrdiff_t(k));
                    break;
                }
            }
            // A file that differs from every group left starts its own, to be the one later files
            // are compared with; one that failed to read must not.
            if (!placed && !failed) groups.push_back({file});
        }
        // Groups of one are files whose CRC matched but whose bytes did not, or whose partners
        // failed to read.
        for (std::vector<size_t>& g : groups)
            if (g.size() > 1) out.groups.push_back(std::move(g));
    }
    // Vectors compare by their first element first, so the groups come out by their earliest file
    // and not by size.
    std::sort(out.groups.begin(), out.groups.end());
    return out;
}

bool SayUnreadable(const ListedFiles& listed, const SameContents& same, Progress* progress) {
    for (auto [file, code] : same.unreadable) {
        // Cleared before each message, which would otherwise start on the progress line.
        if (progress) progress->Clear();
        const std::string path = PathOf(listed, listed.files[file]);
        (void)Fail(1, path + ": " + ReadProblem(path, code) + "; left out of the comparison");
    }
    return !same.unreadable.empty();
}

} // namespace tool
