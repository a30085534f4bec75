/*
 * Runs an operation in forked children, with a fault or a kill at one file call after another, and
 * judges what is left. RunLoop first makes a run without a fault, whose list of calls sets how
 * many fault runs follow. Each fault run starts on newly laid out files, and a second child then
 * starts again on what the first one left. The parent has two sources: the report the child writes
 * to a pipe, which Encode and Decode handle in the same field order, and the files on the host,
 * which it reads once the child is gone.
 */
#include "tests/support/fault_loop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>

#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/support/headless_session.h"

namespace faultloop {

namespace fs = std::filesystem;
using dos::seam::Call;
using dos::seam::Plan;

namespace {

// The child's report to the parent through a pipe: lengths and bytes.
void Put(std::string& out, std::string_view s) {
    // The length in front lets the bytes hold colons or line breaks without escaping: "a:b"
    // travels as "3:a:b".
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

void Put(std::string& out, int64_t n) { Put(out, std::to_string(n)); }

// Takes the fields off the front of in, in the order they were put. Once a field is cut short, ok
// stays false and in no longer moves, so later reads fail as well and one look at ok after the
// last field is enough.
struct Taker {
    std::string_view in;
    bool ok = true;
    std::string Str() {
        const size_t colon = in.find(':');
        if (colon == std::string_view::npos) {
            ok = false;
            return {};
        }
        const size_t n = std::stoul(std::string(in.substr(0, colon)));
        // Refuses a report whose end was never written: for "5:abc" the field would end at 1 + 1 +
        // 5 = 7, past the 5 bytes there are.
        if (colon + 1 + n > in.size()) {
            ok = false;
            return {};
        }
        std::string s(in.substr(colon + 1, n));
        in.remove_prefix(colon + 1 + n);
        return s;
    }
    // A failed read gives 0, which also makes a count read this way end its loop at once.
    int64_t Int() {
        const std::string s = Str();
        return ok && !s.empty() ? std::stoll(s) : 0;
    }
};

// Decode must read the fields in this very order, since they carry no names. Each list is preceded
// by its count.
std::string Encode(const Shown& s, const std::vector<Call>& calls) {
    std::string out;
    Put(out, int64_t(s.returned));
    Put(out, int64_t(s.ended));
    Put(out, int64_t(s.keysUsedUp));
    Put(out, int64_t(s.code));
    Put(out, s.text);
    Put(out, int64_t(s.screens.size()));
    for (const std::string& screen : s.screens) Put(out, screen);
    Put(out, s.output);
    Put(out, s.problem);
    Put(out, int64_t(calls.size()));
    for (const Call& c : calls) {
        Put(out, int64_t(c.kind));
        Put(out, c.name);
    }
    return out;
}

bool Decode(std::string_view in, Shown& s, std::vector<Call>& calls) {
    Taker t{in};
    s.returned = t.Int();
    s.ended = t.Int();
    s.keysUsedUp = t.Int();
    s.code = int(t.Int());
    s.text = t.Str();
    // Testing t.ok as well stops the loop when the report is cut short, instead of adding empty
    // screens until the count runs out.
    for (int64_t n = t.Int(); t.ok && n > 0; --n) s.screens.push_back(t.Str());
    s.output = t.Str();
    s.problem = t.Str();
    for (int64_t n = t.Int(); t.ok && n > 0; --n) {
        const auto kind = dos::seam::Kind(t.Int());
        calls.push_back({kind, t.Str()});
    }
    return t.ok;
}

// Reads until the end of the file or an error. On a pipe the end comes only when no process holds
// the write end open any more.
std::string ReadAll(int fd) {
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no end of the data.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    return out;
}

// What became of one run in its child process.
struct Run {
    bool killed = false;   // SIGKILL ended it
    bool reported = false; // it came to its end and said what it showed
    // Filled from the child's report, so shown and calls mean something only when reported is
    // true; after a kill both are empty.
    Shown shown;
    std::vector<Call> calls;
    std::string status; // how the child ended, when not as it should
};

// The child: the headless session, the program's state, the operation (armed when a plan is
// given), and the report of what it showed.
[[noreturn]] void Child(int reportFd, const Operation& op, const std::function<void()>& before,
                        const Plan* plan) {
    // Standard output and standard error are turned to one file at the descriptor level, so output
    // that bypasses stdio is caught too. The two descriptors share one file offset and so add to
    // the file in turn instead of overwriting each other. Without a temporary file the output
    // stays empty in the report.
    FILE* captured = std::tmpfile();
    if (captured) {
        ::dup2(fileno(captured), 1);
        ::dup2(fileno(captured), 2);
    }
    Shown s;
    testsupport::StartHeadlessSession();
    // A box may be gone again by the end of the run, so the screen is kept at each pause and
    // FailureShown searches them all.
    headless::OnPause([&](unsigned) { s.screens.push_back(headless::Dump()); });
    bool ready = true;
    try {
        if (before) before();
    } catch (const std::exception& e) {
        // KeysUsedUp lands here too, being a std::exception; ProgramEnded is not one and needs the
        // handler below. Either way the operation is not run, and the parent finds the reason in
        // problem.
        s.problem = std::string("before the operation: ") + e.what();
        ready = false;
    } catch (const testsupport::ProgramEnded& e) {
        s.problem = "the program ended before the operation: " + e.text;
        ready = false;
    }
    if (ready) {
        // Armed only now, so that the numbering of the calls starts with the operation and not
        // with the loads before it.
        if (plan) dos::seam::Arm(*plan);
        try {
            s.code = op.run();
            s.returned = true;
        } catch (const testsupport::ProgramEnded& e) {
            s.ended = true;
            s.code = e.code;
            s.text = e.text;
        } catch (const testsupport::KeysUsedUp&) {
            // This handler has to stand before the one for std::exception, from which KeysUsedUp
            // derives; otherwise a wait for a key would be reported as an unexpected exception.
            s.keysUsedUp = true;
        } catch (const std::exception& e) {
            s.problem = e.what();
        } catch (...) {
            s.problem = "an exception of no known type";
        }
        dos::seam::Disarm();
    }
    s.screens.push_back(headless::Dump());
    // What stdio still buffers must reach the file before the seek below: the offset is shared, so
    // a later flush would write over the start of the output.
    std::fflush(stdout);
    std::fflush(stderr);
    if (captured) {
        // The writes left the shared offset at the end of the file, and ReadAll reads from
        // wherever the descriptor stands.
        std::fseek(captured, 0, SEEK_SET);
        s.output = ReadAll(fileno(captured));
    }
    const std::string report = Encode(s, dos::seam::Calls());
    // A pipe may take only part of the report at a time. If writing fails, the report stays short,
    // Decode refuses it, and the parent treats the run as not reported.
    for (size_t put = 0; put < report.size();) {
        const ssize_t n = ::write(reportFd, report.data() + put, report.size() - put);
        if (n <= 0) break;
        put += size_t(n);
    }
    ::_exit(0);
}

// Leaves r in one of three conditions: killed, reported, or neither, with status saying why.
Run RunChild(const Operation& op, const std::function<void()>& before, const Plan* plan) {
    Run r;
    int fds[2];
    if (::pipe(fds) != 0) {
        r.status = "no pipe";
        return r;
    }
    // The child gets a copy of the stdio buffers. Text still waiting in them would be flushed into
    // the child's captured output and be taken for something the operation printed.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Child(fds[1], op, before, plan);
    }
    ::close(fds[1]);
    // The report is read before the wait, because a child with more to write than the pipe holds
    // blocks until someone reads. The parent's own write end has to be closed by then, or the read
    // would never see the end.
    const std::string report = ReadAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // An exit code of 0 is not enough: the report must also decode to its last field.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty())
        r.reported = Decode(report, r.shown, r.calls);
    if (!r.reported && !r.killed)
        r.status = WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status))
                                       : "exited with " + std::to_string(WEXITSTATUS(status));
    return r;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The failure with DOS code `code` reached the operator.
bool FailureShown(const Operation& op, const Shown& s, int code) {
    const std::string c = std::to_string(code);
    // A runtime error counts here whatever its code; RunLoop compares the code on its own, so that
    // a wrong one gets its own message.
    if (s.ended && s.code != 0 && Contains(s.text, "Runtime error ")) return true;
    for (const std::string& screen : s.screens) {
        if (Contains(screen, "DOS error " + c)) return true;
        for (const std::string& t : op.failureTexts)
            if (Contains(screen, t)) return true;
    }
    // The way of a command line tool: a non-zero answer together with some printed text. A
    // non-zero answer alone does not count as shown.
    return s.returned && s.code != 0 && !s.output.empty();
}

// Anything at all that says something went wrong.
bool AnyFailureShown(const Operation& op, const Shown& s) {
    // Meant for runs without a fault, where there is no expected code. It is therefore wider than
    // FailureShown: a non-zero code with no text, a wait for a key or an unexpected exception is
    // enough.
    return FailureShown(op, s, dos::kAccessDenied) || FailureShown(op, s, dos::kWriteFailed) ||
           (s.returned && s.code != 0) || (s.ended && s.code != 0) || s.keysUsedUp ||
           !s.problem.empty();
}

std::string Describe(const Shown& s) {
    std::string out;
    if (s.returned) out += "returned " + std::to_string(s.code);
    if (s.ended) out += "ended " + std::to_string(s.code) + ": " + s.text;
    if (s.keysUsedUp) out += "waited for a key after the script";
    if (!s.problem.empty()) out += "problem: " + s.problem;
    if (!s.output.empty()) out += "; printed: " + s.output;
    if (!s.screens.empty()) out += "\nlast screen:\n" + s.screens.back();
    return out;
}

// Asked only for the two failing modes, since a killed child shows nothing that could carry a
// code.
int DosCode(Mode mode) { return mode == Mode::kEnospc ? dos::kWriteFailed : dos::kAccessDenied; }

// k counts from 1, as Plan::at does in RunLoop, so call 3 of 12 is calls[2] and the text begins
// "call 3/12". A k outside the list gives the numbers alone.
std::string CallText(const std::vector<Call>& calls, uint64_t k) {
    std::string out = "call " + std::to_string(k) + "/" + std::to_string(calls.size());
    if (k >= 1 && k <= calls.size()) {
        const Call& c = calls[k - 1];
        out += std::string(" (") + dos::seam::KindName(c.kind);
        if (!c.name.empty()) out += " " + fs::path(c.name).filename().string();
        out += ")";
    }
    return out;
}

} // namespace

