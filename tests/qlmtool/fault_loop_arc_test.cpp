// qlmtool arc extract in the fault loop (tests/support/fault_loop.h), run in the test's own
// process: every file call failed in turn with EIO and with ENOSPC, and a kill at each, on an
// archive of three small members of different methods extracted into a directory that already
// holds a file of one member's name. A failure must end in a non-zero exit with its line on
// standard error; the next extraction removes the work file a kill left.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "qlmtool/subcommands.h"
#include "tests/fileeditor/fault_arc.h"
#include "tests/fileeditor/fault_host.h"
#include "tests/support/fault_loop.h"

namespace {

using faultloop::Operation;
using namespace faulthost;
using namespace faultarc;

// As qlmtool's main sets it up.
void AsTheTool() { platform::RuntimeErrorsToStandardError(); }

// The archive in area 1, extracted into area 2, which holds a TWO.TXT of its own.
void Games(ScratchHost& host) {
    Host(host);
    host.Put("C:\\FILES\\ONE\\GAMES.ARC", kGames);
    host.Put("C:\\FILES\\TWO\\TWO.TXT", kOldTwo);
}

State Extracted(const ScratchHost& host, std::string& why) {
    return MembersState(host, "c/FILES/TWO/", {"DIR.QLM", "X.TXT"},
                        {{"ONE.TXT", std::nullopt, kOne},
                         {"TWO.TXT", kOldTwo, kTwo},
                         {"THREE.TXT", std::nullopt, kThree}},
                        why);
}

const std::vector<Operation> kOperations = {
    {.name = "qlmtool arc extract",
     .fixture = Games,
     .before = AsTheTool,
     .run =
         [] {
             return tool::Arc({"arc", "extract", "C:\\FILES\\ONE\\GAMES.ARC", "C:\\FILES\\TWO"});
         },
     .state = Extracted},
    // Linux paths, relative to the home: the work files are found and removed there as well.
    {.name = "qlmtool arc extract, Linux paths",
     .fixture = Games,
     .before = AsTheTool,
     .run =
         [] {
             return tool::Arc({"arc", "extract", "../FILES/ONE/GAMES.ARC", "../FILES/TWO"});
         },
     .state = Extracted},
};

QLM_FAULT_LOOP_ARC_TESTS(QlmtoolArcFaults, kOperations, [](const Operation&) { return 0; });

} // namespace
