// Extraction against the real peers: archives written at run time by arc (methods 2, 3, 4, 8,
// 9) and by the test encoder (1, 5, 6, 7), decoded here and by nomarch and arc; and damaged
// copies of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/arc/arc_test_util.h"
#include "tests/arc/decoder_check.h"
#include "tests/arc/reference_decoder.h"

using namespace arctest;

namespace {

// The file a peer extracted, whatever case it gave the name.
std::string PeerOutput(const std::string& dir, const std::string& name) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size(); ++i) same &= std::toupper(n[i]) == std::toupper(name[i]);
        if (same) return ReadFile(e.path().string());
    }
    return "<not extracted>";
}

std::string PeerExtract(const Scratch& s, const std::string& tool, const std::string& archive,
                        const std::string& name) {
    std::string dir = s.Path(tool + "-out");
    std::filesystem::remove_all(dir);
    MakeDirs(dir);
    std::string cmd = tool == "arc" ? "arc xo ../" + archive : "nomarch ../" + archive;
    RunIn(dir, cmd);
    return PeerOutput(dir, name);
}

struct PeerCase {
    const char* what;
    std::string content;
    const char* command; // arc's command letters
    int method;          // the method arc must have picked
};

std::string Mixed(size_t size) {
    std::string s;
    for (uint32_t k = 0; s.size() < size; ++k)
        s += k % 3 == 2 ? Noise(k, 20000) : k % 3 == 1 ? Runs(k, 15000) : Words(k, 40000);
    s.resize(size);
    return s;
}

// The reference decoder's reading of an archive a peer wrote: each member whole, its CRC good,
// its bytes those the peer packed.
void ExpectReferenceReads(const std::string& archive, const std::vector<std::string>& contents,
                          const std::string& what) {
    const std::vector<arcref::DecodedMember> members = arcref::DecodeArchive(archive, 1 << 22);
    ASSERT_EQ(members.size(), contents.size()) << what;
    for (size_t i = 0; i < members.size(); ++i) {
        const arcref::Decoded& d = members[i].decoded;
        EXPECT_EQ(d.result, arcref::Result::kOk) << what << " member " << i;
        EXPECT_EQ(d.crc, members[i].header.crc) << what << " member " << i;
        EXPECT_TRUE(d.out == contents[i]) << what << " member " << i;
    }
}

class ArcPeers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("arc") || !HaveTool("nomarch")) GTEST_SKIP() << "arc or nomarch missing";
    }
};

} // namespace

TEST_F(ArcPeers, MembersWrittenByArc) {
    const std::vector<PeerCase> cases = {
        {"stored noise", Noise(1, 3000), "a", 2},
        {"stored tiny", "hello", "a", 2},
        {"empty", "", "a", 2},
        {"packed runs", "ab" + std::string(200, 'c') + "de", "a", 3},
        {"squeezed skewed", Skewed(2, 2000, 16), "a", 4},
        {"squeezed small alphabet", Skewed(3, 2900, 5), "a", 4},
        {"crunched text", Words(4, 30000), "a", 8},
        {"crunched marker runs", "x" + std::string(200, '\x90') + "y", "a", 8},
        {"crunched mixed", Mixed(300000), "a", 8},
        {"squashed text", Words(5, 30000), "aq", 9},
        {"squashed mixed", Mixed(300000), "aq", 9},
    };
    for (const PeerCase& c : cases) {
        Scratch s;
        WriteFile(s.Path("DATA.BIN"), c.content);
        ASSERT_EQ(RunIn(s.root, std::string("arc ") + c.command + " T.ARC DATA.BIN"), 0) << c.what;
        std::string archive = ReadFile(s.Path("T.ARC"));
        ASSERT_GT(archive.size(), 2u) << c.what;
        EXPECT_EQ(int(uint8_t(archive[1])), c.method) << c.what << ": arc picked another method";
        Decoded d = DecodeAll(archive);
        ASSERT_EQ(d.members.size(), 1u) << c.what;
        EXPECT_EQ(d.members[0].result, 0) << c.what;
        EXPECT_TRUE(d.members[0].crcOk) << c.what;
        EXPECT_TRUE(d.members[0].data == c.content) << c.what;
        EXPECT_TRUE(PeerExtract(s, "nomarch", "T.ARC", "DATA.BIN") == c.content) << c.what;
        ExpectReferenceReads(archive, {c.content}, c.what);
        // arc's own reading of a squeezed member can lose its last byte (its CRC check then
        // fails); it counts where it passes its own test.
        if (RunIn(s.root, "arc t T.ARC") == 0) {
            EXPECT_TRUE(PeerExtract(s, "arc", "T.ARC", "DATA.BIN") == c.content) << c.what;
        }
    }
}

