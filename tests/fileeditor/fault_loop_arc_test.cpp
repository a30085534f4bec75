// The archive menu's writing operations in the fault loop (tests/support/fault_loop.h): EXTRACT,
// GET-ONE and READ's copy of a member, every file call failed in turn with EIO and with ENOSPC,
// and a kill at each, on an archive of three small members of different methods in an area that
// already holds a file of one member's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fileeditor/arc/archive_menu.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/fileeditor/fault_arc.h"
#include "tests/fileeditor/fault_host.h"
#include "tests/support/fault_loop.h"

namespace {

using faultloop::Operation;
using testsupport::ScratchHost;
using namespace faulthost;
using namespace faultarc;

void Keys(std::string_view keys) { headless::Keys(keys); }

// The next start through the file list of area 1: the open of the area alone has removed what
// a kill left, before the archive menu runs.
void InAreaOneCleared() {
    InAreaOne();
    if (!dos::LeftArrivals(kAreaOne).empty())
        throw std::runtime_error("opening area 1 left the work file " +
                                 dos::LeftArrivals(kAreaOne).front());
}

// The same state without the open of the area: what a kill left is the extraction's to remove.
void AreaOneNotOpened() {
    headless::FixClock(&kClock);
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(1);
}

int ArchiveMenu() {
    fe::arc::OpenArchiveMenu(kAreaOne, fe::dir::OpenDirectoryFile());
    return 0;
}

void Games(ScratchHost& host) {
    Host(host);
    host.Put("C:\\FILES\\ONE\\GAMES.ARC", kGames);
    host.Put("C:\\FILES\\ONE\\TWO.TXT", kOldTwo);
}

const std::string kArea = "c/FILES/ONE/";
const std::vector<std::string> kAreaFiles = {"ABC.ARC", "ABC.TXT",   "B.TXT",  "DIR.BAK",
                                             "DIR.QLM", "GAMES.ARC", "ZIP.ARC"};

// READ of a member of one line: the viewer's page is kept as SHOWN.TXT in the home, so that the
// state tells a member shown from one that was not; the key after it ends the viewer, and the
// menu's wait after that ends the run.
struct LeftTheMenu {};
std::string shown;

void Read(const std::string& member) {
    headless::OnKeysExhausted([waits = 0]() mutable {
        if (++waits > 1) throw LeftTheMenu{};
        shown = headless::RowText(1);
        shown.erase(shown.find_last_not_of(' ') + 1);
        headless::Keys(" ");
    });
    Keys("GAMES\r" + Pick(6, 4) + member + "\r");
}

int ShowMember() {
    try {
        ArchiveMenu();
    } catch (const LeftTheMenu&) {
    }
    if (!shown.empty()) testsupport::WriteFile("SHOWN.TXT", shown);
    return 0;
}

// The area as before, TWO.TXT the operator's own; the member shown whole (kNew) or not at all.
State ReadState(const ScratchHost& host, const std::string& member, std::string& why) {
    const State area = MembersState(host, kArea, kAreaFiles, {{"TWO.TXT", kOldTwo, kOldTwo}}, why);
    if (area == faultloop::kNeither) return area;
    const std::filesystem::path marker = host.Home() / "SHOWN.TXT";
    if (!std::filesystem::exists(marker)) return faultloop::kOld;
    const std::string line = member.substr(0, member.size() - 2);
    if (testsupport::ReadFile(marker) == line) return faultloop::kNew;
    why = "READ showed \"" + testsupport::ReadFile(marker) + "\"";
    return faultloop::kNeither;
}

const std::vector<Operation> kOperations = {
    {.name = "EXTRACT",
     .fixture = Games,
     .before =
         [] {
             InAreaOne();
             Keys("GAMES\r" + Pick(6, 1) + Pick(1, 7));
         },
     .run = ArchiveMenu,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return MembersState(host, kArea, kAreaFiles,
                                 {{"ONE.TXT", std::nullopt, kOne},
                                  {"TWO.TXT", kOldTwo, kTwo},
                                  {"THREE.TXT", std::nullopt, kThree}},
                                 why);
         },
     .failureTexts = {"Cannot open extract file."},
     .nextStart =
         [] {
             InAreaOneCleared();
             Keys("GAMES\r" + Pick(6, 1) + Pick(1, 7));
         }},
    {.name = "GET-ONE",
     .fixture = Games,
     .before =
         [] {
             InAreaOne();
             Keys("GAMES\r" + Pick(6, 2) + "two.txt\r" + Pick(2, 7));
         },
     .run = ArchiveMenu,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return MembersState(host, kArea, kAreaFiles, {{"TWO.TXT", kOldTwo, kTwo}}, why);
         },
     .failureTexts = {"Cannot open extract file."},
     .nextStart =
         [] {
             AreaOneNotOpened();
             Keys("GAMES\r" + Pick(6, 2) + "two.txt\r" + Pick(2, 7));
         }},
    // The member shown and its copy removed: the area as before.
    {.name = "READ",
     .fixture = Games,
     .before =
         [] {
             InAreaOne();
             Read("three.txt");
         },
     .run = ShowMember,
     .state = [](const ScratchHost& host,
                 std::string& why) { return ReadState(host, kThree, why); },
     .failureTexts = {"Cannot open extract file."},
     .nextStart =
         [] {
             InAreaOneCleared();
             Read("three.txt");
         }},
    // A file of the member's name is there: READ shows the member from a copy under another name.
    {.name = "READ beside a file of its name",
     .fixture = Games,
     .before =
         [] {
             InAreaOne();
             Read("two.txt");
         },
     .run = ShowMember,
     .state = [](const ScratchHost& host, std::string& why) { return ReadState(host, kTwo, why); },
     .failureTexts = {"Cannot open extract file."},
     .nextStart =
         [] {
             AreaOneNotOpened();
             Read("two.txt");
         }},
};

// READ's copy stays as its work file when its removal is the call that fails; the next open of
// the area, or the next extraction, removes it.
int LeftByFailures(const Operation& op) { return op.name.starts_with("READ") ? 1 : 0; }

QLM_FAULT_LOOP_ARC_TESTS(ArchiveMenuFaults, kOperations, LeftByFailures);

} // namespace
