// The decoding core on memory buffers: header reading, every method's decoder, CRC, and what
// damaged data must never do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arc/arc_crc.h"
#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/arc/arc_test_util.h"
#include "tests/arc/decoder_check.h"
#include "tests/arc/reference_decoder.h"

using namespace arc;
using arctest::DecodeAll;
using arctest::EncodeMember;
using arctest::EndMarker;
using arctest::LzwCodes;
using arctest::PackLzw;
using arctest::RawMember;

namespace {

// Feeds small archives built as byte strings to the header reader and the member decoders, and
// checks the names, bytes, CRC, result and end state that come back. Most tests walk a table of
// cases through DecodeAll; a few call ReadHeaderBytes or UnpackData directly to see fields the
// decoded member list does not show. The last two tests have no tables of expected bytes: they
// compare the decoders with the separate decoder in arcref, on generated members and on stored
// fuzz inputs. Members come either from EncodeMember, which packs the text itself, or from
// RawMember, which wraps data already packed with the CRC and length it is told to state.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    // Appending byte by byte keeps zeros inside the data, where a plain literal turned into a
    // string would end at the first one. A value such as 0x90 may become a negative char, but its
    // eight bits stay the same.
    for (int c : b) s += char(c);
    return s;
}

struct Case {
    const char* what;
    std::string archive;
    std::vector<std::string> names; // members expected, in order
    int end;                        // HeaderResult
};

} // namespace

TEST(ArcCrc, KnownVectors) {
    EXPECT_EQ(CrcOf(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xBB3D);
    // With no bytes the CRC stays at its starting value 0, so a member that decodes to nothing
    // matches a stated CRC of 0.
    EXPECT_EQ(CrcOf(nullptr, 0), 0);
    EXPECT_EQ(kCrcTable[1], 0xC0C1);
    EXPECT_EQ(kCrcTable[255], 0x4040);
}

TEST(ArcHeaderReading, MarkersStrayBytesAndEnds) {
    const std::string one = EncodeMember("A.TXT", 2, "hello");
    // Ten is the most stray bytes the cases accept before a first member; eleven make the input no
    // archive. After a member even a single stray byte gives kLengthError.
    const std::string stray10(10, 'x');
    const std::string second = EncodeMember("B.TXT", 2, "bee");
    const std::string old1 = EncodeMember("C.TXT", 1, "sea");
    // The cuts in the table follow from the header sizes. A method 2 member has two bytes for
    // marker and method and then 27 of header, so substr(0, 28) lacks the last header byte and
    // substr(0, 29) has the whole header but no data. The method 1 header has only 23 bytes, so
    // there the cut one byte short is at 24.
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
    // Names and end state are both compared: a phantom member would show in the names even if
    // reading then stopped for the expected reason.
    for (const Case& c : cases) {
        arctest::Decoded d = DecodeAll(c.archive);
        std::vector<std::string> names;
        for (auto& m : d.members) names.push_back(m.name);
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(d.end, c.end) << c.what;
    }
}

// A member of an unknown method is not listed among the decoded ones, so the header is read
// directly here. The name must be filled in although the result is an error, so that a message can
// tell which member was refused.
TEST(ArcHeaderReading, UnknownMethodNamesTheMember) {
    const std::string a = RawMember("ODD.BIN", 12, "", 0, 0);
    ByteReader r;
    OpenMemoryReader(r, reinterpret_cast<const uint8_t*>(a.data()), a.size());
    HeaderRead h = ReadHeaderBytes(r);
    EXPECT_EQ(h.result, HeaderResult::kUnknownMethod);
    EXPECT_EQ(h.name, "ODD.BIN");
}

// The method 1 header is four bytes shorter because it has no length field. The reader is expected
// to report such a member as method 2 and to fill the length from the size, 9 for this text, so
// later code meets one header form.
TEST(ArcHeaderReading, MethodOneReadsAsTwoWithLengthOfSize) {
    const std::string a = EncodeMember("OLD.TXT", 1, "old style") + EndMarker();
    // Marker and method, the short header, nine data bytes and the end marker make 36. This is
    // checked first, since with a 27-byte header the test would no longer exercise the old form.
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
    // After 0x90 comes a count that includes the byte already written: 41 90 05 gives five A's,
    // and a count of 1 adds nothing. A count of 0 stands for the byte 0x90 itself, which does not
    // become the byte to repeat: in 41 90 00 90 03 the last pair adds two more 0x41. A marker with
    // no count behind it adds nothing.
    const std::vector<Run> runs = {
        {Bytes({0x41, 0x90, 0x05}), std::string(5, 'A')},
        {Bytes({0x41, 0x90, 0x00}), Bytes({0x41, 0x90})},
        {Bytes({0x90, 0x00}), Bytes({0x90})},
        {Bytes({0x41, 0x90, 0x00, 0x90, 0x03}), Bytes({0x41, 0x90, 0x41, 0x41})},
        {Bytes({0x41, 0x90, 0x01}), "A"},
        {Bytes({0x42, 0x90}), "B"},
    };
    for (const Run& r : runs) {
        // The header states length 0 although most runs decode to more. The full output is still
        // expected, so the packed data and not the stated length decides where decoding ends.
        std::string a = RawMember("P", 3, r.data, arctest::Crc16(r.expected), 0);
        arctest::Decoded d = DecodeAll(a);
        ASSERT_EQ(d.members.size(), 1u);
        EXPECT_EQ(d.members[0].data, r.expected);
        EXPECT_TRUE(d.members[0].crcOk);
    }
}

TEST(ArcDecode, RunLengthLastByteCarriesIntoTheNextMember) {
    // The second member starts with a repeat of the byte the first one ended with.
    std::string a = RawMember("ONE", 3, "Q", 0, 1) + RawMember("TWO", 3, Bytes({0x90, 0x03}), 0, 2);
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 2u);
    // The count 3 includes the Q written by the first member, so only two are added here.
    // Resetting the run-length byte between members would break this.
    EXPECT_EQ(d.members[1].data, "QQ");
}

