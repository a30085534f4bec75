// Extraction into an area of a real host's layout: what a failing member leaves (a hard link to
// a file elsewhere, an operator's own file of its name), members whose output passes or falls
// short of their stated length, names DOS cannot open, and kills at each step of an extraction.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "arc/arc_io_testing.h"
#include "arc/arc_member.h"
#include "fileeditor/arc/archive.h"
#include "fileeditor/arc/archive_extract.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/arc/arc_test_util.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"

using namespace arctest;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

namespace {

const std::string kArea = "C:\\QLM\\FILES\\GAMES";

class ArchiveExtract : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host.Make({.prefix = "qlm-extract"}));
        testsupport::StartHeadlessSession();
        headless::OnPause([this](unsigned ms) {
            if (ms == 3000) boxes.push_back(BoxText());
        });
        fs::create_directories(Area());
        fs::create_directories(host.Native("C:\\ELSEWHERE"));
        fe::arc::ClearArchiveError();
        fe::arc::SetExtractDirectory(kArea);
    }
    void TearDown() override { arc::OnOutputStep(nullptr); }

    fs::path Area() const { return host.Native(kArea); }
    fs::path Elsewhere(const std::string& name) const {
        return host.Native("C:\\ELSEWHERE") / name;
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteFile(Area() / name, bytes);
    }
    std::string Get(const std::string& name) const { return testsupport::ReadFile(Area() / name); }
    void Archive(const std::string& bytes) const { Put("T.ARC", bytes); }
    void ExtractAll() { fe::arc::ExtractAllFrom(kArea + "\\T.ARC"); }
    Texts AreaFiles() const {
        Texts names;
        for (const auto& e : fs::directory_iterator(Area()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The work files of arrivals in the area (and files an arrival kept, of which there must be
    // none).
    Texts WorkFiles() const {
        Texts names;
        for (const std::string& n : AreaFiles())
            if (n.starts_with(".QLM-")) names.push_back(n);
        return names;
    }
    static ino_t Inode(const fs::path& p) {
        struct stat s;
        return ::stat(p.c_str(), &s) == 0 ? s.st_ino : 0;
    }

    testsupport::ScratchHost host;
    Texts boxes;
};

std::string Zeros(size_t n) { return std::string(n, '\0'); }

} // namespace

// A hard link in the area to a file elsewhere and an operator's own file, each named like a
// member that fails (a bad decode tree, a length error, the archive ending inside it): both stay
// as they were, and nothing of the member is left. A member that lands over a hard link
// replaces the link; the file elsewhere keeps its bytes.
TEST_F(ArchiveExtract, FailingMembersLeaveLinksAndOwnFilesAsTheyWere) {
    testsupport::WriteFile(Elsewhere("PRECIOUS.TXT"), "precious, outside the area");
    testsupport::WriteFile(Elsewhere("OTHER.TXT"), "another file outside");
    testsupport::WriteFile(Elsewhere("CUT.TXT"), "outside, linked as CUT.TXT");
    fs::create_hard_link(Elsewhere("PRECIOUS.TXT"), Area() / "LINKED.TXT");
    fs::create_hard_link(Elsewhere("OTHER.TXT"), Area() / "GOOD.TXT");
    fs::create_hard_link(Elsewhere("CUT.TXT"), Area() / "CUT.TXT");
    Put("OWN.TXT", "the operator's own");
    const std::string cut = EncodeMember("CUT.TXT", 5, Words(3, 6000));
    Archive(RawMember("LINKED.TXT", 4, std::string("\x2c\x01", 2), 0, 1) +
            WithLength(EncodeMember("OWN.TXT", 2, "one byte too short"), 19) +
            EncodeMember("GOOD.TXT", 6, "arrived whole") + cut.substr(0, cut.size() / 2));
    const ino_t linked = Inode(Elsewhere("PRECIOUS.TXT"));

    ExtractAll();
    // GET-ONE of each failing member as well.
    for (const char* name : {"LINKED.TXT", "OWN.TXT", "CUT.TXT"})
        fe::arc::ExtractByNameFrom(kArea + "\\T.ARC", name);

    EXPECT_EQ(testsupport::ReadFile(Elsewhere("PRECIOUS.TXT")), "precious, outside the area");
    EXPECT_EQ(testsupport::ReadFile(Elsewhere("OTHER.TXT")), "another file outside");
    EXPECT_EQ(testsupport::ReadFile(Elsewhere("CUT.TXT")), "outside, linked as CUT.TXT");
    EXPECT_EQ(Inode(Area() / "LINKED.TXT"), linked) << "still the link";
    EXPECT_EQ(Get("LINKED.TXT"), "precious, outside the area");
    EXPECT_EQ(Get("CUT.TXT"), "outside, linked as CUT.TXT");
    EXPECT_EQ(Get("OWN.TXT"), "the operator's own");
    EXPECT_EQ(Get("GOOD.TXT"), "arrived whole");
    EXPECT_NE(Inode(Area() / "GOOD.TXT"), Inode(Elsewhere("OTHER.TXT")));
    EXPECT_EQ(AreaFiles(), (Texts{"CUT.TXT", "GOOD.TXT", "LINKED.TXT", "OWN.TXT", "T.ARC"}));
    const Texts failures = {"ABORTING: File has an invalid decode tree",
                            "ABORTING: File OWN.TXT fails length check", "Archive length error"};
    Texts expected = failures;
    expected.insert(expected.end(), failures.begin(), failures.end());
    EXPECT_EQ(boxes, expected);
}

// 20 MB of zeros in a member of about a kilobyte that states a length of 100: the member fails
// with the length error as soon as its output passes 100 bytes, nothing of it reaches the disk,
// the decoder reads a small part of its data, and the next member is extracted.
TEST_F(ArchiveExtract, BombFailsAtOnceWithTheLengthError) {
    const size_t output = 20 << 20;
    const std::string bomb = ZeroBomb("BOMB.TXT", output, 100);
    ASSERT_LT(bomb.size(), 4096u);
    {
        // The member is a sound method 8 stream of that many zeros.
        Decoded d = DecodeAll(bomb + EndMarker());
        ASSERT_EQ(d.members.size(), 1u);
        EXPECT_EQ(d.members[0].result, 0);
        EXPECT_TRUE(d.members[0].data == Zeros(output));
    }
    Archive(bomb + EncodeMember("NEXT.TXT", 2, "next") + EndMarker());
    Put("BOMB.TXT", "the operator's own BOMB.TXT");
    static int written;
    written = 0;
    arc::OnOutputStep([](arc::OutputStep step) {
        if (step == arc::OutputStep::kWritten) ++written;
    });

    ExtractAll();
    EXPECT_EQ(boxes, Texts{"ABORTING: File BOMB.TXT fails length check"});
    EXPECT_EQ(written, 1) << "NEXT.TXT's one buffer, none of the bomb's";
    EXPECT_EQ(Get("BOMB.TXT"), "the operator's own BOMB.TXT");
    EXPECT_EQ(Get("NEXT.TXT"), "next");
    EXPECT_EQ(AreaFiles(), (Texts{"BOMB.TXT", "NEXT.TXT", "T.ARC"}));

    boxes.clear();
    EXPECT_TRUE(fe::arc::ExtractByNameFrom(kArea + "\\T.ARC", "BOMB.TXT"));
    EXPECT_EQ(boxes, Texts{"ABORTING: File BOMB.TXT fails length check"});
    EXPECT_EQ(AreaFiles(), (Texts{"BOMB.TXT", "NEXT.TXT", "T.ARC"}));

    // The decoder stopped near the start of the member's data.
    arc::ByteReader r;
    ASSERT_EQ(arc::OpenReader(r, kArea + "\\T.ARC"), 0);
    arc::HeaderRead h = arc::ReadHeaderBytes(r);
    ASSERT_EQ(h.result, arc::HeaderResult::kMember);
    arc::ByteWriter w;
    arc::OpenDiscardWriter(w);
    arc::Decoder d;
    d.in = &r;
    d.out = &w;
    EXPECT_EQ(arc::UnpackMember(d, h.header, h.method), arc::UnpackResult::kLengthError);
    EXPECT_GT(d.remaining, ArcSize(h.header) / 2);
    arc::CloseReader(r);
}

// A member whose output ends short of its stated length fails too, whatever its CRC (zeros
// have the CRC 0 at every length, so a cut member of zeros would pass a CRC check), and so does
// one a byte longer than stated.
TEST_F(ArchiveExtract, MembersNotOfTheirStatedLengthFail) {
    struct Case {
        const char* name;
        std::string member;
    };
    const std::vector<Case> cases = {
        {"ZEROS.DAT", RawMember("ZEROS.DAT", 2, Zeros(1000), 0, 5000)},
        {"ZEROS8.DAT", ZeroBomb("ZEROS8.DAT", 70000, 70001)},
        {"TEXT.TXT", WithLength(EncodeMember("TEXT.TXT", 7, Words(4, 3000)), 3001)},
        {"RUNS.TXT", WithLength(EncodeMember("RUNS.TXT", 3, Runs(5, 500)), 501)},
        {"LONGER.TXT", WithLength(EncodeMember("LONGER.TXT", 2, "12345"), 4)},
    };
    std::string archive;
    Texts expected;
    for (const Case& c : cases) {
        archive += c.member;
        expected.push_back("ABORTING: File " + std::string(c.name) + " fails length check");
    }
    // Its right length lands it.
    archive += WithLength(RawMember("ZEROS.OK", 2, Zeros(1000), 0, 5000), 1000);
    Archive(archive + EndMarker());
    ExtractAll();
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(AreaFiles(), (Texts{"T.ARC", "ZEROS.OK"}));
    EXPECT_EQ(Get("ZEROS.OK"), Zeros(1000));
}

// Names no DOS program can open, or that open a device, are refused as unsafe names; the
// members after them are extracted.
TEST_F(ArchiveExtract, NamesDosCannotOpenAreNotExtracted) {
    const Texts names = {"*.TXT",  "Q?.TXT",  "A<B>.TXT", "A|B.TXT", "A\"B.TXT", "   ",
                         "CON",    "con.txt", "PRN",      "AUX.DAT", "NUL",      "COM1",
                         "com9.x", "LPT1",    "LPT9.TXT", "A+B.TXT", "[X].TXT"};
    std::string archive;
    Texts expected;
    for (const std::string& n : names) {
        archive += EncodeMember(n, 2, "member " + n);
        expected.push_back("Member " + n + " not extracted: unsafe name");
    }
    archive += EncodeMember("COM10.TXT", 2, "not a device");
    Archive(archive + EndMarker());
    ExtractAll();
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(AreaFiles(), (Texts{"COM10.TXT", "T.ARC"}));
    boxes.clear();
    fe::arc::ExtractByNameFrom(kArea + "\\T.ARC", "CON");
    EXPECT_EQ(boxes, Texts{"Member CON not extracted: unsafe name"});
}

// Killed at each step of an extraction (the work file made, each buffer written, the member
// written whole and dated, the member in place), the area holds under each member's name its
// old file or the member whole, never a cut file, and a file elsewhere linked into the area is
// never written; what is left is at most the work file of the member being written. The next
// extraction into the area removes that work file and lands every member.
TEST_F(ArchiveExtract, KilledAtEachStepLeavesOldOrWholeFilesAndTheNextRunCleansUp) {
    struct Member {
        std::string name, data, old; // old: the file there before ("" for none)
    };
    const std::vector<Member> members = {
        {"BIG.TXT", Words(1, 300000), "the old BIG.TXT"},
        {"LINKED.TXT", Words(2, 5000), ""}, // a hard link to a file elsewhere
        {"NEW.TXT", Runs(3, 2000), ""},
    };
    Archive(EncodeMember("BIG.TXT", 2, members[0].data) +
            EncodeMember("LINKED.TXT", 8, members[1].data) +
            EncodeMember("NEW.TXT", 3, members[2].data) + EndMarker());
    const std::string outside = "outside, linked into the area";
    auto setUp = [&] {
        for (const Member& m : members) fs::remove(Area() / m.name);
        Put("BIG.TXT", "the old BIG.TXT");
        testsupport::WriteFile(Elsewhere("LINKED.TXT"), outside);
        fs::create_hard_link(Elsewhere("LINKED.TXT"), Area() / "LINKED.TXT");
    };
    // The steps, written out: BIG.TXT goes out in buffers of kBufferBytes.
    using arc::OutputStep;
    std::vector<OutputStep> steps;
    std::vector<size_t> landedAt; // the step at which each member is in place
    for (const Member& m : members) {
        steps.push_back(OutputStep::kCreated);
        const size_t buffers = (m.data.size() + arc::kBufferBytes - 1) / arc::kBufferBytes;
        steps.insert(steps.end(), buffers, OutputStep::kWritten);
        steps.push_back(OutputStep::kWhole);
        steps.push_back(OutputStep::kLanded);
        landedAt.push_back(steps.size());
    }
    static size_t killAt;
    static size_t seen;
    static const std::vector<OutputStep>* wanted;
    wanted = &steps;
    for (killAt = 1; killAt <= steps.size(); ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        setUp();
        pid_t pid = fork();
        if (pid == 0) {
            seen = 0;
            arc::OnOutputStep([](OutputStep step) {
                // A step other than the one written out ends the child in another way.
                if (step != (*wanted)[seen]) _exit(2);
                if (++seen == killAt) raise(SIGKILL);
            });
            ExtractAll();
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended with " << status;
        for (size_t k = 0; k < members.size(); ++k) {
            const Member& m = members[k];
            const bool landed = killAt >= landedAt[k];
            const std::string before = m.name == "LINKED.TXT" ? outside : m.old;
            const fs::path path = Area() / m.name;
            if (landed)
                EXPECT_TRUE(Get(m.name) == m.data) << m.name << " is not whole";
            else if (before.empty())
                EXPECT_FALSE(fs::exists(path)) << m.name;
            else
                EXPECT_EQ(Get(m.name), before) << m.name;
        }
        EXPECT_EQ(testsupport::ReadFile(Elsewhere("LINKED.TXT")), outside);
        const bool workLeft = steps[killAt - 1] != OutputStep::kLanded;
        EXPECT_EQ(WorkFiles().size(), workLeft ? 1u : 0u);
        EXPECT_EQ(dos::LeftArrivals(kArea), WorkFiles()) << "no running program holds it";
        for (const std::string& n : WorkFiles()) {
            EXPECT_TRUE(n.starts_with(".QLM-ARRIVING.")) << n;
            EXPECT_FALSE(dos::IsValid83(n)) << n;
        }

        // The next start: the left work file goes, every member lands.
        ExtractAll();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(WorkFiles(), Texts{});
        for (const Member& m : members) EXPECT_TRUE(Get(m.name) == m.data) << m.name;
        EXPECT_EQ(AreaFiles(), (Texts{"BIG.TXT", "LINKED.TXT", "NEW.TXT", "T.ARC"}));
        EXPECT_EQ(testsupport::ReadFile(Elsewhere("LINKED.TXT")), outside);
    }
}

// GET-ONE and MAKE clear the work files a killed program left as well; one this program
// still holds stays.
TEST_F(ArchiveExtract, LeftWorkFilesGoWithTheNextWriteIntoTheArea) {
    Archive(EncodeMember("ONE.TXT", 2, "one") + EndMarker());
    // A program that ends before its landing, as a kill would.
    auto leaveOne = [](const std::string& target) {
        pid_t pid = fork();
        if (pid == 0) {
            dos::Arrival a;
            if (dos::BeginArrival(a, target) != dos::kOk) _exit(1);
            (void)dos::WriteWork(a.work, "o", 1);
            _exit(0);
        }
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    dos::Arrival held;
    ASSERT_EQ(dos::BeginArrival(held, kArea + "\\HELD.TXT"), dos::kOk);
    const Texts running = WorkFiles();
    ASSERT_EQ(running.size(), 1u);

    ASSERT_TRUE(leaveOne(kArea + "\\ONE.TXT"));
    ASSERT_EQ(WorkFiles().size(), 2u);
    EXPECT_TRUE(fe::arc::ExtractByNameFrom(kArea + "\\T.ARC", "ONE.TXT"));
    EXPECT_EQ(WorkFiles(), running);
    EXPECT_EQ(Get("ONE.TXT"), "one");

    ASSERT_TRUE(leaveOne(kArea + "\\QLM-T.ARC"));
    ASSERT_EQ(WorkFiles().size(), 2u);
    fe::arc::MakeArchiveFrom("QLM-T.ARC", kArea + "\\T.ARC", {1, 0});
    EXPECT_EQ(WorkFiles(), running);
    EXPECT_EQ(boxes, Texts{"Adding File ONE.TXT"});
    dos::EndArrival(held);
    EXPECT_EQ(AreaFiles(), (Texts{"ONE.TXT", "QLM-T.ARC", "T.ARC"}));
}
