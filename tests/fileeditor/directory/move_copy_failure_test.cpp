// Moves and copies that fail or are stopped: a full disk when the destination's entry is
// written, and a kill at each step of the transfer, each followed by the next start. A file and
// its entry are never parted, no cut file ever has a final name, and what a kill leaves is
// removed when the area is next opened or reported by qlmtool check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/entry_edit.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/fault_seam.h"
#include "platform/headless.h"
#include "tests/support/full_disk.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// B.ZIP, entry 2 of area 1, spans three copy blocks, so a copy stopped after its first block
// is cut short.
std::string BigB() {
    std::string big;
    for (int i = 0; i < 10000; ++i) big += static_cast<char>('a' + i % 23);
    return big;
}

// Area 1 C:\FILES\ONE with five entries and their files, area 2 C:\FILES\TWO, area 3 D:\THREE;
// an empty user file, so that qlmtool check finds nothing on the host as it is made.
class Transfer : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        FixClock1987();
    }
    void TearDown() override {
        OnTransferStep(nullptr);
        DirFixture::TearDown();
    }
    // The host as it is before each operation; the directories may be mount points already.
    void MakeHost(const std::vector<rec::FileRecord>& destinationEntries = {}) {
        CloseDirectory();
        for (const char* dir : {"c/FILES/ONE", "c/FILES/TWO", "d/THREE"}) {
            fs::create_directories(Native(dir));
            for (const auto& e : fs::directory_iterator(Native(dir)))
                if (e.path().filename() != "FILLER.BIN") fs::remove_all(e.path());
        }
        WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "C:\\FILES\\TWO"}, {"Three", "D:\\THREE"}});
        std::vector<rec::FileRecord> entries;
        for (const char* name : {"A.TXT", "B.ZIP", "C.ARC", "D.DOC", "E.EXE"}) {
            entries.push_back(Entry(name));
            WriteFile(std::string("c/FILES/ONE/") + name,
                      name == std::string("B.ZIP") ? BigB() : std::string("content of ") + name);
        }
        WriteDir("c/FILES/ONE", entries);
        WriteDir("c/FILES/TWO", destinationEntries);
        WriteDir("d/THREE", destinationEntries);
        WriteFile("c/QLM/USERLIST.QLM", "");
        source_ = DirBytes("c/FILES/ONE");
        OpenArea(1);
    }
    std::string Record(int n) const { return source_.substr((n - 1) * 133, 133); }
    // Runs the keys through F2 or F3; the program's end, when it comes, is returned.
    ProgramEnded Run(bool move, const std::string& keys) {
        headless::Keys(keys);
        try {
            move ? MoveEntries() : CopyEntry();
        } catch (const ProgramEnded& end) {
            return end;
        }
        return {0, ""};
    }
    // Every entry of a directory as it is on disk.
    Strings Listing(const std::string& dir) const {
        Strings out;
        for (const auto& e : fs::directory_iterator(Native(dir)))
            out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The findings of qlmtool check on this host, sorted.
    static Strings Check() {
        const char* bin = std::getenv("QLM_BINARY_DIR");
        const std::string cmd = "'" + std::string(bin ? bin : ".") + "/qlmtool/qlmtool' check";
        Strings lines;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return {"popen failed"};
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = pclose(p);
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        // check's exit code says whether it found something.
        if (WEXITSTATUS(status) != (lines.empty() ? 0 : 1)) lines.push_back("exit code wrong");
        return lines;
    }
    std::string source_;
};

