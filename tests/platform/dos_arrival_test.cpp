// Files arriving in a directory through a work file (dos::Arrival): never seen before they are
// whole, never written through what is there, put back on request, and the work files a killed
// program left told apart from the ones a running program holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/support/full_disk.h"
#include "tests/support/scratch_host.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// Drive C: with the home at its root and one area directory, C:\AREA.
class Arrival : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm_arrival", .homeAtDriveRoot = true}));
        area_ = host_.DriveC() / "AREA";
        fs::create_directories(area_);
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteFile(area_ / name, bytes);
    }
    std::string Get(const std::string& name) const { return testsupport::ReadFile(area_ / name); }
    // Every entry of the area as it is on disk.
    Strings Names() const {
        Strings out;
        for (const auto& e : fs::directory_iterator(area_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // What a DOS directory search reports.
    static Strings Found() {
        Strings out;
        dos::SearchRec rec;
        for (int rc = dos::FindFirst("C:\\AREA\\*.*", dos::kAnyFile, rec); rc == dos::kOk;
             rc = dos::FindNext(rec))
            out.push_back(rec.name);
        return out;
    }
    static void Write(dos::Arrival& a, const std::string& bytes) {
        ASSERT_EQ(dos::WriteWork(a.work, bytes.data(), uint32_t(bytes.size())), dos::kOk);
    }
    testsupport::ScratchHost host_;
    fs::path area_;
};

TEST_F(Arrival, LandsWholeAndIsNeverSeenBefore) {
    Put("OLD.ZIP", "old");
    dos::Arrival a;
    ASSERT_EQ(dos::BeginArrival(a, "c:\\area\\new.zip"), dos::kOk);
    Write(a, "new bytes");
    EXPECT_EQ(Names(), (Strings{".QLM-ARRIVING.NEW.ZIP.1", "OLD.ZIP"}));
    EXPECT_EQ(Found(), (Strings{"OLD.ZIP"}));
    EXPECT_FALSE(dos::Exists("C:\\AREA\\NEW.ZIP"));
    ASSERT_EQ(dos::LandArrival(a, false), dos::kOk);
    dos::EndArrival(a);
    EXPECT_EQ(Get("NEW.ZIP"), "new bytes");
    EXPECT_EQ(Names(), (Strings{"NEW.ZIP", "OLD.ZIP"}));

    // Without replace, a file of the name stays, and the work file goes.
    ASSERT_EQ(dos::BeginArrival(a, "C:\\AREA\\OLD.ZIP"), dos::kOk);
    Write(a, "newer");
    EXPECT_EQ(dos::LandArrival(a, false), dos::kAccessDenied);
    EXPECT_EQ(Get("OLD.ZIP"), "old");
    EXPECT_EQ(Names(), (Strings{"NEW.ZIP", "OLD.ZIP"}));

    // Undone, a new file goes again.
    ASSERT_EQ(dos::BeginArrival(a, "C:\\AREA\\THIRD.TXT"), dos::kOk);
    Write(a, "third");
    ASSERT_EQ(dos::LandArrival(a, false), dos::kOk);
    EXPECT_EQ(Get("THIRD.TXT"), "third");
    EXPECT_EQ(dos::UndoArrival(a), dos::kOk);
    EXPECT_EQ(Names(), (Strings{"NEW.ZIP", "OLD.ZIP"}));
}

// Over an existing file (spelt in lower case on disk), the old one is kept under a second name
// until the end, and an undo puts it back.
TEST_F(Arrival, ReplacesInOneStepKeepingTheOldFileUntilTheEnd) {
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undone" : "ended");
        fs::remove_all(area_);
        fs::create_directories(area_);
        Put("old.zip", "old");
        dos::Arrival a;
        ASSERT_EQ(dos::BeginArrival(a, "C:\\AREA\\OLD.ZIP"), dos::kOk);
        Write(a, "newer");
        ASSERT_EQ(dos::KeepReplaced(a), dos::kOk);
        EXPECT_EQ(Get(".QLM-REPLACED.old.zip.1"), "old");
        EXPECT_EQ(Get("old.zip"), "old");
        ASSERT_EQ(dos::LandArrival(a, true), dos::kOk);
        EXPECT_EQ(Get("old.zip"), "newer");
        EXPECT_EQ(Names(), (Strings{".QLM-REPLACED.old.zip.1", "old.zip"}));
        EXPECT_EQ(Found(), (Strings{"OLD.ZIP"}));
        if (undo) {
            EXPECT_EQ(dos::UndoArrival(a), dos::kOk);
        } else {
            dos::EndArrival(a);
        }
        EXPECT_EQ(Get("old.zip"), undo ? "old" : "newer");
        EXPECT_EQ(Names(), (Strings{"old.zip"}));
    }
}

// The work file is created new: a file or a link already under its name is passed over and
// never written; a final name that is a link, a directory or read-only is refused at once.
TEST_F(Arrival, NeverWritesThroughWhatIsThere) {
    const fs::path precious = host_.DriveC() / "PRECIOUS.DAT";
    testsupport::WriteFile(precious, "precious");
    fs::create_hard_link(precious, area_ / ".QLM-ARRIVING.X.ZIP.1");
    fs::create_symlink(precious, area_ / ".QLM-ARRIVING.X.ZIP.2");
    dos::Arrival a;
    ASSERT_EQ(dos::BeginArrival(a, "C:\\AREA\\X.ZIP"), dos::kOk);
    EXPECT_EQ(a.workName, ".QLM-ARRIVING.X.ZIP.3");
    Write(a, "arrived");
    ASSERT_EQ(dos::LandArrival(a, false), dos::kOk);
    dos::EndArrival(a);
    EXPECT_EQ(Get("X.ZIP"), "arrived");
    EXPECT_EQ(testsupport::ReadFile(precious), "precious");

    fs::create_symlink(precious, area_ / "LINK.ZIP");
    fs::create_directory(area_ / "SUB.ZIP");
    Put("RO.ZIP", "read-only");
    fs::permissions(area_ / "RO.ZIP", fs::perms::owner_read);
    for (const char* target : {"C:\\AREA\\LINK.ZIP", "C:\\AREA\\SUB.ZIP", "C:\\AREA\\RO.ZIP"}) {
        EXPECT_EQ(dos::BeginArrival(a, target), dos::kAccessDenied) << target;
    }
    EXPECT_EQ(dos::BeginArrival(a, "C:\\NOPE\\X.ZIP"), dos::kPathNotFound);
    EXPECT_EQ(testsupport::ReadFile(precious), "precious");
    EXPECT_EQ(Get("RO.ZIP"), "read-only");
}

// A full disk fails the write and the landing; the final name keeps its file, no work file stays.
TEST_F(Arrival, FullDiskLeavesTheOldFile) {
    Put("BIG.ZIP", "the old one");
    dos::Arrival a;
    ASSERT_EQ(dos::BeginArrival(a, "C:\\AREA\\BIG.ZIP"), dos::kOk);
    {
        testsupport::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Ok());
        const std::string big(5000, 'b');
        EXPECT_EQ(dos::WriteWork(a.work, big.data(), uint32_t(big.size())), dos::kWriteFailed);
    }
    EXPECT_EQ(dos::LandArrival(a, true), dos::kWriteFailed);
    EXPECT_EQ(Get("BIG.ZIP"), "the old one");
    EXPECT_EQ(Names(), (Strings{"BIG.ZIP"}));
}

