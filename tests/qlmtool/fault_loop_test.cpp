// qlmtool's upkeep commands in the fault loop (tests/support/fault_loop.h), run in the test's own
// process on the file editor's small directory host: a failure must end in a non-zero exit with
// its line on standard error, never in a zero one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "qlmtool/subcommands.h"
#include "tests/fileeditor/fault_host.h"
#include "tests/support/fault_loop.h"

namespace {

using faultloop::Operation;
using namespace faulthost;

// As qlmtool's main sets it up.
void AsTheTool() { platform::RuntimeErrorsToStandardError(); }

const std::vector<Operation> kOperations = {
    {.name = "qlmtool pack",
     .fixture = Host,
     .before = AsTheTool,
     .run =
         [] {
             return tool::Pack({"pack", "1"});
         },
     .state = CompactedState},
    {.name = "qlmtool sort",
     .fixture = Host,
     .before = AsTheTool,
     .run =
         [] {
             return tool::Sort({"sort", "1"});
         },
     .state = SortedState},
    {.name = "qlmtool upper",
     .fixture = Host,
     .before = AsTheTool,
     .run =
         [] {
             return tool::Upper({"upper", "1"});
         },
     .state = UpperState},
};

QLM_FAULT_LOOP_TESTS(QlmtoolFaults, kOperations);

} // namespace