const char* ModeName(Mode mode) {
    switch (mode) {
    case Mode::kEio:
        return "eio";
    case Mode::kEnospc:
        return "enospc";
    case Mode::kKill:
        return "kill";
    }
    return "?";
}

// An error while walking the tree ends the list early instead of throwing. Directories are left
// out, and a symbolic link is listed even when its target is missing. RunLoop relies on the
// sorting, both to compare two lists directly and for its binary searches.
std::vector<std::string> FilesOf(const testsupport::ScratchHost& host) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(host.Root(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() || it->is_symlink())
            out.push_back(fs::relative(it->path(), host.Root()).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The index of the matching entry becomes the State, so the caller must list the states in the
// order of the enum: old first, then new, twice, stopped. When several entries match, the first
// one wins. why is written only when none does.
State StateOf(const testsupport::ScratchHost& host, const std::vector<std::vector<FileIs>>& states,
              std::string& why) {
    for (size_t i = 0; i < states.size(); ++i) {
        bool all = true;
        for (const FileIs& f : states[i]) {
            const fs::path p = host.Root() / f.path;
            std::optional<Bytes> has;
            // An absent file leaves has without a value, which equals only an empty optional in
            // allowed. A file of no bytes is a different thing: it holds an empty string.
            if (fs::exists(p)) has = testsupport::ReadFile(p);
            if (std::find(f.allowed.begin(), f.allowed.end(), has) == f.allowed.end()) {
                all = false;
                break;
            }
        }
        if (all) return State(i);
    }
    why.clear();
    // The same path usually stands in more than one state; it is described once.
    std::vector<std::string> seen;
    for (const auto& state : states)
        for (const FileIs& f : state) {
            if (std::find(seen.begin(), seen.end(), f.path) != seen.end()) continue;
            seen.push_back(f.path);
            const fs::path p = host.Root() / f.path;
            why += f.path + ": ";
            if (!fs::exists(p)) {
                why += "absent; ";
                continue;
            }
            const Bytes has = testsupport::ReadFile(p);
            // The first state that allows this content. Seeing one file as state 0 beside another
            // as state 1 tells the reader that the operation stopped half way.
            int which = -1;
            for (size_t i = 0; i < states.size() && which < 0; ++i)
                for (const FileIs& g : states[i])
                    if (g.path == f.path && std::find(g.allowed.begin(), g.allowed.end(),
                                                      std::optional<Bytes>(has)) != g.allowed.end())
                        which = int(i);
            why += std::to_string(has.size()) + " bytes";
            if (which >= 0) {
                why += " (as state " + std::to_string(which) + "); ";
                continue;
            }
            why += " (none of the states";
            // Where it parts from the new state, for the reader of the failure.
            for (const FileIs& g : states.size() > 1 ? states[1] : states[0])
                if (g.path == f.path && !g.allowed.empty() && g.allowed[0]) {
                    const Bytes& want = *g.allowed[0];
                    // Ends at the first differing byte, or at the length of the shorter content,
                    // where the missing byte prints as 00. Holding "abc" where "abd" is wanted
                    // gives byte 2: 63 not 64.
                    size_t at = 0;
                    while (at < has.size() && at < want.size() && has[at] == want[at]) ++at;
                    char hex[64];
                    std::snprintf(hex, sizeof hex,
                                  "; parts from the new one at byte %zu: %02x not %02x", at,
                                  at < has.size() ? unsigned(uint8_t(has[at])) : 0u,
                                  at < want.size() ? unsigned(uint8_t(want[at])) : 0u);
                    why += hex;
                }
            why += "); ";
        }
    return kNeither;
}

State InPlace(const testsupport::ScratchHost& host, const std::string& file,
              const std::vector<Bytes>& old, const std::vector<Bytes>& made, std::string& why) {
    const Bytes has = testsupport::ReadFile(host.Root() / file);
    // The length of the first record stands for all of them, so the records must be equally long,
    // and made needs an entry for each one in old. Three records of 100 bytes call for a file of
    // exactly 300.
    const size_t size = old.empty() ? 0 : old[0].size();
    if (has.size() != old.size() * size) {
        why = file + " holds " + std::to_string(has.size()) + " bytes";
        return kNeither;
    }
    bool allNew = true;
    for (size_t i = 0; i < old.size(); ++i) {
        const Bytes r = has.substr(i * size, size);
        // The new content is compared first, so a record the change leaves as it was counts as new
        // and does not keep the file from being kNew.
        if (r == made[i]) continue;
        allNew = false;
        if (r != old[i]) {
            why = file + " record " + std::to_string(i + 1) + " is torn";
            return kNeither;
        }
    }
    return allNew ? kNew : kOld;
}

void RunLoop(const Operation& op, Mode mode) {
    testsupport::ScratchHost host;
    // Called before the reference run and before each fault run, but not before the next start,
    // which has to find the files as the fault left them.
    auto fresh = [&] {
        host.Make({.prefix = "qlm-fault"});
        op.fixture(host);
    };
    const auto& nextStart = op.nextStart ? op.nextStart : op.before;
    int failures = 0;
    auto fail = [&](const std::string& what) {
        // The first 12 failures are written out and the others only counted; ADD_FAILURE does not
        // leave the function, so the loop goes on to the next call.
        if (++failures <= 12) ADD_FAILURE() << op.name << " " << ModeName(mode) << ": " << what;
    };

    // The run that counts: no fault, the new state, nothing shown.
    fresh();
    // A plan with nothing set is still passed, so that this run is armed like the others and its
    // calls can be taken from the report.
    Plan counting;
    const Run reference = RunChild(op, op.before, &counting);
    ASSERT_TRUE(reference.reported) << op.name << ": the run without a fault " << reference.status;
    ASSERT_FALSE(AnyFailureShown(op, reference.shown))
        << op.name << ": the run without a fault: " << Describe(reference.shown);
    std::string why;
    ASSERT_EQ(op.state(host, why), kNew) << op.name << ": the run without a fault left " << why;
    // Taken now, because fresh() lays the files out anew for the first fault run.
    const std::vector<std::string> referenceFiles = FilesOf(host);
    const std::vector<Call> calls = reference.calls;
    ASSERT_FALSE(calls.empty()) << op.name << ": no file call to fail";

    int whole = 0, stopped = 0, shown = 0, silentRuns = 0;
    // Call k of a fault run is taken to be the same call as in the reference run. The operation
    // and its fixture must therefore do the same on every run, or the names in the messages and
    // the answers of op.silent belong to another call.
    for (uint64_t k = 1; k <= calls.size(); ++k) {
        const std::string at = CallText(calls, k);
        fresh();
        Plan plan;
        plan.at = k;
        plan.error = mode == Mode::kEnospc ? ENOSPC : EIO;
        plan.kill = mode == Mode::kKill;
        const Run r = RunChild(op, op.before, &plan);
        if (mode == Mode::kKill) {
            // A child that survives here ended before reaching call k, so its files say nothing
            // about a kill at that point.
            if (!r.killed) {
                fail(at + ": the run never came to that call: " +
                     (r.reported ? Describe(r.shown) : r.status));
                continue;
            }
        } else if (!r.reported) {
            fail(at + ": the run " + r.status);
            continue;
        }
        const State s = op.state(host, why);
        // kTwice falls through to the last branch, since a single run may not apply the operation
        // twice.
        if (s == kOld || s == kNew)
            ++whole;
        else if (s == kStopped && mode == Mode::kKill)
            ++stopped;
        else if (s == kStopped)
            fail(at + ": the failure left a state only a kill may leave: " + why);
        else
            fail(at + ": the files hold neither state: " + why);
        if (mode != Mode::kKill) {
            const bool isShown = FailureShown(op, r.shown, DosCode(mode));
            const bool silent = op.silent && op.silent(calls[k - 1]);
            if (isShown) ++shown;
            // For a silent step the rule turns round: nothing may be shown, and the new state must
            // be reached all the same. For any other step, showing nothing is accepted when the
            // new state was made or the row is kUnchecked.
            if (silent) {
                ++silentRuns;
                if (isShown)
                    fail(at + ": a step kept silent showed its failure: " + Describe(r.shown));
                if (s != kNew)
                    fail(at + ": a silent step's failure kept the new state from being made");
            } else if (!isShown && s != kNew && op.report == Report::kShown) {
                fail(at + ": the failure was not shown and the new state not made: " +
                     Describe(r.shown));
            }
            if (isShown && r.shown.ended && r.shown.code != DosCode(mode) &&
                Contains(r.shown.text, "Runtime error "))
                fail(at + ": the runtime error gives code " + std::to_string(r.shown.code) +
                     ", not " + std::to_string(DosCode(mode)));
            // An unexpected exception fails the run even when the files are whole and the failure
            // was shown.
            if (!r.shown.problem.empty()) fail(at + ": " + r.shown.problem);
        }
        if (std::getenv("QLM_FAULT_LOOP_VERBOSE"))
            std::cout << at << ": state " << s << ", "
                      << (r.killed ? std::string("killed") : Describe(r.shown)).substr(0, 200)
                      << "\n";
        // This has been reported above; a start from broken files would only add failures that
        // follow from it.
        if (s == kNeither) continue;

        // The next start, with no fault.
        const Run next = RunChild(op, nextStart, nullptr);
        if (!next.reported) {
            fail(at + ": the next start " + next.status);
            continue;
        }
        if (AnyFailureShown(op, next.shown))
            fail(at + ": the next start failed: " + Describe(next.shown));
        // If the fault run already made the new state, this start applies the operation a second
        // time, and an add then gives kTwice. From kOld or kStopped it has to arrive at kNew.
        const State want = s == kNew ? op.again : kNew;
        const State after = op.state(host, why);
        if (after != want)
            fail(at + ": after the next start the files hold state " + std::to_string(after) +
                 ", not " + std::to_string(want) + ": " + why);
        // A silent step may leave what it would have removed (a file whose erase failed).
        const bool silentStep = op.silent && op.silent(calls[k - 1]);
        const std::vector<std::string> files = FilesOf(host);
        if (files != referenceFiles && !silentStep) {
            std::vector<std::string> extra;
            std::string diff;
            for (const std::string& f : files)
                if (!std::binary_search(referenceFiles.begin(), referenceFiles.end(), f)) {
                    extra.push_back(f);
                    diff += " +" + f;
                }
            bool missing = false;
            for (const std::string& f : referenceFiles)
                if (!std::binary_search(files.begin(), files.end(), f)) {
                    missing = true;
                    diff += " -" + f;
                }
            std::string reported;
            // The row is asked only about extra files after a kill. A missing file fails in any
            // mode, and the order of the tests keeps an empty leftBehind from being called.
            if (missing || mode != Mode::kKill || !op.leftBehind ||
                !op.leftBehind(host, extra, reported))
                fail(at + ": after the next start the files differ from a run without a fault:" +
                     diff + (reported.empty() ? "" : " (" + reported + ")"));
        }
    }
    if (failures > 12) ADD_FAILURE() << op.name << ": " << failures - 12 << " more failed runs";
    // The runs given here are the fault runs; the reference run and the next starts are not
    // counted.
    std::cout << "[fault loop] " << op.name << " " << ModeName(mode) << ": " << calls.size()
              << " calls, " << calls.size() << " runs, " << whole << " whole";
    if (mode == Mode::kKill) std::cout << ", " << stopped << " stopped between";
    if (mode != Mode::kKill) std::cout << ", " << shown << " shown, " << silentRuns << " silent";
    std::cout << "\n";
}

// Each case keeps a pointer into ops, so the vector must stay alive and unchanged until the tests
// have run. Two operations give six cases.
std::vector<Case> Cases(const std::vector<Operation>& ops) {
    std::vector<Case> out;
    for (const Operation& op : ops)
        for (Mode m : {Mode::kEio, Mode::kEnospc, Mode::kKill}) out.push_back({&op, m});
    return out;
}

// GoogleTest finds this by its name and parameter types and prints a case as words instead of raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.op->name << " " << ModeName(c.mode); }

// GoogleTest does not accept blanks or punctuation in a parameter name, so "F2 move" in mode kEio
// becomes "F2_move_eio". Names must also be unique: two operations may not differ in punctuation
// alone.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.op->name + "_" + ModeName(info.param.mode);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

} // namespace faultloop
