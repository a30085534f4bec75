// The fault seam: the call it is armed for fails with the chosen error as the programs see it
// (EIO as 5, ENOSPC as 101), or the process dies there; unarmed, nothing changes.
#include "platform/fault_seam.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "tests/support/scratch_host.h"

namespace {

using dos::seam::Plan;

// The seam's plan and its list of calls belong to the whole process, not to a fixture, so each
// test arms and disarms around the calls it means to count.
class FaultSeam : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(host.Make({.prefix = "qlm-seam"})); }
    void TearDown() override {
        // A failed ASSERT leaves the test body before its own Disarm; without this one the plan
        // would carry over into the next test.
        dos::seam::Disarm();
        host.Remove();
    }
    testsupport::ScratchHost host;
};

// Three writes of one record each; the second is the one armed.
TEST_F(FaultSeam, TheArmedCallFailsWithItsErrorAndTheOthersGoThrough) {
    for (const auto& [error, code] : {std::pair{EIO, 5}, std::pair{ENOSPC, 101}}) {
        dos::File f;
        ASSERT_EQ(dos::Create(f, "A.DAT", 1), dos::kOk);
        Plan plan;
        // One bit per kind. Only writes count towards at, so 2 is the write of "b"; the create
        // came before Arm.
        plan.kinds = 1u << dos::seam::kWrite;
        plan.at = 2;
        plan.error = error;
        dos::seam::Arm(plan);
        EXPECT_EQ(dos::Write(f, "a"), dos::kOk);
        EXPECT_EQ(dos::Write(f, "b"), code);
        EXPECT_EQ(dos::Write(f, "c"), dos::kOk);
        EXPECT_EQ(dos::Close(f), dos::kOk); // not a kind the plan counts
        dos::seam::Disarm();
        // The failed write put down nothing and left the position alone, so "c" follows "a"
        // directly.
        EXPECT_EQ(host.Read("A.DAT"), "ac");
        // The list outlives Disarm, and the failed write is in it.
        EXPECT_EQ(dos::seam::Calls().size(), 3u);
    }
}

TEST_F(FaultSeam, CallsAreCountedInOrderWithTheirKindAndName) {
    host.Put("OLD.DAT", "old");
    // The default plan records calls of every kind used below and fails none of them.
    dos::seam::Arm({});
    dos::File f;
    ASSERT_EQ(dos::Create(f, "NEW.DAT", 1), dos::kOk);
    ASSERT_EQ(dos::Write(f, "x"), dos::kOk);
    ASSERT_EQ(dos::Sync(f), dos::kOk);
    ASSERT_EQ(dos::Truncate(f), dos::kOk);
    ASSERT_EQ(dos::Close(f), dos::kOk);
    ASSERT_EQ(dos::Erase("OLD.DAT"), dos::kOk);
    ASSERT_EQ(dos::Rename("NEW.DAT", "OLD.DAT"), dos::kOk);
    dos::seam::Disarm();
    std::string kinds;
    for (const dos::seam::Call& c : dos::seam::Calls())
        kinds += dos::seam::KindName(c.kind) + std::string(" ");
    EXPECT_EQ(kinds, "create write flush truncate close unlink rename ");
    ASSERT_EQ(dos::seam::Calls().size(), 7u);
    // A rename is recorded under its new name.
    EXPECT_EQ(std::filesystem::path(dos::seam::Calls()[6].name).filename(), "OLD.DAT");
    EXPECT_EQ(host.Read("OLD.DAT"), "x");
}

// A failed close still lets go of the descriptor; a failed create makes no file.
TEST_F(FaultSeam, FailedCloseAndCreate) {
    dos::File f;
    ASSERT_EQ(dos::Create(f, "A.DAT", 1), dos::kOk);
    const int fd = f.fd;
    Plan plan;
    plan.at = 1;
    dos::seam::Arm(plan);
    EXPECT_EQ(dos::Close(f), dos::kAccessDenied);
    dos::seam::Disarm();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    plan.error = ENOSPC;
    // Arming starts the count afresh, so at = 1 now means the create.
    dos::seam::Arm(plan);
    dos::File g;
    EXPECT_EQ(dos::Create(g, "B.DAT", 1), dos::kWriteFailed);
    dos::seam::Disarm();
    EXPECT_FALSE(host.Exists("B.DAT"));
}

TEST_F(FaultSeam, AKillEndsTheProcessJustBeforeTheCall) {
    const pid_t pid = fork();
    if (pid == 0) {
        dos::File f;
        if (dos::Create(f, "A.DAT", 1) != dos::kOk) _exit(1);
        Plan plan;
        // The create precedes Arm, so "a" is call 1 and "b" is call 2.
        plan.at = 2;
        plan.kill = true;
        dos::seam::Arm(plan);
        (void)dos::Write(f, "a");
        (void)dos::Write(f, "b");
        // Reached only if the kill did not happen; the parent then sees a normal exit and fails at
        // WIFSIGNALED.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(host.Read("A.DAT"), "a");
}

TEST_F(FaultSeam, UnarmedNothingIsCounted) {
    // Arming empties the list an earlier test may have left, so what is checked below can only
    // come from the unarmed calls.
    dos::seam::Arm({});
    dos::seam::Disarm();
    dos::File f;
    ASSERT_EQ(dos::Create(f, "A.DAT", 1), dos::kOk);
    ASSERT_EQ(dos::Write(f, "a"), dos::kOk);
    EXPECT_TRUE(dos::seam::Calls().empty());
}

} // namespace