TEST(ArcDecode, EmptyMembersOfEveryWritableMethod) {
    // These are the methods the tests pack through EncodeMember. Methods 4, 8 and 9 get their
    // packed data by hand or from PackLzw in the tests further down.
    for (int method : {1, 2, 3, 5, 6, 7}) {
        arctest::Decoded d = DecodeAll(EncodeMember("E", method, "") + EndMarker());
        ASSERT_EQ(d.members.size(), 1u) << method;
        EXPECT_EQ(d.members[0].data, "") << method;
        EXPECT_TRUE(d.members[0].crcOk) << method;
        EXPECT_EQ(d.members[0].result, int(UnpackResult::kOk)) << method;
    }
}

TEST(ArcDecode, TestEncoderRoundTrips) {
    // The inputs range from a single byte to 70000 bytes of noise, more than a 16-bit count can
    // hold. The 300 bytes of 0x90 are the hard case for the methods that run-length encode first,
    // since each one would be read as a repeat marker unless it is escaped.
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
    struct Tree {
        const char* what;
        std::string data;
        int result;
        std::string expected;
    };
    // The data opens with a 16-bit node count, low byte first, then two 16-bit children for each
    // node. A child of zero or more is a node number, a negative one is a leaf for -(child + 1):
    // 0xFFBE is -66, so 65 or 'A', and 0xFEFF is -257, the end. Code bits are taken from the
    // lowest up. For leaf -4096 the value is 4095, whose low byte is 0xFF; for -258 it is 257,
    // which leaves 0x01.
    const std::vector<Tree> trees = {
        {"node count 0", Bytes({0, 0, 0x55}), int(UnpackResult::kOk), ""},
        {"node count 300", Bytes({0x2C, 0x01}), int(UnpackResult::kBadTree), ""},
        {"node count -1", Bytes({0xFF, 0xFF}), int(UnpackResult::kBadTree), ""},
        {"one node", tree + Bytes({0x04}), int(UnpackResult::kOk), "AA"},
        {"no end code", tree + Bytes({0x00}), int(UnpackResult::kOk), std::string(8, 'A')},
        {"child beyond the tree", Bytes({1, 0, 5, 0, 0xFF, 0xFE, 0x00}),
         int(UnpackResult::kBadTree), ""},
        // A leaf below -257 stands for -(child + 1) written out as a byte.
        {"leaf -4096", Bytes({1, 0, 0x00, 0xF0, 0xFF, 0xFE, 0x00}), int(UnpackResult::kOk),
         std::string(8, '\xFF')},
        {"leaf -258", Bytes({1, 0, 0xFE, 0xFE, 0xFF, 0xFE, 0x0C}), int(UnpackResult::kOk),
         std::string(2, '\x01')},
    };
    for (const Tree& t : trees) {
        // CRC and length are stated as 0 because these cases judge only the result and the decoded
        // bytes.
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
    std::vector<int> cleared = many;
    // The clear code 256 arrives after the codes have grown to 10 bits, so B and C check that
    // decoding goes on properly after a clear sent at the wider width.
    for (int c : {int('x'), int('y'), 256, int('B'), int('C')}) cleared.push_back(c);
    struct Lzw {
        const char* what;
        std::vector<int> codes;
        std::string expected;
        int result;
    };
    // Codes from 257 up name strings, each one the previous string plus the first character of the
    // next. In A, 257 the code is still being defined, so it means A plus its own first character,
    // and the output is AAA. In A, B, 257, 258 the first is AB and the second, completed by the A
    // that starts AB, is BA, giving ABABBA.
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
            std::string data = PackLzw(c.codes, method == 8 ? 12 : 13);
            // Method 8 data starts with a byte that gives the greatest code width, here 12. Method
            // 9 has no such byte and its codes grow to 13 bits.
            if (method == 8) data.insert(0, 1, char(12));
            arctest::Decoded d = DecodeAll(
                RawMember("L", method, data, arctest::Crc16(c.expected), 0) + EndMarker());
            ASSERT_EQ(d.members.size(), 1u) << c.what;
            EXPECT_EQ(d.members[0].result, c.result) << c.what << " method " << method;
            // Decoded bytes and CRC are compared only for members that decode in full. For
            // kBadCodes the result alone decides, and the expected text merely supplies the CRC in
            // the header.
            if (c.result == int(UnpackResult::kOk)) {
                EXPECT_EQ(d.members[0].data, c.expected) << c.what << " method " << method;
                EXPECT_TRUE(d.members[0].crcOk) << c.what;
            }
        }
    }
}

