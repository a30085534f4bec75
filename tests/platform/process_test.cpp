// How a program ends, seen from outside: the child process's exit status and the two streams.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/dos.h"
#include "tests/support/scratch_host.h"

namespace {

// Checks how a process ends by forking a child for each case and comparing its exit status, fatal
// signal and output text. InChild points the child's standard streams at two pipes, runs the body
// there, drains both pipes in the parent and then reaps the child into an Ended. Bodies are
// expected to end the process themselves, so settings they change, such as limits or the error
// stream, die with the child.
struct Ended {
    bool exited = false;
    int code = -1;
    int signal = 0;
    std::string out, err;
};

// Reads until end of file, which a pipe reports only once no process holds its write end. Takes
// over fd and closes it.
std::string Drain(int fd) {
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(fd);
    return text;
}

// Runs body in a child process with its standard output and error caught.
Ended InChild(const std::function<void()>& body) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        body();
        // Reached only if body returns; 99 then shows up as a wrong exit code. _exit also keeps
        // the child from flushing stdio buffers copied from the parent.
        _exit(99);
    }
    // The parent's own write ends must go first, or Drain would wait forever.
    close(out[1]);
    close(err[1]);
    Ended e;
    // Standard error is read to its end before standard output, so a body must print less than a
    // pipe holds.
    e.err = Drain(err[0]);
    e.out = Drain(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    e.exited = WIFEXITED(status);
    e.code = e.exited ? WEXITSTATUS(status) : -1;
    e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return e;
}

TEST(ProgramEnd, TextGoesToTheStreamAsked) {
    Ended normal = InChild([] { platform::EndProgram(0, "\nThanks for using QLMFE!\n"); });
    EXPECT_EQ(normal.code, 0);
    EXPECT_EQ(normal.out, "\nThanks for using QLMFE!\n");
    EXPECT_EQ(normal.err, "");

    // The message has no line end, yet one is expected after it; the text above already ends in
    // one and gains none.
    Ended failed = InChild([] { platform::EndProgram(0, "Fucked Up!", platform::Stream::kErr); });
    EXPECT_EQ(failed.code, 0);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "Fucked Up!\n");
}

TEST(ProgramEnd, RuntimeErrorOnStandardOutputUnlessToldOtherwise) {
    Ended editor = InChild([] { platform::RuntimeError(101, "writing SList.qlm"); });
    EXPECT_EQ(editor.code, 101);
    EXPECT_EQ(editor.out, "Runtime error 101 at writing SList.qlm.\n");
    EXPECT_EQ(editor.err, "");

    Ended tool = InChild([] {
        platform::RuntimeErrorsToStandardError();
        platform::RuntimeError(5, "RemoveArea");
    });
    EXPECT_EQ(tool.code, 5);
    EXPECT_EQ(tool.out, "");
    EXPECT_EQ(tool.err, "Runtime error 5 at RemoveArea.\n");

    Ended named = InChild([] {
        platform::RuntimeError(dos::Failure{dos::kWriteFailed, "writing", "C:\\QLM\\SList.qlm"});
    });
    EXPECT_EQ(named.code, 101);
    EXPECT_EQ(named.out, "Runtime error 101 at writing C:\\QLM\\SList.qlm (101, disk full).\n");
}

// Past the file-size limit a write fails with 101 and the program takes its own path, instead of
// dying by SIGXFSZ with a torn file.
TEST(ProgramEnd, FileSizeLimitFailsTheWriteInsteadOfKillingTheProgram) {
    testsupport::ScratchHost host;
    ASSERT_NO_FATAL_FAILURE(
        host.Make({.prefix = "qlm_process", .homeAtDriveRoot = true, .cdrom = false}));
    auto writePastTheLimit = [](bool ignore) {
        return [ignore] {
            if (ignore) platform::InstallSignalHandlers();
            // Soft and hard limit are both 100 bytes, well short of the 1000 written below.
            rlimit small{100, 100};
            setrlimit(RLIMIT_FSIZE, &small);
            dos::File f;
            // 98 tells a failed create from a returning body (99) and the expected 101.
            if (dos::Create(f, "BIG.DAT", 1) != dos::kOk) _exit(98);
            const std::string bytes(1000, 'b');
            uint32_t done = 0;
            int rc = dos::WriteBlock(f, bytes.data(), uint32_t(bytes.size()), done);
            // A short write can report success: rc 0 with done at 100 of 1000 becomes 101 here.
            if (rc == 0 && done != bytes.size()) rc = dos::kWriteFailed;
            platform::RuntimeError(rc, "writing BIG.DAT");
        };
    };
    Ended bare = InChild(writePastTheLimit(false));
    EXPECT_EQ(bare.signal, SIGXFSZ) << "the default: killed";
    Ended handled = InChild(writePastTheLimit(true));
    EXPECT_TRUE(handled.exited);
    EXPECT_EQ(handled.code, 101);
    EXPECT_EQ(handled.out, "Runtime error 101 at writing BIG.DAT.\n");
}

} // namespace
