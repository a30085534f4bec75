// The decoding core on memory buffers: header reading, every method's decoder, CRC, and what
// damaged data must never do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileeditor/arc/arc_crc.h"
#include "fileeditor/arc/arc_decode.h"
#include "fileeditor/arc/arc_format.h"
#include "tests/fileeditor/arc/arc_test_encoder.h"
#include "tests/fileeditor/arc/arc_test_util.h"

using namespace fe::arc;
using arctest::DecodeAll;
using arctest::EncodeMember;
using arctest::EndMarker;
using arctest::RawMember;

namespace {

// Takes ints so that values above 0x7F can be listed without casts. Zero bytes are kept, whereas a
// string built from a plain literal would end at the first one.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

// Dynamic LZW codes packed as the decoder reads them: groups of width bytes, a new group after
// eight codes, after a clear and when the next free code outgrows the width.
std::string PackLzw(const std::vector<int>& codes, int maxBits) {
    std::string out;
    // nextFree follows the decoder's table: the first code adds no entry, and each later one adds
    // one until the table is full. After 256 codes it is 257 + 255 = 512, above maxCode, so code
    // 257 of the list is the first one written with 10 bits.
    int width = 9, maxCode = 511, nextFree = 257;
    const int maxMax = 1 << maxBits;
    bool clear = false, first = true;
    std::vector<int> group;
    // Writes the group low bits first at the current width. 'A' and 257 at 9 bits give 0x41, 0x02,
    // 0x02: the low byte of 'A', then its top bit with the low bits of 257, then the rest. Width
    // is captured by reference, so a flush must come before any change to it.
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
        // Eight codes of width bits fill exactly width bytes. A group cut short, such as three
        // 9-bit codes in 4 bytes, is padded to 9, or the decoder would look for the next group in
        // the wrong place. The last group needs no padding.
        if (!last) bytes.resize(size_t(width), '\0'); // the decoder reads whole groups
        out += bytes;
        group.clear();
    };
    for (int code : codes) {
        // Tested before a code is added, so the codes already waiting go out at the old width.
        // When a full group and a width change coincide, one flush serves both.
        if (group.size() == 8 || clear || nextFree > maxCode) {
            flush(false);
            if (nextFree > maxCode) {
                ++width;
                // At the largest width the limit is one above the highest code, 4096 for 12 bits.
                // nextFree stops at that same value, so the width cannot grow again.
                maxCode = width >= maxBits ? maxMax : (1 << width) - 1;
            }
            if (clear) {
                width = 9;
                maxCode = 511;
                clear = false;
            }
        }
        group.push_back(code);
        // The clear code itself still goes out at the old width; the reset to 9 bits waits for the
        // next round. nextFree goes to 256, not 257, because the code after the clear raises it by
        // one without defining a string, which gives 257 as at the start. A 256 in first place is
        // packed like any other code.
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

struct Case {
    const char* what;
    std::string archive;
    std::vector<std::string> names; // members expected, in order
    int end;                        // HeaderResult
};

} // namespace

// "123456789" is the usual check string for CRCs. Two table entries are tested separately, so a
// wrong table can be told from a wrong loop.
TEST(ArcCrc, KnownVectors) {
    EXPECT_EQ(CrcOf(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xBB3D);
    // No bytes leave the starting value of 0, and with length 0 a null pointer is allowed.
    EXPECT_EQ(CrcOf(nullptr, 0), 0);
    EXPECT_EQ(kCrcTable[1], 0xC0C1);
    EXPECT_EQ(kCrcTable[255], 0x4040);
}

// Checks which members are found and how reading ends. Up to ten stray bytes before a member are
// skipped, while an eleventh makes the file no archive. After a member, stray bytes with no
// further marker are a length error instead.
TEST(ArcHeaderReading, MarkersStrayBytesAndEnds) {
    const std::string one = EncodeMember("A.TXT", 2, "hello");
    const std::string stray10(10, 'x');
    const std::string second = EncodeMember("B.TXT", 2, "bee");
    // The cuts below follow from the header sizes. A method 2 member has marker, method byte and
    // 27 header bytes, so its data starts at 29 and a cut at 28 lacks one header byte. Method 1
    // has a 23-byte header: its data starts at 25 and the cut is at 24.
    const std::string old1 = EncodeMember("C.TXT", 1, "sea");
    const std::vector<Case> cases = {
        {"empty archive", EndMarker(), {}, int(HeaderResult::kEnd)},
        {"no end marker", one, {"A.TXT"}, int(HeaderResult::kEnd)},
        {"end marker", one + EndMarker(), {"A.TXT"}, int(HeaderResult::kEnd)},
        {"10 stray bytes before a member",
         stray10 + one + EndMarker(),
         {"A.TXT"},
         int(HeaderResult::kEnd)},
        {"11 stray bytes", std::string(11, 'x') + one, {}, int(HeaderResult::kNotArchive)},
        {"1 stray byte at the end", one + "x", {"A.TXT"}, int(HeaderResult::kLengthError)},
        {"10 stray bytes at the end", one + stray10, {"A.TXT"}, int(HeaderResult::kLengthError)},
        {"method 12",
         one + RawMember("BAD.TXT", 12, "zz", 0, 2),
         {"A.TXT"},
         int(HeaderResult::kUnknownMethod)},
        {"empty file", "", {}, int(HeaderResult::kEnd)},
        // A header the file does not hold in full is no member (arc calls these archives
        // truncated or their header invalid): no phantom member of zeros after A.TXT.
        {"marker as the last byte", one + "\x1a", {"A.TXT"}, int(HeaderResult::kShortHeader)},
        {"method byte and no header", one + "\x1a\x02", {"A.TXT"}, int(HeaderResult::kShortHeader)},
        {"file ends 5 bytes into a header",
         one + second.substr(0, 7),
         {"A.TXT"},
         int(HeaderResult::kShortHeader)},
        {"27-byte header missing its last byte",
         one + second.substr(0, 28),
         {"A.TXT"},
         int(HeaderResult::kShortHeader)},
        {"method 1 header missing its last byte",
         one + old1.substr(0, 24),
         {"A.TXT"},
         int(HeaderResult::kShortHeader)},
        {"whole header, no data",
         one + second.substr(0, 29),
         {"A.TXT", "B.TXT"},
         int(HeaderResult::kEnd)},
    };
    // EXPECT lets the remaining cases run after a failure, and what tells which one failed.
    for (const Case& c : cases) {
        arctest::Decoded d = DecodeAll(c.archive);
        std::vector<std::string> names;
        for (auto& m : d.members) names.push_back(m.name);
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(d.end, c.end) << c.what;
    }
}

// The name has to be filled in even though the method is refused, so that a message can say which
// member is meant. ReadHeaderBytes is called directly to see the header result itself.
TEST(ArcHeaderReading, UnknownMethodNamesTheMember) {
    const std::string a = RawMember("ODD.BIN", 12, "", 0, 0);
    ByteReader r;
    OpenMemoryReader(r, reinterpret_cast<const uint8_t*>(a.data()), a.size());
    HeaderRead h = ReadHeaderBytes(r);
    EXPECT_EQ(h.result, HeaderResult::kUnknownMethod);
    EXPECT_EQ(h.name, "ODD.BIN");
}

// The short header of method 1 lacks the 4-byte length field, 23 bytes against 27. The reader
// fills the length from the size, 9 here, and reports method 2, so later code needs no special
// case.
TEST(ArcHeaderReading, MethodOneReadsAsTwoWithLengthOfSize) {
    const std::string a = EncodeMember("OLD.TXT", 1, "old style") + EndMarker();
    // Marker and method byte, short header, nine data bytes and the end marker: 36 bytes.
    ASSERT_EQ(a.size(), 2 + 23 + 9 + 2u);
    ByteReader r;
    OpenMemoryReader(r, reinterpret_cast<const uint8_t*>(a.data()), a.size());
    HeaderRead h = ReadHeaderBytes(r);
    ASSERT_EQ(h.result, HeaderResult::kMember);
    EXPECT_EQ(h.method, 2);
    EXPECT_EQ(ArcSize(h.header), 9u);
    EXPECT_EQ(ArcLength(h.header), 9u);
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 1u);
    EXPECT_EQ(d.members[0].data, "old style");
    EXPECT_TRUE(d.members[0].crcOk);
}

TEST(ArcDecode, PackedRuns) {
    struct Run {
        std::string data, expected;
    };
    // 0x90 marks a repeat, and its count includes the byte already written: 0x41 0x90 0x05 is five
    // 'A', one plain and four added, so a count of 1 adds nothing. Count 0 stands for a literal
    // 0x90, which does not become the byte to repeat: in the fourth case the later run still
    // repeats 'A'. A mark at the end of the data without a count gives nothing.
    const std::vector<Run> runs = {
        {Bytes({0x41, 0x90, 0x05}), std::string(5, 'A')},
        {Bytes({0x41, 0x90, 0x00}), Bytes({0x41, 0x90})},
        {Bytes({0x90, 0x00}), Bytes({0x90})},
        {Bytes({0x41, 0x90, 0x00, 0x90, 0x03}), Bytes({0x41, 0x90, 0x41, 0x41})},
        {Bytes({0x41, 0x90, 0x01}), "A"},
        {Bytes({0x42, 0x90}), "B"},
    };
    for (const Run& r : runs) {
        // The stored CRC is that of the expected output, so crcOk also shows that the check runs
        // over the unpacked bytes and not the packed ones.
        std::string a = RawMember("P", 3, r.data, arctest::Crc16(r.expected), 0);
        arctest::Decoded d = DecodeAll(a);
        ASSERT_EQ(d.members.size(), 1u);
        EXPECT_EQ(d.members[0].data, r.expected);
        EXPECT_TRUE(d.members[0].crcOk);
    }
}

// The last byte has to outlive its member. Count 3 includes the 'Q' already written by the first
// member, so the second one holds only two.
TEST(ArcDecode, RunLengthLastByteCarriesIntoTheNextMember) {
    // The second member starts with a repeat of the byte the first one ended with.
    std::string a = RawMember("ONE", 3, "Q", 0, 1) + RawMember("TWO", 3, Bytes({0x90, 0x03}), 0, 2);
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 2u);
    EXPECT_EQ(d.members[1].data, "QQ");
}

