// The reference decoder on its own, against results written out here from the decoding rules
// (its reading of real archives is checked against arc and nomarch in arc_peers_test): the
// CRC, every method on small hand-made data, the stated length and the cap, the header walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/arc/arc_test_encoder.h"
#include "tests/arc/reference_decoder.h"

namespace {

using arcref::End;
using arcref::Result;
using arctest::EndMarker;
using arctest::RawMember;

// Builds the string value by value, so it can hold zero bytes, which would end a string made from
// a plain literal.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

TEST(ReferenceCrc, KnownVectors) {
    // The published check value for CRC-16/ARC.
    EXPECT_EQ(arcref::Crc16("123456789"), 0xBB3D);
    EXPECT_EQ(arcref::Crc16(""), 0);
    // A single byte's CRC is its entry in the table of the polynomial.
    EXPECT_EQ(arcref::Crc16("\x01"), 0xC0C1);
    // Sums of one byte take just eight steps, so a wrong polynomial or bit order shows at once.
    EXPECT_EQ(arcref::Crc16("\x02"), 0xC181);
    EXPECT_EQ(arcref::Crc16("\x03"), 0x0140);
    EXPECT_EQ(arcref::Crc16("\xff"), 0x4040);
    // The CRC of the first piece is the start value for the second, as when the decoder sums its
    // output byte by byte.
    EXPECT_EQ(arcref::Crc16("6789", arcref::Crc16("12345")), 0xBB3D);
}

// One member and what decoding it must give. Here out is what was put before any failure, so a
// failed case can still expect bytes.
struct Case {
    const char* what;
    int method;
    std::string data;
    uint64_t length; // kNoLength: none stated
    Result result;
    std::string out;
};

TEST(ReferenceDecoder, EveryMethodOnHandMadeData) {
    const uint64_t none = arcref::kNoLength;
    // Squeeze trees of one node: child 0 a leaf, child 1 the end (-257, FF FE). 0x04 gives the
    // bits 0, 0, 1: two leaves and the end.
    const std::string leafA = Bytes({1, 0, 0xBE, 0xFF, 0xFF, 0xFE});      // -66: 'A'
    const std::string leafLow = Bytes({1, 0, 0xD4, 0xFE, 0xFF, 0xFE});    // -300: 299 mod 256, '+'
    const std::string leafLowest = Bytes({1, 0, 0x00, 0x80, 0xFF, 0xFE}); // -32768: 0xFF
    // Some results worth tracing: the codes 'A', 'B', 257, 258 define 257 as "AB" and then 258 as
    // "BA", giving "ABABBA". After the clear, 'B' fills entry 256 and 'C' entry 257. In the last
    // case the width byte 0x0c comes first, and the codes 'A', 0x90, 4 then go through the
    // run-length pass: one 'A' and three more. Cases that pass their length expect one byte too
    // many, such as "hell" for a length of 3.
    const std::vector<Case> cases = {
        {"stored", 2, "hello", 5, Result::kOk, "hello"},
        {"stored, no length stated", 2, "hello", none, Result::kOk, "hello"},
        {"stored past its length: stops at the byte that passes", 2, "hello", 3,
         Result::kLengthError, "hell"},
        {"stored short of its length", 2, "hello", 9, Result::kLengthError, "hello"},
        {"stored empty", 2, "", 0, Result::kOk, ""},
        {"packed run", 3, Bytes({0x41, 0x90, 0x05}), 5, Result::kOk, "AAAAA"},
        {"packed marker itself", 3, Bytes({0x41, 0x90, 0x00}), 2, Result::kOk, "A\x90"},
        {"packed marker at the start", 3, Bytes({0x90, 0x00}), 1, Result::kOk, "\x90"},
        {"packed run passing the length", 3, Bytes({0x41, 0x90, 0x05}), 3, Result::kLengthError,
         "AAAA"},
        {"packed run of one", 3, Bytes({0x41, 0x90, 0x01}), 1, Result::kOk, "A"},
        {"squeezed, node count 0", 4, Bytes({0, 0, 0x55}), 0, Result::kOk, ""},
        {"squeezed, node count 300", 4, Bytes({0x2C, 0x01}), none, Result::kBadTree, ""},
        {"squeezed, node count -1", 4, Bytes({0xFF, 0xFF}), none, Result::kBadTree, ""},
        {"squeezed, one node", 4, leafA + Bytes({0x04}), 2, Result::kOk, "AA"},
        {"squeezed, no end code", 4, leafA + Bytes({0x00}), 8, Result::kOk, std::string(8, 'A')},
        {"squeezed, leaf below -257", 4, leafLow + Bytes({0x04}), 2, Result::kOk, "++"},
        {"squeezed, lowest leaf", 4, leafLowest + Bytes({0x04}), 2, Result::kOk, "\xff\xff"},
        {"squeezed, child past the nodes", 4, Bytes({1, 0, 5, 0, 0xFF, 0xFE, 0x00}), none,
         Result::kBadTree, ""},
        {"squashed, one code", 9, arctest::PackLzw({'A'}, 13), 1, Result::kOk, "A"},
        {"squashed, the code being defined", 9, arctest::PackLzw({'A', 257}, 13), 3, Result::kOk,
         "AAA"},
        {"squashed, defined strings", 9, arctest::PackLzw({'A', 'B', 257, 258}, 13), 6, Result::kOk,
         "ABABBA"},
        {"squashed, clear", 9, arctest::PackLzw({'A', 256, 'B', 'C'}, 13), 3, Result::kOk, "ABC"},
        {"squashed, first code no character", 9, arctest::PackLzw({300, 'B'}, 13), none,
         Result::kBadCodes, ""},
        {"squashed, code past the next free one", 9, arctest::PackLzw({'A', 300, 'B'}, 13), none,
         Result::kBadCodes, "A"},
        {"crunched 8, width byte 13", 8, Bytes({13, 0x41, 0}), none, Result::kBadMaxBits, ""},
        {"crunched 8, empty", 8, "", 0, Result::kOk, ""},
        {"crunched 8, run through the marker", 8, "\x0c" + arctest::PackLzw({'A', 0x90, 4}, 12), 4,
         Result::kOk, "AAAA"},
    };
    for (const Case& c : cases) {
        arcref::Member m;
        // A view into the case's own string, which lives as long as the table. The cap keeps its
        // default, far above these outputs, so only the stated length can stop a member.
        m.data = c.data;
        m.method = c.method;
        m.size = uint32_t(c.data.size());
        m.length = c.length;
        const arcref::Decoded d = arcref::Decode(m);
        EXPECT_EQ(d.result, c.result) << c.what << ": " << arcref::ResultName(d.result);
        EXPECT_EQ(d.out, c.out) << c.what;
        // The sum covers the bytes actually put, including the one past the length, so it is
        // checked for failed cases too.
        EXPECT_EQ(d.crc, arcref::Crc16(c.out)) << c.what;
    }
}

// Checks the run-length byte a member takes in and hands on, then a squeeze tree of two nodes.
TEST(ReferenceDecoder, WhatTheRunsAndLeavesLeaveBehind) {
    arcref::Member m;
    m.method = 3;
    // A run with no byte of its own before it: the count of 3 includes the 'Q' the member starts
    // from, so two are put.
    const std::string run = Bytes({0x90, 0x03});
    m.data = run;
    m.size = 2;
    m.rleLast = 'Q';
    arcref::Decoded d = arcref::Decode(m);
    EXPECT_EQ(d.out, "QQ");
    EXPECT_EQ(d.rleLast, 'Q');

    const std::string squeezed = Bytes({1, 0, 0xBE, 0xFF, 0xFF, 0xFE, 0x04});
    // A fresh Member clears the 'Q' set above, so the 'A' found in rleLast can only come from the
    // squeezed data, whose leaves pass through the run-length step.
    m = arcref::Member{};
    m.method = 4;
    m.data = squeezed;
    m.size = uint32_t(squeezed.size());
    d = arcref::Decode(m);
    EXPECT_EQ(d.rleLast, 'A');
    // Node 0: 'A' and node 1; node 1: -300 and the end. The bits 0, 1 0, 1 1 give "A", the
    // leaf below -257, the end.
    const std::string mixed = Bytes({2, 0, 0xBE, 0xFF, 1, 0, 0xD4, 0xFE, 0xFF, 0xFE, 0x1A});
    m.data = mixed;
    m.size = uint32_t(mixed.size());
    // With the length stated, kOk also shows that the end leaf came after exactly two bytes.
    m.length = 2;
    d = arcref::Decode(m);
    EXPECT_EQ(d.result, Result::kOk);
    EXPECT_EQ(d.out, "A+");
}

TEST(ReferenceDecoder, CrunchedRoundTrips) {
    // The string the decoder is just defining (KwKwK) shows in runs of one byte.
    for (const std::string& text : {std::string("ABABABABAB"), std::string(300, 'A'),
                                    std::string("the cat sat on the mat, the cat sat")}) {
        // The three methods take different paths through the same decoder: 5 has no run-length
        // pass, 6 adds it, and 7 adds it with the other hash. Since codes are slot numbers, a
        // mistake in either hash or in the collision search would garble the text.
        for (int method : {5, 6, 7}) {
            const std::string member = arctest::EncodeMember("C", method, text);
            const std::vector<arcref::DecodedMember> d = arcref::DecodeArchive(member);
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0].decoded.result, Result::kOk) << method;
            EXPECT_EQ(d[0].decoded.out, text) << method;
            // Compares the decoder's own sum with the one stored in the header; DecodeArchive does
            // not make this check itself.
            EXPECT_EQ(d[0].decoded.crc, d[0].header.crc) << method;
        }
    }
}