TEST_F(ArcPeers, ManyMembersInOneArchive) {
    Scratch s;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.TXT", Words(10, 5000)},      {"B.BIN", Noise(11, 2000)},
        {"C.SQZ", Skewed(12, 2000, 12)}, {"D.RUN", "q" + std::string(100, 'r')},
        {"E.TXT", Words(13, 100)},       {"F.NUL", ""}};
    std::string names;
    for (auto& [name, data] : files) {
        WriteFile(s.Path(name), data);
        names += " " + name;
    }
    ASSERT_EQ(RunIn(s.root, "arc a M.ARC" + names), 0);
    const std::string archive = ReadFile(s.Path("M.ARC"));
    Decoded d = DecodeAll(archive);
    ASSERT_EQ(d.members.size(), files.size());
    for (const Extracted& m : d.members) {
        bool matched = false;
        for (auto& [name, data] : files) matched |= name == m.name && data == m.data && m.crcOk;
        EXPECT_TRUE(matched) << m.name;
    }
    const std::vector<arcref::DecodedMember> members = arcref::DecodeArchive(archive);
    ASSERT_EQ(members.size(), files.size());
    for (const arcref::DecodedMember& m : members) {
        bool matched = false;
        for (auto& [name, data] : files)
            matched |= name == m.header.name && data == m.decoded.out &&
                       m.decoded.result == arcref::Result::kOk && m.decoded.crc == m.header.crc;
        EXPECT_TRUE(matched) << "reference: " << m.header.name;
    }
}

// Methods arc cannot write: the test encoder's archives count where a peer agrees (nomarch for
// 1, 5 and 6; it has no method 7, which arc reads).
TEST_F(ArcPeers, MembersWrittenByTheTestEncoder) {
    const std::vector<std::string> contents = {Words(20, 25000),       Noise(21, 5000),
                                               Runs(22, 8000),         "z",
                                               std::string(5000, 'A'), Mixed(120000)};
    for (int method : {1, 5, 6, 7}) {
        for (size_t k = 0; k < contents.size(); ++k) {
            Scratch s;
            const std::string& c = contents[k];
            std::string archive = EncodeMember("DATA.BIN", method, c) + EndMarker();
            WriteFile(s.Path("T.ARC"), archive);
            Decoded d = DecodeAll(archive);
            ASSERT_EQ(d.members.size(), 1u);
            EXPECT_TRUE(d.members[0].data == c) << "method " << method << " content " << k;
            EXPECT_TRUE(d.members[0].crcOk);
            ExpectReferenceReads(archive, {c}, "method " + std::to_string(method));
            const char* peer = method == 7 ? "arc" : "nomarch";
            EXPECT_TRUE(PeerExtract(s, peer, "T.ARC", "DATA.BIN") == c)
                << peer << " disagrees on method " << method << " content " << k;
        }
    }
}

// A squeeze tree whose leaves lie below -257 stands for the bytes -(child + 1) modulo 256:
// nomarch decodes such a member so, with a good CRC, and so does the decoder.
TEST_F(ArcPeers, SqueezeLeavesBelowMinus257) {
    // Node 0: bit 0 to node 1, bit 1 the end. Node 1: bit 0 the leaf -322 (321 is 'A' + 256),
    // bit 1 the leaf -579 (578 is 'B' + 512). "ABBA" and the end are the bits 00 01 01 00 1.
    const std::string tree("\x02\x00"
                           "\x01\x00\xff\xfe"
                           "\xbe\xfe\xbd\xfd",
                           10);
    const std::string member = RawMember("LEAF.TXT", 4, tree + "\x28\x01", Crc16("ABBA"), 4);
    Scratch s;
    WriteFile(s.Path("T.ARC"), member + EndMarker());
    Decoded d = DecodeAll(member + EndMarker());
    ASSERT_EQ(d.members.size(), 1u);
    EXPECT_EQ(d.members[0].result, 0);
    EXPECT_EQ(d.members[0].data, "ABBA");
    EXPECT_TRUE(d.members[0].crcOk);
    EXPECT_EQ(RunIn(s.root, "nomarch -t T.ARC"), 0);
    EXPECT_EQ(PeerExtract(s, "nomarch", "T.ARC", "LEAF.TXT"), "ABBA");
    if (RunIn(s.root, "arc t T.ARC") == 0) {
        EXPECT_EQ(PeerExtract(s, "arc", "T.ARC", "LEAF.TXT"), "ABBA");
    }
}