// Methods 4, 8 and 9 are left out here; SqueezeTrees and DynamicLzw test them with data built by
// hand. An empty member must still count as a member, with a good result and a matching CRC.
TEST(ArcDecode, EmptyMembersOfEveryWritableMethod) {
    for (int method : {1, 2, 3, 5, 6, 7}) {
        arctest::Decoded d = DecodeAll(EncodeMember("E", method, "") + EndMarker());
        ASSERT_EQ(d.members.size(), 1u) << method;
        EXPECT_EQ(d.members[0].data, "") << method;
        EXPECT_TRUE(d.members[0].crcOk) << method;
        EXPECT_EQ(d.members[0].result, int(UnpackResult::kOk)) << method;
    }
}

// A round trip cannot show a mistake that encoder and decoder share, which is why other tests use
// fixed bytes. The input of 300 bytes 0x90 consists only of the repeat mark of PackedRuns, so a
// method that packs runs must tell it from real repeats.
TEST(ArcDecode, TestEncoderRoundTrips) {
    const std::vector<std::string> inputs = {"A",
                                             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                                             arctest::Words(1, 20000),
                                             arctest::Runs(2, 5000),
                                             arctest::Noise(3, 70000),
                                             std::string(300, '\x90')};
    for (int method : {1, 2, 3, 5, 6, 7}) {
        for (const std::string& in : inputs) {
            arctest::Decoded d = DecodeAll(EncodeMember("R", method, in) + EndMarker());
            ASSERT_EQ(d.members.size(), 1u);
            EXPECT_EQ(d.members[0].data, in) << "method " << method << " size " << in.size();
            EXPECT_TRUE(d.members[0].crcOk);
        }
    }
}