// Work files of a killed program are left ones; those of a running program are not, and
// survive the removal of the left ones, at once or with the names read beside other work.
TEST_F(Arrival, LeftOnesAreThoseNoRunningProgramHolds) {
    Put("K.ZIP", "old K");
    dos::Arrival mine;
    ASSERT_EQ(dos::BeginArrival(mine, "C:\\AREA\\MINE.ZIP"), dos::kOk);
    Write(mine, "mine");
    const struct {
        const char* way;
        void (*remove)(const char* directory);
    } ways[] = {
        {"at once", [](const char* directory) { dos::RemoveLeftArrivals(directory); }},
        {"in two steps",
         [](const char* directory) {
             dos::ArrivalClearing clearing;
             dos::BeginClearingArrivals(clearing, directory);
             dos::FinishClearingArrivals(clearing);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        pid_t pid = fork();
        if (pid == 0) {
            dos::Arrival a;
            if (dos::BeginArrival(a, "C:\\AREA\\K.ZIP") != dos::kOk) _exit(1);
            if (dos::WriteWork(a.work, "cut", 3) != dos::kOk) _exit(1);
            if (dos::KeepReplaced(a) != dos::kOk) _exit(1);
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(Names(), (Strings{".QLM-ARRIVING.K.ZIP.1", ".QLM-ARRIVING.MINE.ZIP.1",
                                    ".QLM-REPLACED.K.ZIP.1", "K.ZIP"}));
        EXPECT_EQ(dos::LeftArrivals("C:\\AREA"),
                  (Strings{".QLM-ARRIVING.K.ZIP.1", ".QLM-REPLACED.K.ZIP.1"}));
        // The same from the names one search read: it shows none of them, and hands them back.
        dos::SearchRec found;
        Strings unseen{"stale"};
        ASSERT_EQ(dos::FindFirst("C:\\AREA\\*.*", dos::kAnyFile, found, unseen), dos::kOk);
        EXPECT_EQ(found.name, "K.ZIP");
        EXPECT_EQ(dos::FindNext(found), dos::kNoMoreFiles);
        std::sort(unseen.begin(), unseen.end());
        EXPECT_EQ(unseen, (Strings{".QLM-ARRIVING.K.ZIP.1", ".QLM-ARRIVING.MINE.ZIP.1",
                                   ".QLM-REPLACED.K.ZIP.1"}));
        EXPECT_EQ(dos::LeftArrivalsAmong("c:\\area", unseen),
                  (Strings{".QLM-ARRIVING.K.ZIP.1", ".QLM-REPLACED.K.ZIP.1"}));
        way.remove("c:\\area");
        EXPECT_EQ(Names(), (Strings{".QLM-ARRIVING.MINE.ZIP.1", "K.ZIP"}));
        EXPECT_EQ(Get("K.ZIP"), "old K");
    }
    ASSERT_EQ(dos::LandArrival(mine, false), dos::kOk);
    dos::EndArrival(mine);
    EXPECT_EQ(Names(), (Strings{"K.ZIP", "MINE.ZIP"}));
    EXPECT_EQ(dos::LeftArrivals("C:\\AREA"), Strings{});
}

// Nothing to clear where the directory is not there, and a clearing never begun or already
// finished does nothing.
TEST_F(Arrival, ClearingAMissingDirectoryOrTwiceDoesNothing) {
    dos::ArrivalClearing clearing;
    dos::FinishClearingArrivals(clearing);
    dos::BeginClearingArrivals(clearing, "C:\\NOWHERE");
    dos::FinishClearingArrivals(clearing);
    Put(".QLM-ARRIVING.X.ZIP.1", "left");
    dos::BeginClearingArrivals(clearing, "C:\\AREA");
    dos::FinishClearingArrivals(clearing);
    EXPECT_EQ(Names(), Strings{});
    Put(".QLM-ARRIVING.X.ZIP.1", "left after");
    dos::FinishClearingArrivals(clearing);
    EXPECT_EQ(Names(), Strings{".QLM-ARRIVING.X.ZIP.1"});
}

} // namespace