TEST(ArcDecode, MethodEightWidthByte) {
    struct Width {
        std::string data;
        int result, maxBits;
    };
    // Widths 13 and 0 are refused, yet maxBits keeps the byte that was read. Empty data, and a
    // valid width byte with no codes after it, both count as success, and maxBits is then expected
    // to stay 0.
    const std::vector<Width> cases = {
        {Bytes({13, 0x41, 0}), int(UnpackResult::kBadMaxBits), 13},
        {Bytes({0}), int(UnpackResult::kBadMaxBits), 0},
        {"", int(UnpackResult::kOk), 0},
        {Bytes({12}), int(UnpackResult::kOk), 0},
    };
    for (const Width& w : cases) {
        ByteReader r;
        ByteWriter out;
        std::string got;
        OpenMemoryReader(r, reinterpret_cast<const uint8_t*>(w.data.data()), w.data.size());
        OpenMemoryWriter(out, &got);
        // UnpackData is called without an archive around it because maxBits is a field of the
        // Decoder, which DecodeAll does not hand back.
        Decoder d;
        d.in = &r;
        d.out = &out;
        EXPECT_EQ(int(UnpackData(d, 8, uint32_t(w.data.size()))), w.result);
        EXPECT_EQ(d.maxBits, w.maxBits);
        (void)CloseWriter(out);
        // The string is looked at after the writer is closed, so bytes delivered as late as the
        // close would be noticed too.
        EXPECT_EQ(got, "");
    }
}