TEST(ArcDecode, SqueezeTrees) {
    // One node: bit 0 is 'A', bit 1 the end. 0x04 gives bits 0, 0, 1.
    const std::string tree = Bytes({1, 0, 0xBE, 0xFF, 0xFF, 0xFE});
    // The tree bytes are little-endian 16-bit numbers: a node count of 1 and two children. A
    // negative child is a leaf with the value -(child + 1): 0xFFBE is -66 and gives 65, 'A';
    // 0xFEFF is -257 and gives 256, the end code.
    struct Tree {
        const char* what;
        std::string data;
        int result;
        std::string expected;
    };
    // Count 0 is a valid empty member, but 300 and -1 are refused before any output. With one node
    // only index 0 exists, so child 5 points outside the tree, and 0xF000 is -4096, below the end
    // code's -257. Data that runs out without an end code is no error: 0x00 holds eight zero bits
    // and gives eight 'A'.
    const std::vector<Tree> trees = {
        {"node count 0", Bytes({0, 0, 0x55}), int(UnpackResult::kOk), ""},
        {"node count 300", Bytes({0x2C, 0x01}), int(UnpackResult::kBadTree), ""},
        {"node count -1", Bytes({0xFF, 0xFF}), int(UnpackResult::kBadTree), ""},
        {"one node", tree + Bytes({0x04}), int(UnpackResult::kOk), "AA"},
        {"no end code", tree + Bytes({0x00}), int(UnpackResult::kOk), std::string(8, 'A')},
        {"child beyond the tree", Bytes({1, 0, 5, 0, 0xFF, 0xFE, 0x00}),
         int(UnpackResult::kBadTree), ""},
        {"leaf below -257", Bytes({1, 0, 0x00, 0xF0, 0xFF, 0xFE, 0x00}),
         int(UnpackResult::kBadTree), ""},
    };
    for (const Tree& t : trees) {
        arctest::Decoded d = DecodeAll(RawMember("S", 4, t.data, 0, 0) + EndMarker());
        ASSERT_EQ(d.members.size(), 1u) << t.what;
        EXPECT_EQ(d.members[0].result, t.result) << t.what;
        EXPECT_EQ(d.members[0].data, t.expected) << t.what;
    }
}

