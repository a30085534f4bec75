// The host appends to an area's DIR.QLM while the editor runs. These tests put a real second
// process on the file (tools/holdlock, tools/dir_appender), fill the disk, and stop the program
// at each step of a rebuild, then read the files as the host would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/directory_file_testing.h"
#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/sort_keys.h"
#include "fileeditor/directory/entry_edit.h"
#include "fileeditor/directory/file_list_screen.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/headless.h"
#include "screen/field_editor.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"
#include "tests/support/host_builder.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using datafiles::OnRebuildStep;
using datafiles::RebuildStep;
using testsupport::HeldLock;
using testsupport::LockKind;
using Strings = std::vector<std::string>;

std::string Ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

constexpr LockKind kKinds[] = {LockKind::kPrograms, LockKind::kFlock, LockKind::kPosix};

// Area 1 C:\FILES\ONE with a few entries (one marked), area 2 C:\FILES\TWO empty.
class DirectorySharing : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "C:\\FILES\\TWO"}});
        WriteDir("c/FILES/ONE", {Entry("ZED.TXT"), Entry("DELETED"), Entry("ABC.TXT")});
        WriteFile("c/FILES/ONE/DIR.BAK", "the backup before");
        for (const char* name : {"ZED.TXT", "ABC.TXT", "NEW.TXT"})
            WriteFile(std::string("c/FILES/ONE/") + name, name);
        before_ = DirBytes("c/FILES/ONE");
        OpenArea(1);
        // Every pause of a wait is noted: the longest, and the virtual time they add up to.
        headless::OnPause([this](unsigned ms) {
            longestPause_ = std::max(longestPause_, ms);
            if (releaseAt_ && headless::PausedMillis() >= releaseAt_) {
                host_.Release();
                releaseAt_ = 0;
            }
        });
    }
    void TearDown() override {
        headless::OnPause(nullptr);
        host_.Release();
        OnRebuildStep(nullptr);
        DirFixture::TearDown();
    }
    std::string DirQlm() const { return Native("c/FILES/ONE/DIR.QLM").string(); }
    // The directory files as the host finds them.
    void ExpectUnchanged() {
        EXPECT_EQ(DirBytes("c/FILES/ONE"), before_);
        EXPECT_EQ(ReadFile("c/FILES/ONE/DIR.BAK"), "the backup before");
        EXPECT_FALSE(Exists("c/FILES/ONE/DIR.TMP"));
    }

    HeldLock host_;
    uint64_t releaseAt_ = 0; // the host lets go once this much virtual time has passed
    unsigned longestPause_ = 0;
    std::string before_;
};

struct Operation {
    const char* name;
    bool (*run)();
};
const Operation kOperations[] = {
    {"compaction", [] { return CompactDirectory("C:\\FILES\\ONE"); }},
    {"sort", [] { return SortDirectory("C:\\FILES\\ONE"); }},
    {"append", [] { return AppendEntry(Entry("NEW.TXT")); }},
    {"append to another area's", [] { return AppendEntryTo("C:\\FILES\\ONE", Entry("NEW.TXT")); }},
};

// Held for good: each operation waits the 20 seconds of a user-file save, pausing briefly
// between tries, then gives up with nothing changed.
TEST_F(DirectorySharing, HeldForTheWholeWaitChangesNothing) {
    for (LockKind kind : kKinds) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(op.name) + " against a " + testsupport::KindName(kind) +
                         " lock");
            ASSERT_TRUE(host_.Start(DirQlm(), kind));
            const uint64_t start = headless::PausedMillis();
            longestPause_ = 0;
            EXPECT_FALSE(op.run());
            EXPECT_GE(headless::PausedMillis() - start, 19000u); // real time counts too
            EXPECT_LT(headless::PausedMillis() - start, 21000u);
            EXPECT_GT(longestPause_, 0u);
            EXPECT_LE(longestPause_, 50u);
            host_.Release();
            ExpectUnchanged();
            EXPECT_TRUE(DirectoryOpen());
            EXPECT_EQ(EntryCount(), 3);
        }
    }
}

