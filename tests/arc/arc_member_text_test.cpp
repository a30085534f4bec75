// The start of one member found by name: archives written by arc at run time and by the test
// encoder, damaged ones, and members far larger than what is asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arc/arc_member_text.h"
#include "platform/dos.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/arc/arc_test_util.h"

using namespace arctest;
using arc::MemberTextStatus;
using arc::ReadMemberStart;

namespace {

class MemberText : public ::testing::Test {
protected:
    // Writes the archive as C:\T.ARC of the scratch drive and reads the member's start.
    arc::MemberText Read(const std::string& archive, const char* name, uint64_t limit) {
        WriteFile(s_.Path("T.ARC"), archive);
        return ReadMemberStart("C:\\T.ARC", name, limit);
    }
    Scratch s_;
};

const std::string kDiz = "A tool of the test\r\nsecond line\r\n";

TEST_F(MemberText, EncodedMethodsBehindAnotherMember) {
    for (int method : {1, 2, 3, 5, 6, 7}) {
        std::string archive = EncodeMember("README.TXT", 2, Words(1, 300)) +
                              EncodeMember("FILE_ID.DIZ", method, kDiz) + EndMarker();
        arc::MemberText t = Read(archive, "FILE_ID.DIZ", 4096);
        EXPECT_EQ(t.status, MemberTextStatus::kRead) << "method " << method;
        EXPECT_EQ(t.bytes, kDiz) << "method " << method;
        EXPECT_FALSE(t.cut) << "method " << method;
    }
}

// Squeezed, crunched and squashed members as arc writes them.
TEST_F(MemberText, MembersWrittenByArc) {
    if (!HaveTool("arc")) GTEST_SKIP() << "arc missing";
    struct Case {
        std::string content;
        const char* command;
        int method;
    };
    const std::vector<Case> cases = {
        {Skewed(2, 2000, 16), "a", 4},
        {Words(4, 30000), "a", 8},
        {Words(5, 30000), "aq", 9},
    };
    for (const Case& c : cases) {
        std::remove(s_.Path("T.ARC").c_str());
        WriteFile(s_.Path("README.TXT"), "read me");
        WriteFile(s_.Path("FILE_ID.DIZ"), c.content);
        ASSERT_EQ(RunIn(s_.root, std::string("arc ") + c.command + " T.ARC README.TXT"), 0);
        ASSERT_EQ(RunIn(s_.root, std::string("arc ") + c.command + " T.ARC FILE_ID.DIZ"), 0);
        const std::string archive = ReadFile(s_.Path("T.ARC"));
        const size_t second = archive.find("FILE_ID.DIZ");
        ASSERT_NE(second, std::string::npos);
        EXPECT_EQ(int(uint8_t(archive[second - 1])), c.method) << "arc picked another method";
        arc::MemberText t = ReadMemberStart("C:\\T.ARC", "FILE_ID.DIZ", 1 << 20);
        EXPECT_EQ(t.status, MemberTextStatus::kRead) << c.method;
        EXPECT_TRUE(t.bytes == c.content) << c.method;
        EXPECT_FALSE(t.cut) << c.method;
    }
}

TEST_F(MemberText, NamesCompareWithoutCase) {
    arc::MemberText t =
        Read(EncodeMember("file_id.diz", 2, kDiz) + EndMarker(), "FILE_ID.DIZ", 4096);
    EXPECT_EQ(t.status, MemberTextStatus::kRead);
    EXPECT_EQ(t.bytes, kDiz);
}

TEST_F(MemberText, WhatIsNotThere) {
    struct Case {
        const char* what;
        std::string archive;
        MemberTextStatus status;
    };
    const std::string good = EncodeMember("FILE_ID.DIZ", 2, kDiz);
    const std::vector<Case> cases = {
        {"no such member", EncodeMember("README.TXT", 2, "x") + EndMarker(),
         MemberTextStatus::kNoMember},
        {"empty archive", EndMarker(), MemberTextStatus::kNoMember},
        {"not an archive", std::string(40, 'x'), MemberTextStatus::kDamaged},
        {"wrong CRC", RawMember("FILE_ID.DIZ", 2, kDiz, 0x1234, uint32_t(kDiz.size())),
         MemberTextStatus::kDamaged},
        {"cut inside the member", good.substr(0, good.size() - 5), MemberTextStatus::kDamaged},
        {"method 12 before it", RawMember("X.TXT", 12, "abc", 0, 3) + good,
         MemberTextStatus::kDamaged},
        {"squeeze tree out of range", RawMember("FILE_ID.DIZ", 4, "\x01\x02", 0, 10),
         MemberTextStatus::kDamaged},
        // A megabyte of zeros stating 100 bytes, and members a byte off their stated length.
        {"output past its stated length", ZeroBomb("FILE_ID.DIZ", 1 << 20, 100),
         MemberTextStatus::kDamaged},
        {"a byte longer than stated", WithLength(good, uint32_t(kDiz.size() - 1)),
         MemberTextStatus::kDamaged},
        {"a byte short of its stated length", WithLength(good, uint32_t(kDiz.size() + 1)),
         MemberTextStatus::kDamaged},
        {"zeros short of their stated length",
         RawMember("FILE_ID.DIZ", 2, std::string(100, '\0'), 0, 200), MemberTextStatus::kDamaged},
    };
    for (const Case& c : cases) {
        arc::MemberText t = Read(c.archive, "FILE_ID.DIZ", 4096);
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_TRUE(t.bytes.empty()) << c.what;
    }
    EXPECT_EQ(ReadMemberStart("C:\\NONE.ARC", "FILE_ID.DIZ", 4096).status,
              MemberTextStatus::kUnreadable);
}

// A member of megabytes: the first bytes come back, and decoding stopped near them.
TEST_F(MemberText, HugeMembersStopEarly) {
    if (!HaveTool("arc")) GTEST_SKIP() << "arc missing";
    const std::string text = Words(7, 3 << 20);
    WriteFile(s_.Path("FILE_ID.DIZ"), text);
    for (const char* command : {"a", "aq", "as"}) {
        std::remove(s_.Path("T.ARC").c_str());
        ASSERT_EQ(RunIn(s_.root, std::string("arc ") + command + " T.ARC FILE_ID.DIZ"), 0);
        const std::string archive = ReadFile(s_.Path("T.ARC"));
        const uint64_t packed = archive.size();
        arc::MemberText t = ReadMemberStart("C:\\T.ARC", "FILE_ID.DIZ", 4096);
        EXPECT_EQ(t.status, MemberTextStatus::kRead) << command;
        EXPECT_TRUE(t.bytes == text.substr(0, 4096)) << command;
        EXPECT_TRUE(t.cut) << command;
        // Decoding stops within an output buffer (64 KiB) of the limit: a small start of the data.
        EXPECT_LT(t.consumed * 10, packed)
            << command << ": read " << t.consumed << " of " << packed;
        // Asked for all of it, the same member comes back whole with its CRC checked.
        arc::MemberText whole = ReadMemberStart("C:\\T.ARC", "FILE_ID.DIZ", 4 << 20);
        EXPECT_EQ(whole.status, MemberTextStatus::kRead) << command;
        EXPECT_FALSE(whole.cut) << command;
        EXPECT_TRUE(whole.bytes == text) << command;
    }
}

} // namespace