TEST(ArcDecode, TruncatedMembersStop) {
    const std::string text = arctest::Words(7, 4000);
    // Method 1 is left out because the cut below counts on a 29-byte start. With 1000 data bytes,
    // for example, a member of 1029 bytes is cut to 529.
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
    // The packed size is a four-byte field at offset 15. Decoding must give out the three bytes
    // that are there and then report truncation, and not wait for or rely on the claimed amount.
    a[15] = a[16] = a[17] = a[18] = char(0xFF); // ArcSize 4 GB
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 1u);
    EXPECT_EQ(d.members[0].data, "abc");
    EXPECT_EQ(d.members[0].result, int(UnpackResult::kTruncated));
}

TEST(ArcDecode, DamagedMemberDoesNotSwallowTheNextOne) {
    // A squeezed member without an end code stops at its own data's end.
    std::string a = RawMember("S", 4, Bytes({1, 0, 0xBE, 0xFF, 0xFF, 0xFE, 0x00}), 0, 0) +
                    EncodeMember("NEXT.TXT", 2, "next") + EndMarker();
    // The code byte 0x00 yields eight A's and no end code. If the decoder went on for more bits,
    // it would take them from the next header, giving extra bytes here and losing NEXT.TXT.
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 2u);
    EXPECT_EQ(d.members[0].data, std::string(8, 'A'));
    EXPECT_EQ(d.members[1].data, "next");
}

TEST(ArcDecode, CrunchStringLongerThanItsStack) {
    // A damaged method 6 member (found by fuzzing) whose table chain outgrows the stack.
    const std::string a =
        Bytes({0x1a, 0x06, 0x54, 0x45, 0x58, 0x54, 0x2f, 0x00, 0x00, 0x00, 0x10, 0xff, 0xff, 0x62,
               0x00, 0x03, 0x81, 0x66, 0xb1, 0xce, 0x24, 0x69, 0x5a, 0x30, 0x6b, 0x60, 0x6b, 0x6b,
               0x6b, 0xde, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0x6b,
               0x6b, 0x6b, 0x6b, 0x6b, 0x6b, 0xb1, 0x00, 0x00, 0x00, 0xce, 0x24, 0x69});
    arctest::Decoded d = DecodeAll(a);
    ASSERT_EQ(d.members.size(), 1u);
    // The overflow must come back as a result of the member, which is still listed, rather than
    // writing past the stack.
    EXPECT_EQ(d.members[0].result, int(UnpackResult::kStackOverflow));
}

namespace {

// A random squeeze tree: a real Huffman-shaped one, or (damaged) any children at all.
std::string SqueezeTree(std::mt19937& g, bool damaged, int& nodes) {
    std::string t;
    // Writes the low byte first. Negative values come out in two's complement: -257 is 0xFEFF and
    // is written as FF FE.
    auto put16 = [&](int v) {
        t += char(v & 0xFF);
        t += char((v >> 8) & 0xFF);
    };
    if (damaged) {
        // The count runs from -20 to 279 and is written as it is. A negative count gets no
        // children, hence the max in the loop, and children from -300 to 299 may point outside the
        // tree or back at earlier nodes.
        nodes = int(g() % 300) - 20;
        put16(nodes);
        for (int n = 0; n < std::max(nodes, 0) * 2; ++n) put16(int(g() % 600) - 300);
        return t;
    }
    // Leaves -(value + 1) and the end code -257 joined pairwise at random into nodes.
    std::vector<int> pool;
    const int leaves = 2 + int(g() % 40);
    // The first leaf is the end code, so a valid tree has exactly one. The others may repeat a
    // value, which only gives that byte several codes.
    for (int k = 0; k < leaves; ++k) pool.push_back(k == 0 ? -257 : -(int(g() % 256) + 1));
    std::vector<std::pair<int, int>> made; // made[i] becomes node count - 1 - i
    // Each round takes two entries and puts back one, so the loop ends with the root alone, and n
    // leaves make n - 1 nodes. The second pick is drawn after the first is erased, so a node
    // cannot get the same entry twice.
    while (pool.size() > 1) {
        size_t a = g() % pool.size();
        int x = pool[a];
        pool.erase(pool.begin() + long(a));
        size_t b = g() % pool.size();
        int y = pool[b];
        pool.erase(pool.begin() + long(b));
        made.push_back({x, y});
        // Leaves are negative, so a value of 1000 or more can only be a node, with its index in
        // made added to 1000.
        pool.push_back(1000 + int(made.size()) - 1); // a node, numbered below
    }
    nodes = int(made.size());
    // Turns the order of making around. With three nodes, 1000 becomes node 2 and 1002 becomes
    // node 0, the root where decoding starts. Children were made before their parent, so they get
    // higher numbers and a valid tree has no loops.
    auto number = [&](int v) { return v >= 1000 ? nodes - 1 - (v - 1000) : v; };
    put16(nodes);
    for (int i = nodes - 1; i >= 0; --i) { // the root, made last, is node 0
        put16(number(made[size_t(i)].first));
        put16(number(made[size_t(i)].second));
    }
    return t;
}

} // namespace