// The host lets go after 5 seconds: the operation goes through then.
TEST_F(DirectorySharing, LetGoDuringTheWaitTheOperationGoesThrough) {
    for (LockKind kind : kKinds) {
        SCOPED_TRACE(testsupport::KindName(kind));
        CloseDirectory();
        WriteDir("c/FILES/ONE", {Entry("ZED.TXT"), Entry("DELETED"), Entry("ABC.TXT")});
        OpenArea(1);
        ASSERT_TRUE(host_.Start(DirQlm(), kind));
        const uint64_t start = headless::PausedMillis();
        releaseAt_ = start + 5000;
        ASSERT_TRUE(CompactDirectory("C:\\FILES\\ONE"));
        EXPECT_GE(headless::PausedMillis() - start, 5000u);
        EXPECT_LT(headless::PausedMillis() - start, 6000u);
        EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"ZED.TXT", "ABC.TXT"}));
        EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.BAK"), before_);
    }
}

// Another program rebuilds the destination's DIR.QLM while a move or copy waits for its lock:
// the entry goes into the new DIR.QLM, not into the old file the rebuild kept as its backup.
TEST_F(DirectorySharing, AppendAfterAnotherRebuildGoesIntoTheNewFile) {
    const std::string two = Native("c/FILES/TWO/DIR.QLM").string();
    WriteDir("c/FILES/TWO", {Entry("OLD.TXT")});
    ASSERT_TRUE(host_.Start(two));
    bool rebuilt = false;
    headless::OnPause([&](unsigned) {
        if (rebuilt || headless::PausedMillis() < 1000) return;
        // The other program's rebuild: the old file becomes DIR.BAK, a new one takes its name.
        const std::string rebuild =
            testsupport::DirectoryBytes({Entry("OLD.TXT"), Entry("REBUILT.TXT")});
        std::filesystem::create_hard_link(two, Native("c/FILES/TWO/DIR.BAK"));
        WriteFile("c/FILES/TWO/DIR.TMP", rebuild);
        std::filesystem::rename(Native("c/FILES/TWO/DIR.TMP"), two);
        host_.Release();
        rebuilt = true;
    });
    ASSERT_TRUE(AppendEntryTo("C:\\FILES\\TWO", Entry("MOVED.TXT")));
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(Names(ReadDir("c/FILES/TWO")), (Strings{"OLD.TXT", "REBUILT.TXT", "MOVED.TXT"}));
    EXPECT_EQ(Names(ReadDir("c/FILES/TWO", "DIR.BAK")), (Strings{"OLD.TXT"}));
}

// F10 while the host holds DIR.QLM: a box says so, the list is left, the marks stay for the
// next time. F7 leaves the directory unsorted.
TEST_F(DirectorySharing, FileListSaysSoAndKeepsTheMarks) {
    std::vector<std::string> boxes;
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000) boxes.push_back(scr::TrimBlanks(headless::RowText(16, 5, 70)));
    });
    ASSERT_TRUE(host_.Start(DirQlm(), LockKind::kFlock));
    headless::Keys(Ext(headless::kF7) + Ext(headless::kF5) + "3\rYN" + Ext(headless::kF10));
    FileListScreen();
    EXPECT_EQ(boxes, (Strings{"DIR.QLM is in use by another program: not sorted",
                              "DIR.QLM is in use by another program: not compacted"}));
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"ZED.TXT", "DELETED", "DELETED"}));
    EXPECT_EQ(ReadFile("c/FILES/ONE/DIR.BAK"), "the backup before");
    EXPECT_FALSE(Exists("c/FILES/ONE/DIR.TMP"));
    EXPECT_TRUE(Exists("c/FILES/ONE/ABC.TXT")); // deleted from the list only

    // Once the host lets go, the next visit that changes something compacts what is marked.
    host_.Release();
    headless::Keys(Ext(headless::kF6) + "1\r" + Ext(headless::kF10) + Ext(headless::kF10));
    FileListScreen();
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"ZED.TXT"}));
}

