// The fault loop: every file call of an operation made to fail in turn, and a kill at each.
//
// An operation runs once to count its calls (platform/fault_seam.h), then once for every call k
// failing call k with EIO, once for every k failing it with ENOSPC, and once for every k killing
// the process just before call k. Each run is a child process of its own on a fresh scratch host
// (the fixture), so a kill is a real one and no program state leaks from one run to the next.
// After each run the loop checks that:
//   - the files hold the operation's old state or its new one, whole (the row's check);
//   - the failure was shown (the runtime error with the code, a box naming it, or a qlmtool
//     line on standard error with a non-zero exit), unless the failed step is one the program
//     keeps silent; a run that shows nothing must have left the new state;
//   - the next start (a new process: the program's start-up, then the operation again with no
//     fault) succeeds, leaves the new state, and leaves the same files as a run without a fault
//     (no work file stays behind), or after a kill more files that the row says qlmtool check
//     reports (leftBehind).
// A kill may also leave a state between the two that the row names (kStopped); a failure never.
// A row of the table is an Operation: a name, the fixture, the program's state before it (keys
// included), the operation, and the check of the two states it may leave. A move, for one, is
//     {.name = "F2 move", .fixture = Host, .before = [] { InAreaOne(); Keys("1\r2\r"); },
//      .run = [] { fe::dir::MoveEntries(); return 0; },
//      .state = [](const ScratchHost& h, std::string& why) { return StateOf(h,
//          {{{"c/FILES/ONE/DIR.QLM", {old}}, {"c/FILES/ONE/A.TXT", {data}}, ...},
//           {{"c/FILES/ONE/DIR.QLM", {marked}}, {"c/FILES/TWO/A.TXT", {data}}, ...}}, why); }}
// with the file and its entry in one area in each state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault_seam.h"
#include "tests/support/scratch_host.h"

namespace faultloop {

// What a run of the operation showed.
struct Shown {
    bool returned = false;            // the operation came back
    bool ended = false;               // the program ended (EndProgram or the runtime error)
    bool keysUsedUp = false;          // a screen waited for a key after the script
    int code = 0;                     // the exit code, or what the operation answered
    std::string text;                 // what the end printed
    std::vector<std::string> screens; // the screen at each pause and at the end
    std::string output;               // standard output and standard error
    std::string problem;              // an unexpected exception
};

// The state a run left, as the row's check reads it.
enum State : int {
    kNeither = -1, // torn, lost, doubled: anything but the two states
    kOld = 0,      // as before the operation
    kNew = 1,      // as the operation makes it
    kTwice = 2,    // the operation applied twice (one that adds, run again on its new state)
    kStopped = 3,  // between the two, as a kill may leave it (a transfer's copy without its entry):
                  // whole, never left by a failure, and taken on to the new state by the next start
};

// How the operation's failures reach the operator.
enum class Report {
    kShown,     // every failure is shown
    kUnchecked, // single user-record reads and writes: only the files are checked
};

struct Operation {
    std::string name = {};
    // Lays the files out on the fresh host (in the parent).
    std::function<void(testsupport::ScratchHost&)> fixture = {};
    // The program's state before the operation, in the child, not armed: the loads and opens of
    // the start-up, the key script.
    std::function<void()> before = {};
    // The operation, armed. Its answer: qlmtool's exit code, else 0.
    std::function<int()> run = {};
    // The state the files are in; why says what is wrong with them.
    std::function<State(const testsupport::ScratchHost&, std::string& why)> state = {};
    // What running it again on its new state makes: kNew (it changes nothing more), kTwice (it
    // changes the files once more: an add), kOld (a toggle).
    State again = kNew;
    Report report = Report::kShown;
    // Screen texts that show a failure besides "DOS error N" and the runtime error.
    std::vector<std::string> failureTexts = {};
    // Calls whose failure the program keeps silent (erasing an old backup).
    std::function<bool(const dos::seam::Call&)> silent = {};
    // The next start before the operation is run again with no fault; by default before.
    std::function<void()> nextStart = {};
    // Files a kill may leave that the next start does not remove, since qlmtool check reports
    // them instead (a moved file's source left beside its entry in the destination): true when
    // the files below the host's root that a run without a fault does not leave (extra) are
    // such files; why says what is wrong with them.
    std::function<bool(const testsupport::ScratchHost&, const std::vector<std::string>& extra,
                       std::string& why)>
        leftBehind = {};
};

enum class Mode { kEio, kEnospc, kKill };
const char* ModeName(Mode mode);

// Runs the loop of one mode on the operation, failing the test for each run that breaks a rule.
void RunLoop(const Operation& op, Mode mode);

// The regular files below the host's root, as paths relative to it, sorted.
std::vector<std::string> FilesOf(const testsupport::ScratchHost& host);

// Checks of a state: one file against the contents it may have (an empty optional: absent).
using Bytes = std::string;
struct FileIs {
    std::string path; // relative to the host root: "c/QLM/FILEAREA.QLM"
    std::vector<std::optional<Bytes>> allowed;
};
// The first of states whose every file holds one of its allowed contents; kNeither when none
// does, with why naming what each file holds.
State StateOf(const testsupport::ScratchHost& host, const std::vector<std::vector<FileIs>>& states,
              std::string& why);

// A file whose records are each rewritten in place (a global cost, a global change): every
// record old or new is kOld, all of them new kNew; a torn, lost or added record is kNeither.
State InPlace(const testsupport::ScratchHost& host, const std::string& file,
              const std::vector<Bytes>& old, const std::vector<Bytes>& made, std::string& why);

// The run of an operation of the screens, which answers nothing.
template <auto operation> int Screen() {
    operation();
    return 0;
}

// The table's rows as test parameters: every row in every mode.
struct Case {
    const Operation* op;
    Mode mode;
};
std::vector<Case> Cases(const std::vector<Operation>& ops);
std::string CaseName(const ::testing::TestParamInfo<Case>& info);
void PrintTo(const Case& c, std::ostream* out);

} // namespace faultloop

// One test for every row and mode of a table, so that ctest runs them side by side.
#define QLM_FAULT_LOOP_TESTS(Suite, operations)                                                    \
    class Suite : public ::testing::TestWithParam<faultloop::Case> {};                             \
    TEST_P(Suite, EveryCallFailedAndKilledInTurn) {                                                \
        faultloop::RunLoop(*GetParam().op, GetParam().mode);                                       \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Loop, Suite, ::testing::ValuesIn(faultloop::Cases(operations)),       \
                             faultloop::CaseName)