// Every method's decoder against the reference decoder, on valid data (large enough to cross
// the buffers) and on random and damaged data: the same bytes, CRC, result and run-length byte
// each time, with the length the member decodes to stated in its header, or one byte off.
TEST(ArcDecode, SameAsTheReferenceDecoder) {
    // The fixed seed gives the same inputs on each run, so an input number in a failure message
    // can be found again. Adding or removing a draw changes the random inputs after it.
    std::mt19937 g(2026);
    struct Input {
        int method;
        std::string data;
        bool cut; // the archive ends inside the member
    };
    std::vector<Input> inputs;
    const std::string text = arctest::Words(7, 300000) + arctest::Runs(8, 100000) +
                             arctest::Noise(9, 20000) + std::string(5000, '\x90');
    // Three values for two methods make inputs 0 to 5, and the pushes below add 6 to 10. The
    // checks at the end rely on these positions through k < 6 and k < 11, so a new valid input
    // means changing those limits too.
    for (size_t clears : {size_t(0), size_t(3000), size_t(40)}) {
        for (int method : {8, 9}) {
            std::string source = method == 8 ? arctest::RleEncode(text) : text;
            std::string data =
                PackLzw(LzwCodes(source, method == 8 ? 12 : 13, clears), method == 8 ? 12 : 13);
            if (method == 8) data.insert(0, 1, char(12));
            inputs.push_back({method, data, false});
        }
    }
    inputs.push_back({2, arctest::Noise(3, 200000), false});
    inputs.push_back({3, arctest::RleEncode(text), false});
    for (int method : {5, 6, 7})
        inputs.push_back(
            {method,
             arctest::CrunchEncode(method == 5 ? text : arctest::RleEncode(text), method == 7),
             false});
    for (int round = 0; round < 400; ++round) {
        // The 400 rounds go through methods 2 to 9 in turn, 50 rounds each.
        const int method = 2 + round % 8;
        const size_t size = g() % 3 == 0 ? 20000 + g() % 100000 : g() % 400;
        std::string data;
        if (method == 4) {
            int nodes = 0;
            data = SqueezeTree(g, round % 3 == 0, nodes);
        }
        // About a quarter of the method 8 members get no width byte, so whatever comes first in
        // the data is read as the width.
        if (method == 8 && g() % 4 != 0) data += char(12);
        if ((method == 8 || method == 9) && g() % 2 == 0) {
            // Codes near the defined ones: code being defined, clears, codes far past the end.
            std::vector<int> codes;
            int nextFree = 257;
            for (size_t k = 0; k < size; ++k) {
                const unsigned roll = g() % 100;
                // Out of 100 draws about 60 are characters, 30 are codes from 257 up to nextFree,
                // 3 are clears and 7 are any 13-bit value. With nextFree at 300 the second group
                // gives 257 to 300, the last being the code about to be defined.
                int c = roll < 60   ? int(g() % 256)
                        : roll < 90 ? 257 + int(g() % unsigned(std::max(1, nextFree - 256)))
                        : roll < 93 ? 256
                                    : int(g() % 8192);
                // Method 8 codes have at most 12 bits. The cut comes before nextFree is updated,
                // so a value it turns into 256 counts as a clear there as well.
                if (method == 8) c &= 4095;
                codes.push_back(c);
                nextFree = c == 256 ? 256 : std::min(nextFree + 1, method == 8 ? 4096 : 8192);
            }
            data += PackLzw(codes, method == 8 ? 12 : 13);
        } else {
            // A quarter of the bytes are repeat markers, and an eighth of the rest are 0 to 3, so
            // escapes and short repeats turn up often. For method 4 these bytes follow the tree
            // and serve as its code bits.
            for (size_t k = 0; k < size; ++k)
                data += char(g() % 4 == 0 ? 0x90 : g() % 8 == 0 ? g() % 4 : g());
        }
        inputs.push_back({method, data, g() % 10 == 0});
    }
    constexpr uint64_t kCap = 1 << 20;
    for (size_t k = 0; k < inputs.size(); ++k) {
        const Input& in = inputs[k];
        arcref::Member m;
        m.data = in.data;
        m.method = in.method;
        m.size = uint32_t(in.data.size());
        m.cap = kCap;
        // The reference decodes the bare data first, since its output supplies the CRC and the
        // length the header is to state.
        const arcref::Decoded whole = arcref::Decode(m);
        uint32_t length = uint32_t(whole.out.size());
        // Of the random inputs, one in five states a byte too many and one in five a byte too few:
        // input 13 the former, input 14 the latter. The test for length 0 keeps the subtraction
        // from wrapping round.
        if (k >= 11 && k % 5 == 3) length += 1;
        if (k >= 11 && k % 5 == 4 && length > 0) length -= 1;
        // A cut archive claims more data than it holds and has no end marker.
        std::string archive = RawMember("M", in.method, in.data, arctest::Crc16(whole.out), length);
        if (in.cut) {
            const uint32_t claimed = uint32_t(in.data.size() + 1 + g() % 1000);
            // Overwrites the size field low byte first with 1 to 1000 bytes more than there are. A
            // claim of 0x1234 is stored as 34 12 00 00.
            for (int b = 0; b < 4; ++b) archive[15 + b] = char(claimed >> (8 * b));
        } else {
            archive += EndMarker();
        }
        const arcref::Verdict v = arcref::CheckArchive(archive, kCap);
        EXPECT_EQ(v.difference, "") << "input " << k;
        // An agreement about nothing would also show no difference, so the archive must have been
        // read as exactly one member.
        EXPECT_EQ(v.members, 1) << "input " << k;
        if (k < 11) {
            EXPECT_EQ(whole.result, arcref::Result::kOk)
                << "valid input " << k << " decodes in full";
        }
        // Only the first six are compared with the text here; input 6, for one, is separate noise
        // and would not match it.
        if (k < 6) {
            EXPECT_TRUE(whole.out == text) << "valid input " << k;
        }
    }
}