// F4, F2 and F3 into a held DIR.QLM: nothing is added, no file is moved or copied.
TEST_F(DirectorySharing, AddMoveAndCopyIntoAHeldDirectoryDoNothing) {
    std::vector<std::string> said;
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000) said.push_back(scr::TrimBlanks(headless::RowText(16, 5, 70)));
        if (ms == 2000) said.push_back(scr::TrimBlanks(headless::RowText(5, 5, 72)));
    });
    ASSERT_TRUE(host_.Start(DirQlm(), LockKind::kPosix));
    headless::Keys("\rA new file\rY");
    AddEntry();
    ExpectUnchanged();
    EXPECT_FALSE(DirectoryChanged());
    host_.Release();

    const std::string two = Native("c/FILES/TWO/DIR.QLM").string();
    ASSERT_TRUE(host_.Start(two, LockKind::kFlock));
    headless::Keys("1\r2\rY");
    MoveEntries();
    headless::Keys("3\r2\rY\r");
    CopyEntry();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    host_.Release();
    EXPECT_EQ(DirBytes("c/FILES/TWO"), "");
    EXPECT_TRUE(Exists("c/FILES/ONE/ZED.TXT"));
    EXPECT_FALSE(Exists("c/FILES/TWO/ZED.TXT"));
    EXPECT_FALSE(Exists("c/FILES/TWO/ABC.TXT"));
    ExpectUnchanged();
    EXPECT_EQ(said, (Strings{"DIR.QLM is in use by another program: nothing added",
                             "Destination DIR.QLM is in use: ZED.TXT not moved.",
                             "Destination DIR.QLM is in use: ABC.TXT not copied."}));
}

// A host that appends without taking any lock, between the rebuild's reading and its rename:
// the records it added go into the new directory, after the rebuilt ones.
TEST_F(DirectorySharing, AppendsOfAHostThatTakesNoLockAreCarriedOver) {
    static std::string* file;
    std::string path = DirQlm();
    file = &path;
    OnRebuildStep([](RebuildStep step) {
        if (step != RebuildStep::kWritten) return;
        std::ofstream host(*file, std::ios::binary | std::ios::app);
        const std::string added = testsupport::DirectoryBytes({Entry("UP1.ZIP"), Entry("UP2.ZIP")});
        host.write(added.data(), std::streamsize(added.size()));
    });
    ASSERT_TRUE(CompactDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"ZED.TXT", "ABC.TXT", "UP1.ZIP", "UP2.ZIP"}));
    ASSERT_TRUE(SortDirectory("C:\\FILES\\ONE"));
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")),
              (Strings{"ABC.TXT", "UP1.ZIP", "UP2.ZIP", "ZED.TXT", "UP1.ZIP", "UP2.ZIP"}));
    EXPECT_EQ(EntryCount(), 6);
}

// Stopped dead at each step of a rebuild, the host finds a whole directory as DIR.QLM: the old
// one until the new one has taken its place in one step.
TEST_F(DirectorySharing, KilledAtEachStepLeavesAWholeDirectory) {
    const std::string compacted =
        DirBytes("c/FILES/ONE").substr(0, 133) + DirBytes("c/FILES/ONE").substr(266, 133);
    struct Case {
        RebuildStep step;
        bool replaced;
        const char* backup; // "old" or the earlier backup
        bool workFileLeft;
    } cases[] = {{RebuildStep::kWritten, false, "before", true},
                 {RebuildStep::kBackupKept, false, "old", true},
                 {RebuildStep::kReplaced, true, "old", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        CloseDirectory();
        // Fresh files: after a backup DIR.QLM and DIR.BAK may be one file under two names.
        for (const char* name : {"DIR.QLM", "DIR.BAK", "DIR.TMP"})
            std::filesystem::remove(Native(std::string("c/FILES/ONE/") + name));
        WriteDir("c/FILES/ONE", {Entry("ZED.TXT"), Entry("DELETED"), Entry("ABC.TXT")});
        WriteFile("c/FILES/ONE/DIR.BAK", "the backup before");
        OpenArea(1);
        static RebuildStep killAt;
        killAt = c.step;
        OnRebuildStep([](RebuildStep step) {
            if (step == killAt) raise(SIGKILL);
        });
        pid_t pid = fork();
        if (pid == 0) {
            (void)CompactDirectory("C:\\FILES\\ONE");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(DirBytes("c/FILES/ONE"), c.replaced ? compacted : before_);
        EXPECT_EQ(ReadFile("c/FILES/ONE/DIR.BAK"),
                  std::string(c.backup) == "old" ? before_ : "the backup before");
        EXPECT_EQ(Exists("c/FILES/ONE/DIR.TMP"), c.workFileLeft);
        if (c.workFileLeft) {
            EXPECT_EQ(DirBytes("c/FILES/ONE", "DIR.TMP"), compacted);
        }
    }
}

// A rebuild that cannot write DIR.TMP whole ends the program as every failed write does, and
// takes DIR.TMP with it, so nothing takes it for an interrupted rebuild.
TEST_F(DirectorySharing, FullDiskRebuildRemovesItsWorkFile) {
    CloseDirectory();
    std::vector<rec::FileRecord> many;
    for (int i = 0; i < 300; ++i) many.push_back(Entry("F" + std::to_string(i) + ".TXT"));
    many[7].FileName = "DELETED";
    WriteDir("c/FILES/ONE", many);
    before_ = DirBytes("c/FILES/ONE");
    OpenArea(1);
    for (const Operation& op : {kOperations[0], kOperations[1]}) {
        SCOPED_TRACE(op.name);
        testsupport::FileSizeLimit limit(16384);
        ASSERT_TRUE(limit.Ok());
        try {
            (void)op.run();
            ADD_FAILURE() << "the rebuild did not fail";
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.code, 101);
        }
        ExpectUnchanged();
    }
}

TEST_F(DirectorySharing, RebuildOnARealFullDiskRemovesItsWorkFile) {
    testsupport::TinyDisk disk;
    if (!disk.Mount(Native("c/FILES/TINY"), 64)) GTEST_SKIP() << "no tmpfs here (not root)";
    std::vector<rec::FileRecord> many;
    for (int i = 0; i < 100; ++i) many.push_back(Entry("F" + std::to_string(i) + ".TXT"));
    WriteDir("c/FILES/TINY", many);
    const std::string bytes = DirBytes("c/FILES/TINY");
    disk.Fill();
    CloseDirectory();
    ASSERT_EQ(OpenDirectory("C:\\FILES\\TINY"), 0);
    try {
        (void)SortDirectory("C:\\FILES\\TINY");
        ADD_FAILURE() << "the sort did not fail";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.code, 101);
    }
    EXPECT_EQ(DirBytes("c/FILES/TINY"), bytes);
    EXPECT_FALSE(Exists("c/FILES/TINY/DIR.TMP"));
    EXPECT_FALSE(Exists("c/FILES/TINY/DIR.BAK"));
    CloseDirectory();
}