TEST(ArcDecode, DynamicLzw) {
    std::vector<int> many; // 256 literals take the next free code to 512: width 10
    for (int i = 0; i < 256; ++i) many.push_back('a' + i % 26);
    std::string manyText;
    for (int c : many) manyText += char(c);
    // The clear comes while codes are 10 bits wide. 'x', 'y' and 256 fill only part of a 10-byte
    // group, so the decoder must skip the padding and go back to 9 bits for 'B'.
    std::vector<int> cleared = many;
    for (int c : {int('x'), int('y'), 256, int('B'), int('C')}) cleared.push_back(c);
    struct Lzw {
        const char* what;
        std::vector<int> codes;
        std::string expected;
        int result;
    };
    // In {'A', 257} the second code is the entry being defined: the previous string plus its own
    // first character, "AA", so the output is "AAA". In {'A', 'B', 257, 258} code 257 is "AB", and
    // reading it defines 258 as "BA", which gives "ABABBA". After a single 'A' the next free code
    // is 257, so 258 and 300 are both out of range.
    const std::vector<Lzw> cases = {
        {"single code", {'A'}, "A", int(UnpackResult::kOk)},
        {"code being defined", {'A', 257}, "AAA", int(UnpackResult::kOk)},
        {"defined string", {'A', 'B', 257, 258}, "ABABBA", int(UnpackResult::kOk)},
        {"clear refills", {'A', 256, 'B', 'C'}, "ABC", int(UnpackResult::kOk)},
        {"clear after width 10", cleared, manyText + "xyBC", int(UnpackResult::kOk)},
        {"looping prefix chain", {'A', 258, 'd', 258}, "AAd", int(UnpackResult::kBadCodes)},
        // A code past the next free one (found by fuzzing): what it would decode to depends
        // on what the tables held before, so the member stops there.
        {"code past the next free one", {'A', 300, 'B'}, "A", int(UnpackResult::kBadCodes)},
        {"first code no character", {300, 257, 'B'}, "", int(UnpackResult::kBadCodes)},
    };
    for (int method : {8, 9}) {
        for (const Lzw& c : cases) {
            // Method 8 stores its largest code width, 12, as a byte before the codes. Method 9 has
            // no such byte and goes up to 13 bits.
            std::string data = PackLzw(c.codes, method == 8 ? 12 : 13);
            if (method == 8) data.insert(0, 1, char(12));
            arctest::Decoded d = DecodeAll(
                RawMember("L", method, data, arctest::Crc16(c.expected), 0) + EndMarker());
            ASSERT_EQ(d.members.size(), 1u) << c.what;
            EXPECT_EQ(d.members[0].result, c.result) << c.what << " method " << method;
            // For bad codes only the result is fixed; the text written before the stop is not
            // compared.
            if (c.result == int(UnpackResult::kOk)) {
                EXPECT_EQ(d.members[0].data, c.expected) << c.what << " method " << method;
                EXPECT_TRUE(d.members[0].crcOk) << c.what;
            }
        }
    }
}