TEST(ReferenceDecoder, TruncatedAndCapped) {
    // The header claims 10 bytes; the archive holds 3.
    std::string a = RawMember("CUT", 2, "abc", 0, 10);
    // The marker, the method and the 13-byte name fill offsets 0 to 14, so this is the low byte of
    // the member's size.
    a[15] = 10;
    std::vector<arcref::DecodedMember> d = arcref::DecodeArchive(a);
    ASSERT_EQ(d.size(), 1u);
    // The output is also short of the stated 10 bytes, but truncation is reported ahead of a
    // length error.
    EXPECT_EQ(d[0].decoded.result, Result::kTruncated);
    EXPECT_EQ(d[0].decoded.out, "abc");

    const std::string big(100, 'x');
    // The cap of 10 is below the stated length of 100, so decoding stops at 11 bytes and the
    // result is the cap, not a length error.
    d = arcref::DecodeArchive(RawMember("BIG", 2, big, 0, 100), 10);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].decoded.result, Result::kCapped);
    EXPECT_EQ(d[0].decoded.out, std::string(11, 'x'));
}

TEST(ReferenceHeaderWalk, MarkersStrayBytesAndEnds) {
    // A header of 29 bytes, marker and method included, followed by 5 bytes of data. The cuts at
    // 28 and 29 bytes in the table rely on that.
    const std::string one = arctest::EncodeMember("A.TXT", 2, "hello");
    const std::string old1 = arctest::EncodeMember("C.TXT", 1, "sea");
    struct Walk {
        const char* what;
        std::string archive;
        std::vector<std::string> names;
        End end;
    };
    // The rows sit on either side of each limit in List. Ten stray bytes pass and the eleventh
    // fails; one stray byte at the very end runs out of archive while still looking for a marker.
    // A marker with nothing after it has no method byte. A header cut at 28 bytes is no member,
    // while a whole one is listed even with no data behind it.
    const std::vector<Walk> walks = {
        {"empty archive", EndMarker(), {}, End::kEnd},
        {"empty file", "", {}, End::kEnd},
        {"no end marker", one, {"A.TXT"}, End::kEnd},
        {"10 stray bytes first", std::string(10, 'x') + one + EndMarker(), {"A.TXT"}, End::kEnd},
        {"11 stray bytes", std::string(11, 'x') + one, {}, End::kNotArchive},
        {"1 stray byte at the end", one + "x", {"A.TXT"}, End::kLengthError},
        {"marker as the last byte", one + "\x1a", {"A.TXT"}, End::kShortHeader},
        {"27-byte header missing a byte", one + one.substr(0, 28), {"A.TXT"}, End::kShortHeader},
        {"whole header, no data", one + one.substr(0, 29), {"A.TXT", "A.TXT"}, End::kEnd},
        {"method 1 and 2", old1 + one + EndMarker(), {"C.TXT", "A.TXT"}, End::kEnd},
    };
    for (const Walk& w : walks) {
        const arcref::Listing l = arcref::List(w.archive);
        std::vector<std::string> names;
        for (const arcref::Header& h : l.members) names.push_back(h.name);
        // Members found before the walk ended must still be listed, whatever the end was.
        EXPECT_EQ(names, w.names) << w.what;
        EXPECT_EQ(l.end, w.end) << w.what << ": " << arcref::EndName(l.end);
    }

    const arcref::Listing old = arcref::List(old1);
    ASSERT_EQ(old.members.size(), 1u);
    // Method 1 is reported as 2, and its length is copied from the size because its header holds
    // none.
    EXPECT_EQ(old.members[0].method, 2);
    EXPECT_EQ(old.members[0].size, 3u);
    EXPECT_EQ(old.members[0].length, 3u);
    // Two bytes of marker and method plus the 23-byte header; the newer methods would give 29.
    EXPECT_EQ(old.members[0].dataAt, 25u);

    // The unknown method ends the walk, and the bytes after it are kept as a name up to the first
    // zero.
    const arcref::Listing odd = arcref::List(one + RawMember("ODD.BIN", 12, "", 0, 0));
    EXPECT_EQ(odd.end, End::kUnknownMethod);
    EXPECT_EQ(odd.unknownName, "ODD.BIN");
    // The count is tested before the next header is read, so the walk stops with the third member
    // still ahead.
    EXPECT_EQ(arcref::List(one + one + one, 2).end, End::kTooMany);
}

// The second member is only a marker and a count, so its output depends on the first member's last
// byte. If the byte were not handed on, it would repeat zero bytes instead of 'Q'.
TEST(ReferenceHeaderWalk, RunLengthByteGoesToTheNextMember) {
    const std::string a = RawMember("ONE", 3, "Q", 0, 1) + RawMember("TWO", 3, "\x90\x03", 0, 2);
    const std::vector<arcref::DecodedMember> d = arcref::DecodeArchive(a);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].decoded.out, "QQ");
    EXPECT_EQ(d[1].decoded.result, Result::kOk);
}

} // namespace