// Every input the fuzz targets start from, and every one they found a fault with: the decoders
// read each as the reference decoder does. An extraction seed holds a byte before its archive
// (where it is extracted).
TEST(ArcDecode, FuzzInputsReadAsTheReferenceReads) {
    namespace fs = std::filesystem;
    const fs::path source = std::getenv("QLM_SOURCE_DIR");
    struct Folder {
        const char* path;
        size_t skip;
    };
    const std::vector<Folder> folders = {{"tests/arc/fuzz/seeds", 0},
                                         {"tests/arc/fuzz/findings", 0},
                                         {"tests/fileeditor/arc/fuzz/extract_seeds", 1},
                                         {"tests/qlmtool/fuzz/arc_seeds", 0}};
    int inputs = 0;
    for (const Folder& f : folders) {
        // A folder that does not exist is passed over; the minimum count at the end keeps the test
        // from passing with hardly any inputs read.
        if (!fs::exists(source / f.path)) continue;
        for (const auto& e : fs::directory_iterator(source / f.path)) {
            const std::string bytes = arctest::ReadFile(e.path().string());
            // The view points into bytes, which therefore has to live through the check. Without
            // the min, a file shorter than the skip would make substr throw; with it, the input is
            // just empty.
            const std::string_view input =
                std::string_view(bytes).substr(std::min(f.skip, bytes.size()));
            EXPECT_EQ(arcref::CheckInput(input).difference, "") << e.path();
            ++inputs;
        }
    }
    EXPECT_GE(inputs, 30);
}