// A refused width, 13 or 0, stays in maxBits, where a caller can read it for a message. An
// accepted 12 leaves the field at 0, and so does a member without any data, which is valid.
TEST(ArcDecode, MethodEightWidthByte) {
    struct Width {
        std::string data;
        int result, maxBits;
    };
    const std::vector<Width> cases = {
        {Bytes({13, 0x41, 0}), int(UnpackResult::kBadMaxBits), 13},
        {Bytes({0}), int(UnpackResult::kBadMaxBits), 0},
        {"", int(UnpackResult::kOk), 0},
        {Bytes({12}), int(UnpackResult::kOk), 0},
    };
    // UnpackData is called directly with a decoder of its own, so that its maxBits can be read
    // afterwards.
    for (const Width& w : cases) {
        ByteReader r;
        ByteWriter out;
        std::string got;
        OpenMemoryReader(r, reinterpret_cast<const uint8_t*>(w.data.data()), w.data.size());
        OpenMemoryWriter(out, &got);
        Decoder d;
        d.in = &r;
        d.out = &out;
        EXPECT_EQ(int(UnpackData(d, 8, uint32_t(w.data.size()))), w.result);
        EXPECT_EQ(d.maxBits, w.maxBits);
        (void)CloseWriter(out);
        EXPECT_EQ(got, "");
    }
}

// The member must still be listed, with the part that could be unpacked and the result kTruncated.
// Method 1 is left out, as the cut below counts on the 29 bytes before the data that the longer
// header gives.
TEST(ArcDecode, TruncatedMembersStop) {
    const std::string text = arctest::Words(7, 4000);
    for (int method : {2, 3, 5, 6, 7}) {
        std::string whole = EncodeMember("T", method, text);
        // Keep the header and half the data; the header still claims all of it.
        std::string cut = whole.substr(0, 29 + (whole.size() - 29) / 2);
        arctest::Decoded d = DecodeAll(cut);
        ASSERT_EQ(d.members.size(), 1u) << method;
        EXPECT_EQ(d.members[0].result, int(UnpackResult::kTruncated)) << method;
        EXPECT_LT(d.members[0].data.size(), text.size()) << method;
    }
}

TEST(ArcDecode, HugeClaimedSizeEndsWithTheFile) {
    std::string a = RawMember("BIG", 2, "abc", 0, 3);
    // These four bytes follow the marker, the method byte and the 13-byte name. The size becomes
    // 4294967295 while three data bytes exist, so decoding has to stop at the end of the file and
    // not rely on the claimed size.
    a[15] = a[16] = a[17] = a[18] = char(0xFF); // ArcSize 4 GB
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 1u);
    EXPECT_EQ(d.members[0].data, "abc");
    EXPECT_EQ(d.members[0].result, int(UnpackResult::kTruncated));
}

// If the decoder read on for an end code, it would take the next member's marker and header as
// code bits, and header reading would resume in the wrong place. The second member coming out
// whole shows that the position is right.
TEST(ArcDecode, DamagedMemberDoesNotSwallowTheNextOne) {
    // A squeezed member without an end code stops at its own data's end.
    std::string a = RawMember("S", 4, Bytes({1, 0, 0xBE, 0xFF, 0xFF, 0xFE, 0x00}), 0, 0) +
                    EncodeMember("NEXT.TXT", 2, "next") + EndMarker();
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 2u);
    EXPECT_EQ(d.members[0].data, std::string(8, 'A'));
    EXPECT_EQ(d.members[1].data, "next");
}

// A string is rebuilt by following its table chain and stacking the characters, so the depth must
// be checked at each push; otherwise damaged data would write past the stack. The member is still
// listed, and only its result is tested, not how much text came out first.
TEST(ArcDecode, CrunchStringLongerThanItsStack) {
    // A damaged method 6 member (found by fuzzing) whose table chain outgrows the stack.
    const std::string a =
        Bytes({0x1a, 0x06, 0x54, 0x45, 0x58, 0x54, 0x2f, 0x00, 0x00, 0x00, 0x10, 0xff, 0xff, 0x62,
               0x00, 0x03, 0x81, 0x66, 0xb1, 0xce, 0x24, 0x69, 0x5a, 0x30, 0x6b, 0x60, 0x6b, 0x6b,
               0x6b, 0xde, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b,
               0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0xb1, 0x00, 0x00, 0x00, 0xce, 0x24, 0x69});
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 1u);
    EXPECT_EQ(d.members[0].result, int(UnpackResult::kStackOverflow));
}
