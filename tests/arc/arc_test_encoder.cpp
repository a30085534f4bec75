/*
 * Builds ARC members in memory: EncodeMember compresses the original by method and RawMember puts
 * the header in front. Methods 5 to 7 go through CrunchEncode, whose codes are slots of a hash
 * table; 8 and 9 go through LzwCodes, which picks the codes, and PackLzw, which turns them into
 * bytes. Those two count table entries separately, so they must be given the same maxBits.
 * Run-length coding comes before the LZW step in 6, 7 and 8 but not in 5 and 9. CRC and length are
 * always taken from the original, before any coding.
 */
#include "tests/arc/arc_test_encoder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/arc/reference_decoder.h"

namespace arctest {

namespace {

// Low byte first: 0x5596 is written as 96 55. Bits above the sixteenth are dropped.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A string's code is the slot it lands in, not a running number, so the hash, the probing and the
// order of Add calls must match the decoder's exactly. used and next model the shared table; slot
// is the encoder's own index from (pred, c) back to the code, with -1 for a string not yet
// entered.
struct Table {
    bool newHash;
    std::vector<uint8_t> used = std::vector<uint8_t>(4096);
    std::vector<uint16_t> next = std::vector<uint16_t>(4096);
    // slot of (pred, c); pred 4096 stands for none
    std::vector<int16_t> slot = std::vector<int16_t>(4097 * 256, -1);