// The destination's DIR.QLM cannot grow: on a real full disk (a tmpfs, where the test may mount
// one), the move within drive C: has renamed the file and the one to D: has copied it when the
// append fails. The file is back where it was, the source entry untouched, before the runtime
// error the program always gave.
TEST_F(Transfer, FullDiskAtTheAppendPutsTheFileBack) {
    struct Case {
        const char* what;
        const char* mountAt; // the tmpfs
        int area;
        const char* destination;
        const char* error;
    } cases[] = {
        {"same drive", "c/FILES", 2, "c/FILES/TWO",
         "Runtime error 101 at writing C:\\FILES\\TWO\\DIR.QLM (101, disk full)."},
        {"other drive", "d/THREE", 3, "d/THREE",
         "Runtime error 101 at writing D:\\THREE\\DIR.QLM (101, disk full)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDirectory();
        testsupport::TinyDisk disk;
        if (!disk.Mount(Native(c.mountAt), 256)) GTEST_SKIP() << "no tmpfs here (not root)";
        MakeHost();
        disk.Fill();
        // Room for B.ZIP's three pages, none for the page the empty DIR.QLM needs.
        const fs::path filler = Native(std::string(c.mountAt) + "/FILLER.BIN");
        if (std::string(c.what) == "other drive")
            fs::resize_file(filler, fs::file_size(filler) - 3 * 4096);
        const ProgramEnded end = Run(true, "2\r" + std::to_string(c.area) + "\rY");
        EXPECT_EQ(end.code, 101);
        EXPECT_EQ(end.text, c.error);
        EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), BigB());
        EXPECT_EQ(DirBytes("c/FILES/ONE"), source_);
        EXPECT_EQ(DirBytes(c.destination), "");
        Strings left = Listing(c.destination);
        std::erase(left, "FILLER.BIN");
        EXPECT_EQ(left, (Strings{"DIR.QLM"}));
        CloseDirectory();
        fs::remove(filler);
    }
}

// A write that stops inside the new record (a file-size limit) is cut back, and every kind of
// transfer puts back what it did: the renamed or copied file goes, a file the operator agreed to
// overwrite is there as it was, the source and its entry are untouched.
TEST_F(Transfer, EntryThatCannotBeWrittenLeavesBothAreasAsTheyWere) {
    std::vector<rec::FileRecord> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(Entry("F" + std::to_string(i) + ".TXT"));
    struct Case {
        const char* what;
        bool move;
        int area;
        bool overwrite; // the destination has an older B.ZIP
    } cases[] = {
        {"move within the drive", true, 2, false},
        {"move within the drive, over", true, 2, true},
        {"move to D:", true, 3, false},
        {"move to D:, over", true, 3, true},
        {"copy to D:", false, 3, false},
        {"copy to D:, over", false, 3, true},
        {"copy within the drive, over", false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeHost(hundred);
        const std::string dir = c.area == 2 ? "c/FILES/TWO" : "d/THREE";
        const std::string before = DirBytes(dir);
        if (c.overwrite) WriteFile(dir + "/B.ZIP", "older B");
        ProgramEnded end{};
        {
            testsupport::FileSizeLimit limit(before.size() + 50);
            ASSERT_TRUE(limit.Ok());
            end = Run(c.move, "2\r" + std::to_string(c.area) + "\rY" + (c.overwrite ? "Y" : ""));
        }
        EXPECT_EQ(end.code, 101);
        EXPECT_EQ(end.text, std::string("Runtime error 101 at writing ") +
                                (c.area == 2 ? "C:\\FILES\\TWO" : "D:\\THREE") +
                                "\\DIR.QLM (101, disk full).");
        EXPECT_EQ(DirBytes(dir), before);
        EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), BigB());
        EXPECT_EQ(DirBytes("c/FILES/ONE"), source_);
        if (c.overwrite) {
            EXPECT_EQ(ReadFile(dir + "/B.ZIP"), "older B");
            EXPECT_EQ(Listing(dir), (Strings{"B.ZIP", "DIR.QLM"}));
        } else {
            EXPECT_EQ(Listing(dir), (Strings{"DIR.QLM"}));
        }
    }
}

// When the target's second name cannot be removed either (a move within the drive), the runtime
// error names both steps, and the file keeps both names: the source's with its entry.
TEST_F(Transfer, FileThatCannotGoBackIsNamedInTheError) {
    MakeHost({Entry("F.TXT"), Entry("G.TXT")});
    const std::string listed = DirBytes("c/FILES/TWO");
    ProgramEnded end{};
    {
        testsupport::FileSizeLimit limit(2 * 133 + 10);
        ASSERT_TRUE(limit.Ok());
        dos::seam::Plan plan;
        plan.kinds = 1u << dos::seam::kUnlink;
        plan.at = 1;
        dos::seam::Arm(plan);
        end = Run(true, "2\r2\rY");
        dos::seam::Disarm();
    }
    EXPECT_EQ(end.code, 101);
    EXPECT_EQ(end.text, "Runtime error 101 at writing C:\\FILES\\TWO\\DIR.QLM (101, disk full); "
                        "removing C:\\FILES\\TWO\\B.ZIP (5, access denied).");
    EXPECT_EQ(ReadFile("c/FILES/TWO/B.ZIP"), BigB());
    EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), BigB());
    EXPECT_EQ(DirBytes("c/FILES/ONE"), source_);
    EXPECT_EQ(DirBytes("c/FILES/TWO"), listed);
}

