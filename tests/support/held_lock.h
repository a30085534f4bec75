// A real second process on a shared file: tools/holdlock holding a whole-file write lock (the
// programs' own kind, or only a flock, or only a classic POSIX lock) for as long as a test wants.
// Start returns once the helper says it holds the lock; Release ends it and reaps it, and a lock
// is gone with the process that held it, so both are states to go on from, not guesses.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

inline std::string HoldlockTool() {
    const char* bin = std::getenv("QLM_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/tools/holdlock";
}

// The programs' lock (an open file description lock and a flock), or one foreign kind; or, on
// an area's directory, the file editor's shared hold or qlmtool's exclusive one.
enum class LockKind { kPrograms, kFlock, kPosix, kArea, kAreaExclusive };

inline const char* KindOption(LockKind kind) {
    switch (kind) {
    case LockKind::kFlock:
        return "--flock";
    case LockKind::kPosix:
        return "--posix";
    case LockKind::kArea:
        return "--area";
    case LockKind::kAreaExclusive:
        return "--area-exclusive";
    case LockKind::kPrograms:
        break;
    }
    return nullptr;
}

inline const char* KindName(LockKind kind) {
    return kind == LockKind::kFlock           ? "flock"
           : kind == LockKind::kPosix         ? "posix"
           : kind == LockKind::kArea          ? "area"
           : kind == LockKind::kAreaExclusive ? "exclusive area"
                                              : "programs'";
}

class HeldLock {
public:
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { Release(); }

    // Holds the lock on the file (or area directory) at nativePath, an absolute Linux path, until
    // Release.
    bool Start(const std::string& nativePath, LockKind kind = LockKind::kPrograms) {
        Release();
        int out[2];
        if (pipe(out) != 0) return false;
        const std::string tool = HoldlockTool();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            const char* option = KindOption(kind);
            if (option)
                execl(tool.c_str(), tool.c_str(), option, nativePath.c_str(), "3600", nullptr);
            else
                execl(tool.c_str(), tool.c_str(), nativePath.c_str(), "3600", nullptr);
            _exit(127);
        }
        close(out[1]);
        if (pid_ < 0) {
            close(out[0]);
            return false;
        }
        char line[16] = {};
        size_t got = 0;
        while (got < 7) {
            ssize_t n = read(out[0], line + got, 7 - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        close(out[0]);
        if (std::string(line, got) != "locked\n") {
            Release();
            return false;
        }
        return true;
    }

    // Ends the helper and waits until it is gone, and its lock with it.
    void Release() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    bool Holding() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Asks holdlock for the lock once, letting go at once: 0 when it got it, 5 when another holder
// had a lock it sees.
inline int TryLock(const std::string& nativePath, LockKind kind) {
    std::string command = "'" + HoldlockTool() + "' ";
    if (const char* option = KindOption(kind)) command += std::string(option) + " ";
    command += "'" + nativePath + "' 0 >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
