// The extraction without a screen: each step answers one member's result, written out here for
// archives made by the test encoder, and the directory holds what each result says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "arc/arc_extract.h"
#include "platform/dos.h"
#include "platform/fault_seam.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/support/full_disk.h"
#include "tests/support/scratch_host.h"

using namespace arctest;
namespace fs = std::filesystem;
using arc::HeaderResult;
using arc::MemberOutcome;
using arc::UnpackResult;

namespace {

const std::string kArea = "C:\\QLM\\AREA";
const std::string kArchive = kArea + "\\T.ARC";
const std::string kOne = "the first member\r\n";
const std::string kTwo = "packed: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";

// One step's answer as the test writes it down.
struct Step {
    HeaderResult read;
    std::string name;
    MemberOutcome outcome;
    UnpackResult unpack;
};

class ArcExtract : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host.Make({.prefix = "qlm-arcextract"}));
        fs::create_directories(host.Native(kArea));
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteFile(host.Native(kArea) / name, bytes);
    }
    int WorkFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(host.Native(kArea)))
            n += e.path().filename().string().starts_with(".QLM-ARRIVING.");
        return n;
    }
    bool There(const std::string& name) const { return fs::exists(host.Native(kArea) / name); }
    std::string Get(const std::string& name) const {
        return testsupport::ReadFile(host.Native(kArea) / name);
    }
    // Every step of an extraction (or a test, with test set) until the archive ends.
    std::vector<Step> Run(const arc::MemberChoice& choice, bool test = false) {
        std::vector<Step> steps;
        EXPECT_EQ(arc::OpenArchiveFile(*a, kArchive), 0);
        for (;;) {
            arc::MemberStep s = test ? arc::TestNext(*a) : arc::ExtractNext(*a, kArea, choice);
            const std::string name =
                s.read.result == HeaderResult::kMember ? rec::ArcName(s.read.header) : "";
            steps.push_back({s.read.result, name, s.write.outcome, s.write.unpack});
            if (s.read.result != HeaderResult::kMember) break;
        }
        arc::CloseArchiveFile(*a);
        return steps;
    }
    testsupport::ScratchHost host;
    std::unique_ptr<arc::Archive> a = std::make_unique<arc::Archive>();
};

void ExpectSteps(const std::vector<Step>& got, const std::vector<Step>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].read, want[i].read) << i;
        EXPECT_EQ(got[i].name, want[i].name) << i;
        if (got[i].read != HeaderResult::kMember) continue;
        EXPECT_EQ(got[i].outcome, want[i].outcome) << got[i].name;
        EXPECT_EQ(got[i].unpack, want[i].unpack) << got[i].name;
    }
}

constexpr HeaderResult kMember = HeaderResult::kMember;
constexpr HeaderResult kEnd = HeaderResult::kEnd;