// Killed at each step of a transfer, then started again: the destination's final name holds
// nothing, the file it held, or the whole copy; the source keeps its file and its entry until
// the destination holds both. What else is left is written out per step: the work files
// (reported by check, removed when the area is next opened), a whole copy without its entry
// and, for a move stopped before its copied source went, a source file without its entry (both
// reported by check).
TEST_F(Transfer, KilledAtEachStep) {
    const std::string kWork = ".QLM-ARRIVING.B.ZIP.1", kKept = ".QLM-REPLACED.B.ZIP.1";
    const std::string kCopyUnlisted = "D:\\THREE: file B.ZIP has no entry; C:\\FILES\\ONE\\DIR.QLM "
                                      "entry 2 lists one of its name and size";
    const std::string kSourceUnlisted = "C:\\FILES\\ONE: file B.ZIP has no entry; "
                                        "D:\\THREE\\DIR.QLM entry 1 lists one of its name and size";
    using S = TransferStep;
    // What a kill at each step leaves, for a move or copy to D:. Before the copy has the final
    // name, that name holds what it held (nothing, or the older file the operator agreed to
    // replace); from then on the whole copy. The replaced file stays kept from its step on.
    struct StepCase {
        S step;
        bool landed;         // the destination's B.ZIP is the whole copy
        bool work;           // the work file is left
        bool listed;         // the destination has the entry
        bool marked;         // the source's entry 2 reads MOVED
        std::string finding; // of check, beside the work files, after the next start too
    } steps[] = {
        {S::kCopying, false, true, false, false, ""},
        {S::kCopied, false, true, false, false, ""},
        {S::kReplacedKept, false, true, false, false, ""}, // only over a file
        {S::kLanded, true, false, false, false, kCopyUnlisted},
        {S::kListed, true, false, true, false, ""},
        {S::kMarked, true, false, true, true, kSourceUnlisted}, // only a move
    };
    struct Expected {
        std::string target; // the destination's B.ZIP: "none", "old" or "new"
        Strings left;       // work files in the destination
        bool listed = false;
        bool sourceFile = true; // C:\FILES\ONE\B.ZIP is there, whole
        std::string entry2 = "B.ZIP";
        Strings findings;
    };
    static S killAt;
    OnTransferStep([](S step) {
        if (step == killAt) raise(SIGKILL);
    });
    auto killed = [&](bool move, int area, bool overwrite, S step, const Expected& x) {
        SCOPED_TRACE(std::string(move ? "move" : "copy") + (overwrite ? " over" : "") +
                     " to area " + std::to_string(area) + " killed at step " +
                     std::to_string(int(step)));
        MakeHost();
        const std::string dir = area == 2 ? "c/FILES/TWO" : "d/THREE";
        const std::string drive = area == 2 ? "C:\\FILES\\TWO" : "D:\\THREE";
        if (overwrite) WriteFile(dir + "/B.ZIP", "older B");
        killAt = step;
        const std::string keys = "2\r" + std::to_string(area) + "\rY" + (overwrite ? "Y" : "");
        pid_t pid = fork();
        if (pid == 0) {
            (void)Run(move, keys);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        if (x.target == "none") {
            EXPECT_FALSE(Exists(dir + "/B.ZIP"));
        } else {
            EXPECT_EQ(ReadFile(dir + "/B.ZIP"), x.target == "old" ? "older B" : BigB());
        }
        if (step == S::kCopying) {
            const std::string cut = ReadFile(dir + "/" + kWork);
            EXPECT_TRUE(cut.size() < BigB().size() && BigB().starts_with(cut)) << cut.size();
        }
        Strings listing = x.left;
        listing.push_back("DIR.QLM");
        if (x.target != "none") listing.push_back("B.ZIP");
        std::sort(listing.begin(), listing.end());
        EXPECT_EQ(Listing(dir), listing);
        EXPECT_EQ(DirBytes(dir), x.listed ? Record(2) : "");
        if (x.sourceFile) {
            EXPECT_EQ(ReadFile("c/FILES/ONE/B.ZIP"), BigB());
        } else {
            EXPECT_FALSE(Exists("c/FILES/ONE/B.ZIP"));
        }
        EXPECT_EQ(ReadDir("c/FILES/ONE")[1].FileName, x.entry2);

        // The next start: check reports the work files; opening the area removes them.
        Strings found = x.findings;
        for (const std::string& w : x.left) found.push_back(drive + ": stale work file " + w);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(Check(), found);
        CloseDirectory();
        OpenArea(area);
        std::erase_if(listing, [](const std::string& n) { return n.starts_with(".QLM-"); });
        EXPECT_EQ(Listing(dir), listing);
        EXPECT_EQ(Check(), x.findings);
    };
    for (bool move : {true, false}) {
        for (bool overwrite : {false, true}) {
            for (const StepCase& c : steps) {
                if ((c.step == S::kReplacedKept && !overwrite) || (c.marked && !move)) continue;
                Expected x;
                x.target = c.landed ? "new" : overwrite ? "old" : "none";
                if (c.work) x.left.push_back(kWork);
                if (overwrite && (c.landed || c.step == S::kReplacedKept)) x.left.push_back(kKept);
                x.listed = c.listed;
                if (c.marked) x.entry2 = "MOVED";
                if (!c.finding.empty()) x.findings = {c.finding};
                killed(move, 3, overwrite, c.step, x);
            }
        }
    }
    // Within a drive the file takes its new name beside its own, which goes once the source entry
    // is marked: a copy without its entry, then the source's name without its entry.
    for (const StepCase& c : steps) {
        if (!c.landed) continue;
        Expected x;
        x.target = "new";
        x.listed = c.listed;
        if (c.marked) x.entry2 = "MOVED";
        if (c.step == S::kLanded)
            x.findings = {"C:\\FILES\\TWO: file B.ZIP has no entry; C:\\FILES\\ONE\\DIR.QLM "
                          "entry 2 lists one of its name and size"};
        if (c.step == S::kMarked)
            x.findings = {"C:\\FILES\\ONE: file B.ZIP has no entry; C:\\FILES\\TWO\\DIR.QLM "
                          "entry 1 lists one of its name and size"};
        killed(true, 2, false, c.step, x);
    }
}

// F4 offers the files of the directory without an entry: never a transfer's work file, which the
// directory search does not report.
TEST_F(Transfer, AddNeverOffersAWorkFile) {
    MakeHost();
    OpenArea(3);
    WriteFile("d/THREE/.QLM-ARRIVING.NEW.ZIP.1", "on its way");
    headless::Keys("");
    AddEntry(); // no new files: nothing to pick, no key read
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(DirBytes("d/THREE"), "");
    WriteFile("d/THREE/NEW.ZIP", "arrived");
    headless::Keys("\rnew\rY");
    AddEntry();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(Names(ReadDir("d/THREE")), (Strings{"NEW.ZIP"}));
}

// A move or a copy into an area removes the work files a killed transfer left there first.
TEST_F(Transfer, MoveAndCopyIntoAnAreaRemoveItsLeftWorkFiles) {
    for (bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        MakeHost();
        WriteFile("d/THREE/.QLM-ARRIVING.X.ZIP.1", "cut sho");
        WriteFile("d/THREE/.QLM-REPLACED.Y.ZIP.1", "kept");
        EXPECT_EQ(Run(move, "1\r3\rY").code, 0);
        EXPECT_EQ(Listing("d/THREE"), (Strings{"A.TXT", "DIR.QLM"}));
        EXPECT_EQ(DirBytes("d/THREE"), Record(1));
    }
}

} // namespace