    // A single character has p = 0xFFFF, so the sum wraps: 'A' gives k = 64. The old hash makes
    // 2112 of it, squares that, shifts and masks to slot 64; the new one gives slot 2112.
    unsigned Hash(unsigned p, unsigned c) const {
        unsigned k = (p + c) & 0xFFFF;
        if (newHash) return (k * 15073u) & 0xFFF;
        uint32_t v = k | 0x800;
        return ((v * v) >> 6) & 0xFFF;
    }
    // When the home slot is taken, the entry goes on the end of its chain: the search starts 101
    // slots past the last link, wrapping at 4096, and steps to the first unused one. From slot
    // 4000 it starts at 5. The search would not end on a full table, so the caller must count the
    // free slots.
    int Add(unsigned p, unsigned c) {
        unsigned h = Hash(p, c);
        if (used[h]) {
            unsigned e = h;
            while (next[e] != 0) e = next[e];
            unsigned f = (e + 101) & 0xFFF;
            while (used[f]) f = (f + 1) & 0xFFF;
            next[e] = uint16_t(f);
            h = f;
        }
        used[h] = 1;
        next[h] = 0;
        slot[(p == 0xFFFF ? 4096 : p) * 256 + c] = int16_t(h);
        return int(h);
    }
};

} // namespace

uint16_t Crc16(std::string_view data) { return arcref::Crc16(data); }

// A literal 0x90 becomes 90 00 and is never counted as a run. The count includes the byte already
// written and stops at 255, so 300 times 'c' becomes c 90 FF c 90 2D. A run of two is written
// plainly, as the marked form takes three bytes.
std::string RleEncode(std::string_view data) {
    std::string out;
    size_t i = 0;
    while (i < data.size()) {
        unsigned char c = data[i];
        if (c == 0x90) {
            out += "\x90";
            out += '\0';
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < data.size() && (unsigned char)data[i + run] == c && run < 255) ++run;
        out += char(c);
        if (run >= 3) {
            out += "\x90";
            out += char(run);
        } else if (run == 2) {
            out += char(c);
        }
        i += run;
    }
    return out;
}

std::string CrunchEncode(std::string_view data, bool newHash) {
    std::string out;
    if (data.empty()) return out;
    Table t{newHash};
    // The 256 single characters take their slots first and in order, which settles where later
    // strings collide. 3840 slots are left.
    for (unsigned c = 0; c < 256; ++c) t.Add(0xFFFF, c);
    int pending = -1;
    // Two 12-bit codes fill three bytes, high bits first: 0x123 and 0x456 give 12 34 56. pending
    // holds the low four bits of the first code, or -1 between pairs.
    auto emit = [&](int code) {
        if (pending < 0) {
            out += char(code >> 4);
            pending = code & 0xF;
        } else {
            out += char(pending << 4 | code >> 8);
            out += char(code & 0xFF);
            pending = -1;
        }
    };
    int free = 4096 - 256;
    int w = t.slot[4096 * 256 + (unsigned char)data[0]];
    for (size_t i = 1; i < data.size(); ++i) {
        unsigned c = (unsigned char)data[i];
        int s = t.slot[w * 256 + c];
        if (s >= 0) {
            w = s;
            continue;
        }
        emit(w);
        // Once the table is full it stays as it is, and coding goes on with the strings it has.
        if (free > 0) {
            t.Add(unsigned(w), c);
            --free;
        }
        w = t.slot[4096 * 256 + c];
    }
    emit(w);
    if (pending >= 0) out += char(pending << 4);
    return out;
}

// Dynamic LZW codes packed as the decoder reads them: groups of width bytes, a new group after
// eight codes, after a clear and when the next free code outgrows the width.
std::string PackLzw(const std::vector<int>& codes, int maxBits) {
    std::string out;
    // 256 is the clear code, so strings start at 257.
    int width = 9, maxCode = 511, nextFree = 257;
    const int maxMax = 1 << maxBits;
    bool clear = false, first = true;
    std::vector<int> group;
    auto flush = [&](bool last) {
        uint64_t acc = 0;
        int bits = 0;
        std::string bytes;
        for (int c : group) {
            acc |= uint64_t(c) << bits;
            bits += width;
            while (bits >= 8) {
                bytes += char(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0) bytes += char(acc & 0xFF);
        // Eight codes of width bits fill exactly width bytes. Three 9-bit codes take four bytes
        // and are padded to nine when a clear or a change of width cuts the group short.
        if (!last) bytes.resize(size_t(width), '\0'); // the decoder reads whole groups
        out += bytes;
        group.clear();
    };
    for (int code : codes) {
        if (group.size() == 8 || clear || nextFree > maxCode) {
            flush(false);
            if (nextFree > maxCode) {
                ++width;
                // At full width the limit becomes maxMax, which nextFree never passes, so the
                // width stops growing.
                maxCode = width >= maxBits ? maxMax : (1 << width) - 1;
            }
            if (clear) {
                width = 9;
                maxCode = 511;
                clear = false;
            }
        }
        group.push_back(code);
        // The clear code itself is still packed at the old width; the reset waits for the next
        // code. That code moves nextFree from 256 to 257, so it uses up no string number.
        if (code == 256 && !first) {
            clear = true;
            nextFree = 256;
            continue;
        }
        if (first) {
            first = false;
        } else if (nextFree < maxMax) {
            ++nextFree;
        }
    }
    if (!group.empty()) flush(true);
    return out;
}

// Codes of a valid LZW stream of the data, as methods 8 and 9 read it, with a clear code after
// every clearEvery codes (0: none). The entry made on each code is the one the decoder makes on
// reading the next, so the numbers agree; after a clear the first code is a single character.
std::vector<int> LzwCodes(std::string_view data, int maxBits, size_t clearEvery) {
    // Takes the longest known string each time: "ABABA" gives 65, 66, 257, 65, where 257 is "AB".
    std::vector<int> codes;
    std::map<std::pair<int, int>, int> table;
    int next = 257;
    const int maxMax = 1 << maxBits;
    size_t since = 0;
    int w = -1;
    for (unsigned char c : data) {
        if (w < 0) {
            w = c;
            continue;
        }
        auto it = table.find({w, c});
        if (it != table.end()) {
            w = it->second;
            continue;
        }
        codes.push_back(w);
        if (next < maxMax) table[{w, c}] = next++;
        if (clearEvery != 0 && ++since >= clearEvery) {
            codes.push_back(256);
            table.clear();
            next = 257;
            since = 0;
        }
        w = c;
    }
    if (w >= 0) codes.push_back(w);
    return codes;
}

std::string RawMember(std::string_view name, int method, std::string_view data, uint16_t crc,
                      uint32_t length, uint16_t date, uint16_t time) {
    std::string m;
    m += '\x1a';
    m += char(method);
    // At most 12 characters are kept, so the 13-byte field always ends in a zero.
    std::string n(name.substr(0, 12));
    n.resize(13, '\0');
    m += n;
    Put32(m, uint32_t(data.size()));
    Put16(m, date);
    Put16(m, time);
    Put16(m, crc);
    if (method != 1) Put32(m, length);
    m += data;
    return m;
}

std::string EncodeMember(std::string_view name, int method, std::string_view original,
                         uint16_t date, uint16_t time) {
    std::string data;
    switch (method) {
    case 3:
        data = RleEncode(original);
        break;
    case 5:
        data = CrunchEncode(original, false);
        break;
    case 6:
        data = CrunchEncode(RleEncode(original), false);
        break;
    case 7:
        data = CrunchEncode(RleEncode(original), true);
        break;
    case 8:
        // Method 8 data opens with a byte giving the code width; method 9 has none.
        data = char(12) + PackLzw(LzwCodes(RleEncode(original), 12, 0), 12);
        break;
    case 9:
        data = PackLzw(LzwCodes(original, 13, 0), 13);
        break;
    default:
        data = std::string(original);
        break;
    }
    return RawMember(name, method, data, Crc16(original), uint32_t(original.size()), date, time);
}

// Run-length coding first turns a million zeros into 3922 groups of three bytes, which LZW then
// shrinks further. The stated length is independent of output, so the two can disagree.
std::string ZeroBomb(std::string_view name, size_t output, uint32_t length) {
    const std::string data =
        char(12) + PackLzw(LzwCodes(RleEncode(std::string(output, '\0')), 12, 0), 12);
    return RawMember(name, 8, data, 0, length);
}

// Needs a member of at least 29 bytes that has a length field; in a method 1 member these offsets
// fall in the data.
std::string WithLength(std::string member, uint32_t length) {
    for (int b = 0; b < 4; ++b) member[size_t(25 + b)] = char(length >> (8 * b));
    return member;
}

} // namespace arctest
