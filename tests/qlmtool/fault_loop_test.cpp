// qlmtool's upkeep commands in the fault loop (tests/support/fault_loop.h), run in the test's own
// process on the file editor's small directory host: a failure must end in a non-zero exit with
// its line on standard error, never in a zero one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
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
    {.name = "qlmtool pack after a rebuild cut short",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             std::filesystem::remove(host.Root() / kDirQlm);
             host.Put("C:\\FILES\\ONE\\DIR.TMP", Dir(kEntries));
         },
     .before = AsTheTool,
     .run =
         [] {
             return tool::Pack({"pack", "1"});
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             const char* work = "c/FILES/ONE/DIR.TMP";
             // DIR.TMP finished as DIR.QLM and not packed yet (a DIR.TMP now is the pack's own).
             if (faultloop::StateOf(
                     host, {{{kDirQlm, {Dir(kEntries)}}, {kDirBak, {kOlderBackup, Dir(kEntries)}}}},
                     why) == faultloop::kOld)
                 return faultloop::kOld;
             return faultloop::StateOf(
                 host,
                 {{{kDirQlm, {std::nullopt}}, {work, {Dir(kEntries)}}},
                  {{kDirQlm, {Dir({kEntries[0], kEntries[1], kEntries[3], kEntries[4]})}},
                   {kDirBak, {Dir(kEntries)}},
                   {work, {std::nullopt}}}},
                 why);
         }},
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
    {.name = "qlmtool import",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             host.Put("C:\\FILES\\ONE\\NEW1.TXT", "one");
             host.Put("C:\\FILES\\ONE\\NEW2.DOC", "two");
             host.Put("C:\\FILES\\ONE\\NEW3.TXT", "three");
             host.Put("C:\\FILES\\ONE\\FILES.BBS", "NEW2.DOC  A described file\r\n");
         },
     .before =
         [] {
             AsTheTool();
             headless::FixClock(&kClock);
         },
     .run =
         [] {
             return tool::Import({"import", "1"});
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // All three entries in one write, in name order; the area stamped after them.
             const std::string added =
                 Dir({Added("NEW1.TXT", ""), Added("NEW2.DOC", "A described file"),
                      Added("NEW3.TXT", "")});
             std::vector<rec::AreaRecord> stamped = kAreas;
             stamped[0].LastFileDate = kToday;
             return faultloop::StateOf(
                 host,
                 {{{kDirQlm, {Dir(kEntries)}}, {kList, {List(kAreas)}}},
                  {{kDirQlm, {Dir(kEntries) + added}}, {kList, {List(stamped), List(kAreas)}}}},
                 why);
         }},
    {.name = "qlmtool export",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             host.Put("C:\\FILES\\TWO\\FILES.BBS", "the old list\r\n");
         },
     .before = AsTheTool,
     .run =
         [] {
             return tool::Export({"export", "1", "C:\\FILES\\TWO\\FILES.BBS"});
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The names as stored in 12 columns, a blank, the description; DELETED left out.
             const std::string exported = "zip.arc      An archive\r\n"
                                          "ABC.ARC      Letters\r\n"
                                          "Abc.txt      A text\r\n"
                                          "b.txt        Bee\r\n";
             const char* list = "c/FILES/TWO/FILES.BBS";
             return faultloop::StateOf(
                 host, {{{list, {"the old list\r\n"}}}, {{list, {exported}}}}, why);
         }},
};

QLM_FAULT_LOOP_TESTS(QlmtoolFaults, kOperations);

} // namespace