TEST_F(ArcExtract, EveryMemberLandsWithItsBytes) {
    Put("T.ARC", EncodeMember("ONE.TXT", 2, kOne) + EncodeMember("TWO.TXT", 3, kTwo) + EndMarker());
    Put("TWO.TXT", "the operator's own\r\n");
    ExpectSteps(Run({}), {{kMember, "ONE.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                          {kMember, "TWO.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                          {kEnd, "", {}, {}}});
    EXPECT_EQ(Get("ONE.TXT"), kOne);
    EXPECT_EQ(Get("TWO.TXT"), kTwo);
}

// A name chooses each member of that name and no other; the output name replaces its own.
TEST_F(ArcExtract, TheChoiceOfMembers) {
    Put("T.ARC", EncodeMember("ONE.TXT", 2, kOne) + EncodeMember("TWO.TXT", 3, kTwo) +
                     EncodeMember("ONE.TXT", 3, kTwo) + EndMarker());
    ExpectSteps(Run({.name = "ONE.TXT", .outputName = "COPY.$$$"}),
                {{kMember, "ONE.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                 {kMember, "ONE.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                 {kEnd, "", {}, {}}});
    EXPECT_EQ(Get("COPY.$$$"), kTwo); // the second replaced the first
    EXPECT_FALSE(There("ONE.TXT"));
    EXPECT_FALSE(There("TWO.TXT"));
    ExpectSteps(Run({.name = "NONE.TXT", .outputName = ""}), {{kEnd, "", {}, {}}});
}

// Each kind of result, and the next member extracted after each.
TEST_F(ArcExtract, AResultPerMember) {
    const std::string tree = std::string("\x2c\x01", 2); // 300 nodes: no squeeze tree
    Put("T.ARC", RawMember("BADCRC.TXT", 2, kOne, 0x1234, uint32_t(kOne.size())) +
                     EncodeMember("CON", 2, kOne) +
                     RawMember("SHORT.TXT", 2, kOne, Crc16(kOne), uint32_t(kOne.size() + 5)) +
                     RawMember("TREE.TXT", 4, tree, 0, 10) + EncodeMember("LAST.TXT", 2, kOne) +
                     EndMarker());
    Put("SHORT.TXT", "old\r\n");
    ExpectSteps(Run({}),
                {{kMember, "BADCRC.TXT", MemberOutcome::kCrcMismatch, UnpackResult::kOk},
                 {kMember, "CON", MemberOutcome::kUnsafeName, UnpackResult::kOk},
                 {kMember, "SHORT.TXT", MemberOutcome::kStopped, UnpackResult::kLengthError},
                 {kMember, "TREE.TXT", MemberOutcome::kStopped, UnpackResult::kBadTree},
                 {kMember, "LAST.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                 {kEnd, "", {}, {}}});
    EXPECT_EQ(Get("BADCRC.TXT"), kOne); // a wrong CRC keeps the file
    EXPECT_FALSE(There("CON"));
    EXPECT_EQ(Get("SHORT.TXT"), "old\r\n"); // a stopped member leaves the old file
    EXPECT_FALSE(There("TREE.TXT"));
    EXPECT_EQ(Get("LAST.TXT"), kOne);
    EXPECT_TRUE(dos::LeftArrivals(kArea).empty());
}

// A full disk: the member's write fails with its DOS code, and nothing of it stays.
TEST_F(ArcExtract, AWriteThatFailsLeavesNothing) {
    const std::string big(256 * 1024, 'x');
    Put("T.ARC", EncodeMember("BIG.TXT", 2, big) + EndMarker());
    std::vector<Step> steps;
    {
        testsupport::FileSizeLimit limit(100 * 1024);
        ASSERT_TRUE(limit.Ok());
        steps = Run({});
    }
    ExpectSteps(steps, {{kMember, "BIG.TXT", MemberOutcome::kWriteFailed, UnpackResult::kOk},
                        {kEnd, "", {}, {}}});
    EXPECT_FALSE(There("BIG.TXT"));
    EXPECT_TRUE(dos::LeftArrivals(kArea).empty());
}

TEST_F(ArcExtract, ATestWritesNothing) {
    Put("T.ARC", EncodeMember("ONE.TXT", 2, kOne) +
                     RawMember("BADCRC.TXT", 2, kOne, 0x1234, uint32_t(kOne.size())) +
                     RawMember("TREE.TXT", 4, std::string("\x2c\x01", 2), 0, 10) + EndMarker());
    ExpectSteps(Run({}, true),
                {{kMember, "ONE.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                 {kMember, "BADCRC.TXT", MemberOutcome::kCrcMismatch, UnpackResult::kOk},
                 {kMember, "TREE.TXT", MemberOutcome::kStopped, UnpackResult::kBadTree},
                 {kEnd, "", {}, {}}});
    EXPECT_FALSE(There("ONE.TXT"));
    EXPECT_FALSE(There("BADCRC.TXT"));
}

// A kept copy stays whole under its work name only, and the work a kill left goes first.
TEST_F(ArcExtract, KeptWorkAndLeftWork) {
    Put("T.ARC", EncodeMember("ONE.TXT", 2, kOne) + EndMarker());
    Put(".QLM-ARRIVING.LEFT", "torn");
    ASSERT_EQ(dos::LeftArrivals(kArea).size(), 1u);
    arc::ClearLeftWork(kArea);
    EXPECT_TRUE(dos::LeftArrivals(kArea).empty());
    ExpectSteps(Run({.name = "ONE.TXT", .outputName = "", .keepWork = true}),
                {{kMember, "ONE.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                 {kEnd, "", {}, {}}});
    EXPECT_FALSE(There("ONE.TXT"));
    EXPECT_EQ(WorkFiles(), 1); // held while open, so no left work
    auto r = std::make_unique<arc::ByteReader>();
    ASSERT_EQ(arc::OpenReader(*r, a->writer.arrival), 0);
    std::string read;
    while (!r->atEnd) read += char(arc::GetByte(*r));
    arc::CloseReader(*r);
    dos::EndArrival(a->writer.arrival);
    EXPECT_EQ(read, kOne);
    EXPECT_EQ(WorkFiles(), 0);
}

// A member the decoding worker took for one to decode but that is not extracted (a directory of
// its name, an output that cannot be created) leaves the run-length byte as it was: the next
// member repeats the last byte of the member before it, "\n", not "z".
TEST_F(ArcExtract, AMemberNotExtractedLeavesTheRunLengthByte) {
    const std::string run = RawMember("RUN.TXT", 3, "\x90\x05", Crc16("\n\n\n\n"), 4);
    Put("T.ARC",
        EncodeMember("ONE.TXT", 3, kOne) + EncodeMember("SKIP.TXT", 3, "xyz") + run + EndMarker());
    struct Case {
        const char* name;
        bool directory;  // a directory named SKIP.TXT in the area
        uint64_t create; // the create that fails (0: none)
        MemberOutcome skipped;
    };
    for (const Case& c : {Case{"directory", true, 0, MemberOutcome::kNotPlainFile},
                          Case{"create fails", false, 2, MemberOutcome::kCannotCreate}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(host.Native(kArea) / "SKIP.TXT");
        if (c.directory) fs::create_directory(host.Native(kArea) / "SKIP.TXT");
        a = std::make_unique<arc::Archive>();
        if (c.create) dos::seam::Arm({.kinds = 1u << dos::seam::kCreate, .at = c.create});
        const std::vector<Step> steps = Run({});
        dos::seam::Disarm();
        ExpectSteps(steps, {{kMember, "ONE.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                            {kMember, "SKIP.TXT", c.skipped, UnpackResult::kOk},
                            {kMember, "RUN.TXT", MemberOutcome::kWritten, UnpackResult::kOk},
                            {kEnd, "", {}, {}}});
        EXPECT_EQ(Get("RUN.TXT"), "\n\n\n\n");
        EXPECT_TRUE(dos::LeftArrivals(kArea).empty());
    }
}

// Members larger than the decoded blocks held at once land whole, and closing the archive after
// the first one stops the decoding of the next: it never lands, and no work file stays.
TEST_F(ArcExtract, MembersLargerThanTheBlocksHeld) {
    std::string big(5 << 20, '\0'), second(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 23);
    for (size_t i = 0; i < second.size(); ++i) second[i] = char('0' + i % 7);
    Put("T.ARC", EncodeMember("BIG.DAT", 2, big) + EncodeMember("NEXT.DAT", 2, second) +
                     EncodeMember("LAST.DAT", 2, big) + EndMarker());
    ExpectSteps(Run({}), {{kMember, "BIG.DAT", MemberOutcome::kWritten, UnpackResult::kOk},
                          {kMember, "NEXT.DAT", MemberOutcome::kWritten, UnpackResult::kOk},
                          {kMember, "LAST.DAT", MemberOutcome::kWritten, UnpackResult::kOk},
                          {kEnd, "", {}, {}}});
    EXPECT_TRUE(Get("BIG.DAT") == big);
    EXPECT_TRUE(Get("NEXT.DAT") == second);
    EXPECT_TRUE(Get("LAST.DAT") == big);

    fs::remove(host.Native(kArea) / "NEXT.DAT");
    fs::remove(host.Native(kArea) / "LAST.DAT");
    ASSERT_EQ(arc::OpenArchiveFile(*a, kArchive), 0);
    EXPECT_EQ(arc::ExtractNext(*a, kArea, {}).write.outcome, MemberOutcome::kWritten);
    arc::CloseArchiveFile(*a);
    EXPECT_FALSE(There("NEXT.DAT"));
    EXPECT_FALSE(There("LAST.DAT"));
    EXPECT_TRUE(dos::LeftArrivals(kArea).empty());
}

} // namespace