// The host uploads again and again, locking each append with its own kind of lock, while the
// operator compacts a large directory over and over: every record lands in DIR.QLM, once, in
// the order the host appended it.
TEST_F(DirectorySharing, HostAppendsDuringCompactionsAllLand) {
    const char* bin = std::getenv("QLM_BINARY_DIR");
    const std::string appender = std::string(bin ? bin : ".") + "/tools/qlm_dir_appender";
    ASSERT_EQ(access(appender.c_str(), X_OK), 0) << appender;
    constexpr int kEntries = 60000, kAppends = 120;
    std::string bytes;
    Strings kept;
    for (int i = 0; i < kEntries; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "N%07d", i);
        bytes += testsupport::RecordBytes(Entry(i % 10 == 3 ? "DELETED" : name));
        if (i % 10 != 3) kept.push_back(name);
    }
    Strings expected = kept;
    for (int i = 1; i <= kAppends; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "HOST%04d.TXT", i);
        expected.push_back(name);
    }
    for (const char* kind : {"flock", "posix", "ofd"}) {
        SCOPED_TRACE(kind);
        CloseDirectory();
        WriteFile("c/FILES/ONE/DIR.QLM", bytes);
        OpenArea(1);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execl(appender.c_str(), appender.c_str(), kind, DirQlm().c_str(),
                  std::to_string(kAppends).c_str(), "3", nullptr);
            _exit(127);
        }
        close(out[1]);
        char line[8] = {};
        ASSERT_EQ(read(out[0], line, 8), 8);
        ASSERT_EQ(std::string(line, 8), "running\n");
        int rebuilds = 0, status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        auto hostRunning = [&] { return waitpid(pid, &status, WNOHANG) == 0; };
        while (hostRunning()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the host never finished";
            if (CompactDirectory("C:\\FILES\\ONE")) ++rebuilds;
            // The operator's next rebuild comes once the host has uploaded again.
            const auto size = std::filesystem::file_size(DirQlm());
            while (std::filesystem::file_size(DirQlm()) == size && hostRunning() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        close(out[0]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_GT(rebuilds, 1);
        RecordProperty(std::string("rebuilds_") + kind, rebuilds);
        EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), expected);
    }
}

} // namespace
