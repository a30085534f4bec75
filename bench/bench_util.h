// What every whole-process bench shares: a scratch directory, running a program as a real
// process with its time, paired rounds against a peer with the median, and the verdict line
// printed beside the goal ("short" when the goal is missed).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Scratch {
    fs::path root;
    explicit Scratch(const char* name) {
        std::string pattern = "/tmp/" + std::string(name) + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) root = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (std::getenv("QLM_BENCH_KEEP") != nullptr) {
            std::printf("kept %s\n", root.c_str());
        } else if (!root.empty()) {
            fs::remove_all(root, ec);
        }
    }
};

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits until the file's bytes are on disk: a round's set-up leaves no writing behind for the
// round to wait on.
inline void FlushFile(const fs::path& p) {
    const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs argv[0] (searched in PATH) in dir with extra environment entries ("NAME=value"),
// standard output and error to /dev/null (or to outFile). Seconds from spawn to exit; the exit
// code in *code (-1 when it could not run or died by a signal), the child's own resource use
// (its peak resident size among them) in *usage.
inline double Run(const std::vector<std::string>& argv, const fs::path& dir,
                  const std::vector<std::string>& env = {}, int* code = nullptr,
                  const std::string& outFile = "/dev/null", rusage* usage = nullptr) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    for (const std::string& add : env) {
        const std::string key = add.substr(0, add.find('=') + 1);
        envText.erase(std::remove_if(envText.begin(), envText.end(),
                                     [&](const std::string& s) { return s.rfind(key, 0) == 0; }),
                      envText.end());
        envText.push_back(add);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    int status = 0;
    rusage used{};
    if (rc == 0) wait4(pid, &status, 0, &used);
    if (usage != nullptr) *usage = used;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (code != nullptr) *code = rc != 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
    return seconds;
}

// The peer cp: the files copied to to (a file for one of them, a directory for several) in dir,
// seconds of cp alone. The copies go to disk after the timing, so that whichever side of a round
// runs next finds no writing of cp's left to wait behind.
inline double CopyWithCp(const std::vector<fs::path>& from, const fs::path& to,
                         const fs::path& dir) {
    std::vector<std::string> argv = {"cp"};
    for (const fs::path& f : from) argv.push_back(f.string());
    argv.push_back(to.string());
    const double seconds = Run(argv, dir);
    if (fs::is_directory(to)) {
        for (const fs::path& f : from) FlushFile(to / f.filename());
    } else {
        FlushFile(to);
    }
    return seconds;
}

// Seconds that a piece of the bench's own code takes in a child process of its own, so that
// it pays for a process as its peer does (fork, the work, exit).
inline double InChild(const std::function<int()>& work) {
    const auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) _exit(work());
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Rounds of the project's run and its peer's, in alternating order so that neither always
// finds the caches warmed by the other; the ratio of each pair and the medians.
struct Paired {
    std::vector<double> ours, peer, ratio; // ratio = ours / peer
    double Ours() const { return Median(ours); }
    double Peer() const { return Median(peer); }
    double Ratio() const { return Median(ratio); }
};

inline Paired RunPaired(int rounds, const std::function<double()>& ours,
                        const std::function<double()>& peer) {
    Paired p;
    for (int r = 0; r < rounds; ++r) {
        double a, b;
        if (r % 2 == 0) {
            a = ours();
            b = peer();
        } else {
            b = peer();
            a = ours();
        }
        p.ours.push_back(a);
        p.peer.push_back(b);
        p.ratio.push_back(a / b);
    }
    return p;
}

// Rounds of the project's run against several peers: even rounds run ours first and the peers in
// order, odd rounds the peers in the reverse order and ours last. One Paired a peer, each with
// the same runs of ours.
inline std::vector<Paired> RunAgainst(int rounds, const std::function<double()>& ours,
                                      const std::vector<std::function<double()>>& peers) {
    std::vector<Paired> out(peers.size());
    std::vector<double> times(peers.size());
    for (int r = 0; r < rounds; ++r) {
        double a = 0;
        if (r % 2 == 0) {
            a = ours();
            for (size_t k = 0; k < peers.size(); ++k) times[k] = peers[k]();
        } else {
            for (size_t k = peers.size(); k-- > 0;) times[k] = peers[k]();
            a = ours();
        }
        for (size_t k = 0; k < peers.size(); ++k) {
            out[k].ours.push_back(a);
            out[k].peer.push_back(times[k]);
            out[k].ratio.push_back(a / times[k]);
        }
    }
    return out;
}

// "work: ours X ms, peer Y ms (medians of N pairs): Rx the peer's time (goal: within Gx) met"
inline bool ReportWithin(const char* work, const char* peer, const Paired& p, double goal) {
    const double r = p.Ratio();
    const bool met = r <= goal;
    std::printf("%-44s %9.2f ms  %-10s %9.2f ms  %6.2fx its time   goal within %.1fx  %s\n", work,
                p.Ours() * 1e3, peer, p.Peer() * 1e3, r, goal, met ? "met" : "short");
    return met;
}

// As above for a goal of being faster: the peer's time over ours must reach the goal.
inline bool ReportFaster(const char* work, const char* peer, const Paired& p, double goal) {
    const double r = 1 / p.Ratio();
    const bool met = r >= goal;
    std::printf("%-44s %9.2f ms  %-10s %9.2f ms  %6.2fx faster      goal %.1fx faster  %s\n", work,
                p.Ours() * 1e3, peer, p.Peer() * 1e3, r, goal, met ? "met" : "short");
    return met;
}

// A rebuild beside cp of the same file and beside the durable copy (DurableCopy below): both
// ratios, each with its goal when it has one (0: none), "met" or "short". False on a miss.
inline bool ReportRebuild(const char* work, const Paired& cp, double cpGoal, const Paired& durable,
                          double durableGoal) {
    auto verdict = [](double r, double goal) {
        char text[48];
        if (goal > 0)
            std::snprintf(text, sizeof text, "goal within %.1fx %s", goal,
                          r <= goal ? "met" : "short");
        else
            std::snprintf(text, sizeof text, "no goal");
        return std::string(text);
    };
    const double rc = cp.Ratio(), rd = durable.Ratio();
    std::printf("%-44s %9.2f ms\n", work, cp.Ours() * 1e3);
    std::printf("  %-42s %9.2f ms  %6.2fx its time   %s\n", "against cp", cp.Peer() * 1e3, rc,
                verdict(rc, cpGoal).c_str());
    std::printf("  %-42s %9.2f ms  %6.2fx its time   %s\n", "against the durable copy",
                durable.Peer() * 1e3, rd, verdict(rd, durableGoal).c_str());
    return (cpGoal <= 0 || rc <= cpGoal) && (durableGoal <= 0 || rd <= durableGoal);
}

// The same bytes copied and flushed to disk before the copy ends (dd with conv=fsync), the
// median of rounds runs: what the disk takes for the flush a rebuild must wait for before its
// new file replaces the old one, and that cp never waits for. Printed beside a row for the
// reader, as no goal.
inline void ReportFlushedCopy(int rounds, const fs::path& from, const fs::path& dir) {
    const fs::path to = dir / "FLUSHED.CPY";
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r)
        times.push_back(Run({"dd", "if=" + from.string(), "of=" + to.string(), "bs=1M",
                             "conv=fsync", "status=none"},
                            dir));
    std::error_code ec;
    fs::remove(to, ec);
    std::printf("  %-42s %9.2f ms  (no goal: the flush the rebuild waits for, which cp skips)\n",
                "the same bytes copied and flushed (dd)", Median(times) * 1e3);
}

// The durable copy of a file: what every rebuild must at least do with the same bytes. The
// bytes copied into a new file beside the target, flushed, renamed over the target, and the
// directory flushed, in a child process of its own so that it pays for a process as the
// program does. Seconds.
inline double DurableCopy(const fs::path& from, const fs::path& to) {
    return InChild([&] {
        const fs::path work = to.string() + ".durable";
        const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (in < 0 || out < 0) return 1;
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t n = read(in, buffer.data(), buffer.size());
            if (n < 0) return 1;
            if (n == 0) break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = write(out, buffer.data() + done, size_t(n - done));
                if (w <= 0) return 1;
                done += w;
            }
        }
        if (fsync(out) != 0 || close(out) != 0) return 1;
        close(in);
        if (rename(work.c_str(), to.c_str()) != 0) return 1;
        const int dir = open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || fsync(dir) != 0) return 1;
        close(dir);
        return 0;
    });
}

// Paired rounds: at least 11, so that the median of the per-round ratios says something.
inline int Rounds(int argc, char** argv, int fallback = 11) {
    int n = argc > 1 ? std::atoi(argv[1]) : fallback;
    return n < 11 ? 11 : n;
}

} // namespace bench
