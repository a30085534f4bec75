// Work files (dos::WorkFile) are created new: what their name holds is never written through, a
// stale one a killed run left goes first, and one a running program holds is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fault_seam.h"
#include "tests/support/held_lock.h"
#include "tests/support/scratch_host.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// Drive C: with the home at its root, holding the catalog a work file is to replace.
class WorkFileTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm_work", .homeAtDriveRoot = true}));
        root_ = host_.DriveC();
        Put("CATALOG.NEW", "old catalog");
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteFile(root_ / name, bytes);
    }
    std::string Get(const std::string& name) const { return testsupport::ReadFile(root_ / name); }
    std::string Native(const std::string& name) const { return (root_ / name).string(); }
    Strings Names() const {
        Strings out;
        for (const auto& e : fs::directory_iterator(root_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Writes text through a new work file and commits it.
    static dos::Error WriteCatalog(const std::string& text) {
        dos::WorkFile w;
        dos::Error rc = dos::CreateWorkFile(w, "Catalog.new", "CATALOG.$$$", 1);
        if (rc == dos::kOk) rc = dos::WriteWork(w, text.data(), uint32_t(text.size()));
        const dos::Error committed = dos::CommitWorkFile(w);
        return rc != dos::kOk ? rc : committed;
    }
    testsupport::ScratchHost host_;
    fs::path root_;
};

TEST_F(WorkFileTest, IsCreatedNewWhateverItsNameHolds) {
    struct Case {
        const char* what;
        std::function<void(WorkFileTest&)> lay; // what the work name holds
        dos::Error rc;
        Strings names; // the directory afterwards
    } cases[] = {
        {"nothing", [](WorkFileTest&) {}, dos::kOk, {"CATALOG.NEW"}},
        {"a stale one",
         [](WorkFileTest& t) { t.Put("CATALOG.$$$", "stale bytes, longer"); },
         dos::kOk,
         {"CATALOG.NEW"}},
        {"a stale one spelt in lower case",
         [](WorkFileTest& t) { t.Put("catalog.$$$", "stale bytes, longer"); },
         dos::kOk,
         {"CATALOG.NEW"}},
        // A second name of another file: only the name goes, the file stays as it was.
        {"a hard link",
         [](WorkFileTest& t) {
             t.Put("KEEP.DAT", "kept bytes");
             fs::create_hard_link(t.Native("KEEP.DAT"), t.Native("CATALOG.$$$"));
         },
         dos::kOk,
         {"CATALOG.NEW", "KEEP.DAT"}},
        {"a read-only file",
         [](WorkFileTest& t) {
             t.Put("CATALOG.$$$", "read-only");
             fs::permissions(t.Native("CATALOG.$$$"), fs::perms::owner_read);
         },
         dos::kAccessDenied,
         {"CATALOG.$$$", "CATALOG.NEW"}},
        {"a directory",
         [](WorkFileTest& t) { fs::create_directory(t.Native("CATALOG.$$$")); },
         dos::kAccessDenied,
         {"CATALOG.$$$", "CATALOG.NEW"}},
        {"a symbolic link",
         [](WorkFileTest& t) {
             t.Put("KEEP.DAT", "kept bytes");
             fs::create_symlink("KEEP.DAT", t.Native("CATALOG.$$$"));
         },
         dos::kAccessDenied,
         {"CATALOG.$$$", "CATALOG.NEW", "KEEP.DAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& n : Names())
            if (n != "CATALOG.NEW") fs::remove_all(Native(n));
        Put("CATALOG.NEW", "old catalog");
        c.lay(*this);
        EXPECT_EQ(WriteCatalog("new catalog"), c.rc);
        EXPECT_EQ(Get("CATALOG.NEW"), c.rc == dos::kOk ? "new catalog" : "old catalog");
        EXPECT_EQ(Names(), c.names);
        if (fs::exists(Native("KEEP.DAT"))) {
            EXPECT_EQ(Get("KEEP.DAT"), "kept bytes");
        }
    }
}

// Another process's work file while it runs: this one fails with 5 and leaves it be; once that
// process has been killed, its work file is stale and goes.
TEST_F(WorkFileTest, OneARunningProgramHoldsIsLeftAlone) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dos::WorkFile w;
        if (dos::CreateWorkFile(w, "Catalog.new", "CATALOG.$$$", 1) != dos::kOk) _exit(1);
        if (dos::WriteWork(w, "theirs", 6) != dos::kOk) _exit(1);
        char go = 0;
        if (write(toParent[1], "w", 1) != 1 || read(toChild[0], &go, 1) != 1) _exit(1);
        if (go == 'k') raise(SIGKILL);
        _exit(dos::CommitWorkFile(w) == dos::kOk ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    char ready = 0;
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    EXPECT_EQ(WriteCatalog("mine"), dos::kAccessDenied);
    dos::WorkFile w;
    EXPECT_EQ(dos::CreateWorkFile(w, "CATALOG.NEW", "catalog.$$$", 1), dos::kAccessDenied);
    dos::DiscardWorkFile(w);
    EXPECT_EQ(Get("CATALOG.$$$"), "theirs");
    EXPECT_EQ(Get("CATALOG.NEW"), "old catalog");

    ASSERT_EQ(write(toChild[1], "k", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WriteCatalog("mine"), dos::kOk);
    EXPECT_EQ(Get("CATALOG.NEW"), "mine");
    EXPECT_EQ(Names(), Strings{"CATALOG.NEW"});
}

// Held through either kind of lock the programs take, by a real second process; and a second
// work file of one name in this process.
TEST_F(WorkFileTest, HeldByALockIsLeftAlone) {
    for (testsupport::LockKind kind :
         {testsupport::LockKind::kPrograms, testsupport::LockKind::kFlock}) {
        SCOPED_TRACE(testsupport::KindName(kind));
        Put("CATALOG.$$$", "held");
        testsupport::HeldLock lock;
        ASSERT_TRUE(lock.Start(Native("CATALOG.$$$"), kind));
        EXPECT_EQ(WriteCatalog("mine"), dos::kAccessDenied);
        EXPECT_EQ(Get("CATALOG.$$$"), "held");
        lock.Release();
        EXPECT_EQ(WriteCatalog("mine"), dos::kOk);
        EXPECT_EQ(Names(), Strings{"CATALOG.NEW"});
    }
    dos::WorkFile first;
    ASSERT_EQ(dos::CreateWorkFile(first, "CATALOG.NEW", "CATALOG.$$$", 1), dos::kOk);
    ASSERT_EQ(dos::WriteWork(first, "first", 5), dos::kOk);
    EXPECT_EQ(WriteCatalog("second"), dos::kAccessDenied);
    ASSERT_EQ(dos::CommitWorkFile(first), dos::kOk);
    EXPECT_EQ(Get("CATALOG.NEW"), "first");
    EXPECT_EQ(Names(), Strings{"CATALOG.NEW"});
}

// A file landed under its name has its directory flushed after the rename, so that the name
// lasts through a crash; a failed directory flush undoes nothing and is no failure of the
// landing, the file being in place already.
TEST_F(WorkFileTest, TheDirectoryIsFlushedAfterALandingRename) {
    struct Case {
        const char* what;
        std::function<dos::Error()> land;
        const char* landed; // the file whose name was landed, and its bytes
        const char* bytes;
    } cases[] = {
        {"a commit", [] { return WriteCatalog("new catalog"); }, "CATALOG.NEW", "new catalog"},
        {"a replace",
         [] {
             testsupport::WriteFile(fs::current_path() / "DIR.TMP", "rebuilt");
             return dos::Replace("DIR.TMP", "DIR.QLM");
         },
         "DIR.QLM", "rebuilt"},
        {"an arrival",
         [] {
             dos::Arrival a;
             dos::Error rc = dos::BeginArrival(a, "ARRIVED.ZIP");
             if (rc == dos::kOk) rc = dos::WriteWork(a.work, "arrived", 7);
             if (rc == dos::kOk) rc = dos::LandArrival(a, false);
             dos::EndArrival(a);
             return rc;
         },
         "ARRIVED.ZIP", "arrived"},
    };
    for (const Case& c : cases) {
        for (bool failFlush : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (failFlush ? ", the flush failing" : ""));
            Put("DIR.QLM", "old directory");
            fs::remove(Native("ARRIVED.ZIP"));
            dos::seam::Plan plan;
            plan.kinds = 1u << dos::seam::kRename | 1u << dos::seam::kFlush;
            dos::seam::Arm(plan);
            ASSERT_EQ(c.land(), dos::kOk);
            const std::vector<dos::seam::Call> calls = dos::seam::Calls();
            dos::seam::Disarm();
            // The last two calls: the rename onto the name, then the flush of the directory.
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[calls.size() - 2].kind, dos::seam::kRename);
            EXPECT_EQ(fs::path(calls[calls.size() - 2].name).filename(), c.landed);
            EXPECT_EQ(calls.back().kind, dos::seam::kFlush);
            EXPECT_EQ(Get(c.landed), c.bytes);
            if (!failFlush) continue;
            // The same with that flush failing.
            Put("DIR.QLM", "old directory");
            fs::remove(Native("ARRIVED.ZIP"));
            Put("CATALOG.NEW", "old catalog");
            plan.at = calls.size();
            dos::seam::Arm(plan);
            EXPECT_EQ(c.land(), dos::kOk);
            dos::seam::Disarm();
            EXPECT_EQ(Get(c.landed), c.bytes);
        }
    }
}

} // namespace