// arc calls an archive whose file ends inside a member header broken; so does the reader, and
// it makes no member of what is there.
TEST_F(ArcPeers, HeaderCutShortIsBrokenForArcToo) {
    Scratch s;
    WriteFile(s.Path("A.TXT"), Words(30, 700));
    WriteFile(s.Path("B.TXT"), Words(31, 900));
    ASSERT_EQ(RunIn(s.root, "arc a T.ARC A.TXT B.TXT"), 0);
    const std::string whole = ReadFile(s.Path("T.ARC"));
    ASSERT_GT(whole.size(), 29u);
    const size_t second = 29 + (uint8_t(whole[15]) | uint8_t(whole[16]) << 8 |
                                uint8_t(whole[17]) << 16 | uint32_t(uint8_t(whole[18])) << 24);
    ASSERT_EQ(whole[second], '\x1a');
    for (size_t keep : {size_t(1), size_t(2), size_t(9), size_t(28)}) {
        std::string cut = whole.substr(0, second + keep);
        WriteFile(s.Path("CUT.ARC"), cut);
        EXPECT_NE(RunIn(s.root, "arc t CUT.ARC"), 0) << keep;
        Decoded d = DecodeAll(cut);
        ASSERT_EQ(d.members.size(), 1u) << keep;
        EXPECT_EQ(d.members[0].name, "A.TXT");
        EXPECT_EQ(d.end, int(arc::HeaderResult::kShortHeader)) << keep;
    }
}

// Differential: random, run-heavy, skewed and text inputs packed by arc with every method it
// writes come back as the same bytes; the same archives damaged at random give one of the
// named results for every member and the walk (the sanitizer build sees any fault), and the
// decoders read them as the reference decoder does.
TEST_F(ArcPeers, DifferentialAgainstArcAndDamagedStreams) {
    using arc::HeaderResult;
    using arc::UnpackResult;
    std::mt19937 g(14);
    std::set<int> methods;
    int damaged = 0;
    for (int i = 0; i < 48; ++i) {
        const uint32_t seed = g();
        const size_t size = i % 8 == 7 ? g() % 8 : 200 + g() % 9000;
        std::string content;
        switch (i % 6) {
        case 0:
            content = Noise(seed, size);
            break;
        case 1:
            content = Runs(seed, size);
            break;
        case 2: // long runs of few bytes, the marker among them
            for (std::mt19937 r(seed); content.size() < size;)
                content.append(1 + r() % 2000, "\x90\x00\x41\xff"[r() % 4]);
            content.resize(size);
            break;
        case 3:
            content = Skewed(seed, std::min<size_t>(size, 2500), 3 + int(seed % 14));
            break;
        default:
            content = Words(seed, size);
            break;
        }
        Scratch s;
        WriteFile(s.Path("DATA.BIN"), content);
        const char* command = i % 2 ? "arc aq T.ARC DATA.BIN" : "arc a T.ARC DATA.BIN";
        ASSERT_EQ(RunIn(s.root, command), 0) << i;
        const std::string archive = ReadFile(s.Path("T.ARC"));
        ASSERT_GT(archive.size(), 2u);
        methods.insert(uint8_t(archive[1]));
        Decoded d = DecodeAll(archive);
        ASSERT_EQ(d.members.size(), 1u) << i;
        EXPECT_EQ(d.members[0].result, int(UnpackResult::kOk)) << i;
        EXPECT_TRUE(d.members[0].crcOk) << i;
        EXPECT_TRUE(d.members[0].data == content) << i << ", method " << int(archive[1]);
        ExpectReferenceReads(archive, {content}, "input " + std::to_string(i));

        for (int k = 0; k < 30; ++k, ++damaged) {
            std::string bad = archive;
            switch (k % 3) {
            case 0: // bytes changed in the header or the data
                for (int n = 1 + int(g() % 4); n > 0; --n)
                    bad[2 + g() % (bad.size() - 2)] ^= char(1 + g() % 255);
                break;
            case 1: // cut anywhere
                bad.resize(g() % bad.size());
                break;
            default: // a run of garbage in the data
                for (size_t at = 29 + g() % std::max<size_t>(1, bad.size() - 29), n = g() % 64;
                     n > 0 && at < bad.size(); --n, ++at)
                    bad[at] = char(g());
                break;
            }
            Decoded dd = DecodeAll(bad);
            for (const Extracted& m : dd.members)
                EXPECT_TRUE(m.result >= int(UnpackResult::kOk) &&
                            m.result <= int(UnpackResult::kBadMethod))
                    << m.result;
            EXPECT_TRUE(dd.end >= int(HeaderResult::kMember) &&
                        dd.end <= int(HeaderResult::kShortHeader))
                << dd.end;
            EXPECT_EQ(arcref::CheckArchive(bad).difference, "") << i << " damaged " << k;
        }
    }
    EXPECT_EQ(methods, (std::set<int>{2, 3, 4, 8, 9}));
    EXPECT_EQ(damaged, 48 * 30);
}
