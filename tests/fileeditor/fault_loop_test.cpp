// The file editor's writing operations in the fault loop (tests/support/fault_loop.h): every
// file call of each failed in turn with EIO and with ENOSPC, and a kill at each, on a small host.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileeditor/arc/archive_menu.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/areas/area_menu.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/sort_keys.h"
#include "fileeditor/directory/entry_edit.h"
#include "fileeditor/shell/area_picker.h"
#include "fileeditor/shell/file_editor.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/fileeditor/fault_host.h"
#include "tests/support/fault_loop.h"

namespace {

using faultloop::FileIs;
using faultloop::Operation;
using faultloop::State;
using testsupport::ScratchHost;
using namespace faulthost;
using arctest::EncodeMember;
using arctest::EndMarker;

// The picker's screen, as the area menu and the catalog prompt find it.
void AtThePicker() {
    // The clock is fixed before anything is drawn or run, so the date an operation stamps equals
    // kToday in the states below. The picker is reset as well, so that each run starts from the
    // same screen.
    headless::FixClock(&kClock);
    fe::shell::ResetPicker();
    fe::areas::SetCurrentArea(1);
    fe::shell::DrawPickerScreen();
}

void Keys(std::string_view keys) { headless::Keys(keys); }
void Key(uint8_t scan) { headless::ExtendedKey(scan); }

// True when the call's file name ends in the given name, so a full path matches its last part. The
// length is tested first because the subtraction is unsigned and would wrap for a shorter name.
// Only the tail counts: "B.TXT" would match AB.TXT too.
bool Named(const dos::seam::Call& c, std::string_view name) {
    return c.name.size() >= name.size() &&
           c.name.compare(c.name.size() - name.size(), name.size(), name) == 0;
}

// The catalog's lines of one entry (written out from the catalog's layout).
std::string CatalogEntry(int area, int entry, const char* field, const char* description) {
    // The download count and the date are fixed text, so this describes only entries with 2
    // downloads dated June 15, 1987. The area and entry numbers count from 1.
    return "Area #: " + std::to_string(area) + "  File #: " + std::to_string(entry) + "  " + field +
           "  Dloads: 2  Date: Mon. June 15, 1987\r\n" + description + "\r\n\r\n";
}

// The members stand back to back with a single end marker after the last. MAKE below picks the
// second of them, so their order matters to its keys and to its expected archive.
const std::string kGames = EncodeMember("ONE.TXT", 2, "the first member") +
                           EncodeMember("TWO.TXT", 2, "the second member") + EndMarker();

// Each row sets up the host, scripts the keys in .before, makes the call in .run and then sorts
// what is on disk into kOld, kNew or kNeither, with the reason in why. StateOf answers kOld for
// the first set of files listed and kNew for the second; a file with several contents in braces
// may hold any one of them. Rows with kTwice change the host again when they are run a second
// time.
const std::vector<Operation> kOperations = {
    {.name = "F7 sort",
     .fixture = Host,
     .before = InAreaOne,
     .run = [] { return fe::dir::SortDirectory(kAreaOne) ? 0 : 1; },
     .state = SortedState,
     .again = faultloop::kTwice},
    {.name = "F10 compaction",
     .fixture = Host,
     .before = InAreaOne,
     .run = [] { return fe::dir::CompactDirectory(kAreaOne) ? 0 : 1; },
     .state = CompactedState,
     .again = faultloop::kTwice},
    {.name = "F4 add",
     .fixture =
         [](ScratchHost& host) {
             // The standard host is cut down so that NEW.TXT lies in the area without an entry:
             // three other files go, and DIR.QLM is rewritten to list ABC.TXT alone.
             Host(host);
             for (const char* f : {"ZIP.ARC", "ABC.ARC", "B.TXT"})
                 std::filesystem::remove(host.Native(std::string("C:\\FILES\\ONE\\") + f));
             host.Put("C:\\FILES\\ONE\\DIR.QLM", Dir({Entry("ABC.TXT", "A text")}));
             host.Put("C:\\FILES\\ONE\\NEW.TXT", "new");
         },
     .before =
         [] {
             InAreaOne();
             // The file's name is not typed, only its description, which has to stay the same as
             // the one given to Added below.
             Keys("\rA new file\rY");
         },
     .run = faultloop::Screen<fe::dir::AddEntry>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The new entry goes at the end of DIR.QLM, and the area's date in the area list is a
             // second write to another file. A stop between the two leaves the entry with the list
             // unstamped, so the new state takes both lists. A stamped list without the entry fits
             // neither state and fails.
             const rec::FileRecord added = Added("NEW.TXT", "A new file");
             std::vector<rec::AreaRecord> stamped = kAreas;
             stamped[0].LastFileDate = kToday;
             const std::string old = Dir({Entry("ABC.TXT", "A text")});
             return faultloop::StateOf(
                 host,
                 {{{kDirQlm, {old}}, {kList, {List(kAreas)}}},
                  {{kDirQlm, {old + Bytes(added)}}, {kList, {List(stamped), List(kAreas)}}}},
                 why);
         }},
    {.name = "F5 mark and erase",
     .fixture = Host,
     .before =
         [] {
             // Entry 5 is B.TXT, which is marked[4] below, since the typed number counts from 1.
             InAreaOne();
             Keys("5\rY\r");
         },
     .run = faultloop::Screen<fe::dir::DeleteEntry>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The marked record keeps its place: its name becomes DELETED and its description
             // empty, while the number of records stays the same. Shortening the file is left to
             // other operations, so a missing record would be an error here.
             std::vector<rec::FileRecord> marked = kEntries;
             marked[4].FileName = "DELETED";
             marked[4].Description.clear();
             // B.TXT is watched beside the directory. Before the mark it has to be there with its
             // data; after the mark it may be gone or still whole, but never cut short. The
             // .silent rule of this row names the same file, since a failure there is not reported
             // to the operator.
             const std::string file = "c/FILES/ONE/B.TXT";
             const std::string data = "data of B.TXT";
             // The erase of the file never reports an error: the entry may go without it.
             return faultloop::StateOf(host,
                                       {{{kDirQlm, {Dir(kEntries)}}, {file, {data}}},
                                        {{kDirQlm, {Dir(marked)}}, {file, {std::nullopt, data}}}},
                                       why);
         },
     .silent = [](const dos::seam::Call& c) { return Named(c, "B.TXT"); }},
    {.name = "F6 modify",
     .fixture = Host,
     .before =
         [] {
             InAreaOne();
             // The first 2 is the entry, changed[1] below, and the second 2 chooses the field that
             // takes the text, which the expected record shows to be its description. F10 then
             // leaves the dialog.
             Keys("2\r2Changed\r");
             Key(headless::kF10);
         },
     .run = faultloop::Screen<fe::dir::ModifyEntry>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             std::vector<rec::FileRecord> changed = kEntries;
             changed[1].Description = "Changed";
             return faultloop::InPlace(host, kDirQlm, Records(kEntries), Records(changed), why);
         }},
    {.name = "F8 global cost",
     .fixture = Host,
     .before =
         [] {
             InAreaOne();
             Keys("263\r"); // 263 is stored as its low 8 bits, 7
         },
     .run = faultloop::Screen<fe::dir::SetGlobalCost>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The cost is set in each entry of the directory and no other field may differ, so
             // the expected records are the old ones with Cost alone replaced.
             return faultloop::InPlace(
                 host, kDirQlm, Records(kEntries),
                 Records(Changed(kEntries, [](rec::FileRecord& e) { e.Cost = 7; })), why);
         }},
    {.name = "C upper case",
     .fixture = Host,
     .before = InAreaOne,
     .run = faultloop::Screen<fe::dir::UpperCaseNames>,
     .state = UpperState},
    {.name = "area add",
     .fixture = Host,
     .before =
         [] {
             AtThePicker();
             // The answers are the description, the directory and two numbers, of which only the
             // 20 goes into the expected record. C:\FILES\NEW does not exist at first, so the
             // first run also has to make it.
             Keys("New Area\rC:\\FILES\\NEW\r10\r20\r");
         },
     .run = faultloop::Screen<fe::areas::AddArea>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The dialog stamps the time after its waits, which are longer on a second run
             // (the directory is there then): any second of those will do.
             rec::AreaRecord added = Area("New Area", "C:\\FILES\\NEW", 20);
             // Today's date is known because the clock is fixed. The time is not, so it is filled
             // in below from each record that was found.
             added.LastFileDate = kToday;
             const std::string old = List(kAreas);
             const std::string has = testsupport::ReadFile(host.Root() / kList);
             const std::string dir = "c/FILES/NEW/DIR.QLM";
             const bool dirMade = std::filesystem::exists(host.Root() / dir);
             // The old list has to be an unchanged prefix, and what follows it a whole number of
             // records. The length is compared first, which keeps the unsigned subtraction from
             // wrapping when the file is shorter than the old list.
             if (has.size() < old.size() || has.compare(0, old.size(), old) != 0 ||
                 (has.size() - old.size()) % rec::kAreaRecordSize != 0) {
                 why = "FILEAREA.QLM lost its areas or holds a torn record";
                 return faultloop::kNeither;
             }
             const size_t appended = (has.size() - old.size()) / rec::kAreaRecordSize;
             // Each appended record is decoded only to borrow its time. The expected record is
             // then encoded with that time and compared byte for byte, so a wrong value in any
             // other field shows. The borrowed time has to lie from 140509 to 140530, both
             // included.
             for (size_t i = 0; i < appended; ++i) {
                 const auto* raw = reinterpret_cast<const uint8_t*>(has.data() + old.size() +
                                                                    i * rec::kAreaRecordSize);
                 const rec::AreaRecord r = rec::DecodeAreaRecord(raw);
                 added.LastFileTime = r.LastFileTime;
                 if (List({added}) !=
                         std::string(reinterpret_cast<const char*>(raw), rec::kAreaRecordSize) ||
                     r.LastFileTime < 140509 || r.LastFileTime > 140530) {
                     why = "the added area " + std::to_string(i + 1) + " is not the one typed";
                     return faultloop::kNeither;
                 }
             }
             // A record may only appear once its directory has an empty DIR.QLM. The reverse is
             // allowed: DIR.QLM made and no record added still counts as the old state, as after a
             // kill between the two steps. More than two records would mean that one run had added
             // twice.
             if (appended > 2 || (appended > 0 && !dirMade) ||
                 (dirMade && testsupport::ReadFile(host.Root() / dir) != "")) {
                 why = std::to_string(appended) + " areas added, DIR.QLM " +
                       (dirMade ? "made" : "not made");
                 return faultloop::kNeither;
             }
             // The count is itself the state: 0 is kOld, 1 is kNew and 2 is kTwice. This relies on
             // the enumerators standing in that order.
             return State(appended);
         },
     .again = faultloop::kTwice,
     .failureTexts = {"Area not added"}},
    {.name = "area delete",
     .fixture = Host,
     .before =
         [] {
             AtThePicker();
             // The key names a position, not a particular area. On a second run the same 2 deletes
             // whichever area has moved up into that place.
             Keys("2\r");
         },
     .run = faultloop::Screen<fe::areas::DeleteArea>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The list and its backup are judged together, with the older backup as the starting
             // content. The two nested Without calls give the list after a second run, which
             // removes number 2 from the already shortened list.
             return Rebuilt(host, kList, kListBackup, List(kAreas), kOlderList,
                            List(Without(kAreas, 2)), List(Without(Without(kAreas, 2), 2)), why);
         },
     .again = faultloop::kTwice},
    {.name = "area modify",
     .fixture = Host,
     .before =
         [] {
             AtThePicker();
             // Area 2 is renamed[1] below; the 1 chooses the field, which the expected record
             // shows to be the description.
             Keys("2\r1Renamed\r");
             Key(headless::kF10);
         },
     .run = faultloop::Screen<fe::areas::ModifyArea>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // Only two contents are accepted, the whole old list and the whole list with the new
             // description. A record that is partly written matches neither.
             std::vector<rec::AreaRecord> renamed = kAreas;
             renamed[1].Description = "Renamed";
             return faultloop::StateOf(
                 host, {{{kList, {List(kAreas)}}}, {{kList, {List(renamed)}}}}, why);
         }},
    {.name = "catalog",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             // An older catalog is put in place so that a failed build can be told from a finished
             // one. It has to survive untouched until the new one is complete.
             host.Put("CATALOG.NEW", "the older catalog\r\n");
         },
     .before =
         [] {
             // F4 opens the catalog prompt from the picker and 100 answers it. The last Enter is
             // for the picker, which is waiting again after the build: it chooses the area under
             // the bar and so ends PickArea.
             AtThePicker();
             Key(headless::kF4);
             Keys("100\r\r");
         },
     .run = faultloop::Screen<fe::shell::PickArea>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             const std::string has = testsupport::ReadFile(host.Root() / "c/QLM/CATALOG.NEW");
             if (has == "the older catalog\r\n") return faultloop::kOld;
             // The entries of area 1 are numbered 1, 2, 4 and 5. The number is the entry's place
             // in DIR.QLM, so an entry that is not listed leaves a gap and does not shift the
             // later ones.
             const std::string lines[] = {
                 std::string(31, ' ') + "<< Quillmere >>\r\n",
                 "File Catalog Listing: CURRENT AS OF [ Mon. June 15, 1987 ]\r\n",
                 CatalogEntry(1, 1, "<< ZIP     .ARC >>", "An archive"),
                 CatalogEntry(1, 2, "<< ABC     .ARC >>", "Letters"),
                 CatalogEntry(1, 4, "<< ABC     .TXT >>", "A text"),
                 CatalogEntry(1, 5, "<< B       .TXT >>", "Bee"),
             };
             for (const std::string& l : lines)
                 if (has.find(l) == std::string::npos) {
                     why = "CATALOG.NEW lacks " + l;
                     return faultloop::kNeither;
                 }
             // Area 2's entry has to be the very end of the file, not just somewhere in it. A
             // catalog cut off in its last lines, or with something written after them, is caught
             // here.
             const std::string last = CatalogEntry(2, 1, "<< X       .TXT >>", "Ex");
             if (has.size() < last.size() ||
                 has.compare(has.size() - last.size(), last.size(), last)) {
                 why = "CATALOG.NEW does not end with area 2's entry";
                 return faultloop::kNeither;
             }
             return faultloop::kNew;
         }},
    {.name = "MAKE",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             host.Put("C:\\FILES\\ONE\\GAMES.ARC", kGames);
         },
     .before =
         [] {
             InAreaOne();
             // Item 3 of the menu is chosen, then member 2, and 0 ends the choice of members.
             // Pick's first argument is the item the menu stands on, so it is 3 when moving on to
             // item 7, the last one.
             Keys("GAMES\r" + Pick(6, 3) + "2\r0\r" + Pick(3, 7));
         },
     .run =
         [] {
             fe::arc::OpenArchiveMenu(kAreaOne, fe::dir::OpenDirectoryFile());
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The new archive has to equal the second member's own encoding followed by an end
             // marker, so the member is carried over unchanged. Its name QLM-GAME has eight
             // characters, the most a DOS name takes, which is why the S of GAMES is gone.
             const std::string made = EncodeMember("TWO.TXT", 2, "the second member") + EndMarker();
             return faultloop::StateOf(host,
                                       {{{"c/FILES/ONE/QLM-GAME.ARC", {std::nullopt}}},
                                        {{"c/FILES/ONE/QLM-GAME.ARC", {made}}}},
                                       why);
         },
     .failureTexts = {"Cannot open extract file."}},
    // A read-only area's READ: its one write is the member's copy in the home, which never
    // takes a name; the area stays as it is.
    {.name = "READ from a read-only area",
     .fixture =
         [](ScratchHost& host) {
             // The permissions are replaced, not added to, so the three files can be read but no
             // longer written. The archive is put there first, because it could not be written
             // afterwards.
             Host(host);
             host.Put("C:\\FILES\\TWO\\GAMES.ARC", kGames);
             for (const char* f : {"DIR.QLM", "X.TXT", "GAMES.ARC"})
                 std::filesystem::permissions(host.Native(std::string("C:\\FILES\\TWO\\") + f),
                                              std::filesystem::perms::owner_read);
         },
     .before =
         [] {
             headless::FixClock(&kClock);
             fe::areas::ReloadAreaTable();
             fe::areas::SetCurrentArea(2);
             // Both conditions are checked before the run. If the area opened for writing after
             // all, the row would exercise the ordinary READ and prove nothing about this one.
             if (fe::dir::OpenDirectoryOrReadOnly("C:\\FILES\\TWO") != 0 ||
                 !fe::dir::DirectoryReadOnly())
                 throw std::runtime_error("area 2 is not open read-only");
             // After the text, and after a READ that failed: Escape, then the last item.
             Keys("GAMES\r" + Pick(6, 4) + "TWO.TXT\r \x1b" + Pick(1, 7));
         },
     .run =
         [] {
             // The directory file passed on belongs to area 2, which .before has opened.
             fe::arc::OpenArchiveMenu("C:\\FILES\\TWO", fe::dir::OpenDirectoryFile());
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // With a single set of files listed, StateOf can only answer kOld or kNeither. The
             // directory and the archive have to be unchanged, and no copy of the member may be
             // left in the area or, as QLMREAD.$$$, in the home.
             const State s = faultloop::StateOf(
                 host,
                 {{{"c/FILES/TWO/DIR.QLM", {Dir({Entry("X.TXT", "Ex")})}},
                   {"c/FILES/TWO/GAMES.ARC", {kGames}},
                   {"c/FILES/TWO/TWO.TXT", {std::nullopt}},
                   {"c/QLM/QLMREAD.$$$", {std::nullopt}}}},
                 why);
             return s == faultloop::kOld ? faultloop::kNew : s; // nothing to change: one state
         },
     .failureTexts = {"Cannot open extract file."}},
    {.name = "start-up from TEMPAREA.QLM",
     .fixture =
         [](ScratchHost& host) {
             // The area list exists only under its work name, as when a rewrite has removed the
             // old list and not yet renamed the new one. Start-up has to finish that step.
             Host(host);
             std::filesystem::remove(host.Root() / kList);
             host.Put("TEMPAREA.QLM", List(kAreas));
         },
     .before = [] { Key(headless::kF10); },
     .run =
         [] {
             // The argument vector holds the program's name and the closing null, so no area is
             // named on the command line and the picker waits for keys. The name is an array
             // because argv needs a pointer to writable characters.
             char program[] = "qlmfe";
             char* argv[] = {program, nullptr};
             return fe::shell::RunFileEditor(1, argv);
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The records have to be under exactly one of the two names. Both files present, or
             // both missing, is neither state.
             const char* work = "c/QLM/TEMPAREA.QLM";
             return faultloop::StateOf(host,
                                       {{{kList, {std::nullopt}}, {work, {List(kAreas)}}},
                                        {{kList, {List(kAreas)}}, {work, {std::nullopt}}}},
                                       why);
         }},
    {.name = "start-up from DIR.TMP",
     .fixture =
         [](ScratchHost& host) {
             // The same situation for the directory of area 1: its entries exist only in DIR.TMP.
             Host(host);
             std::filesystem::remove(host.Root() / kDirQlm);
             host.Put("C:\\FILES\\ONE\\DIR.TMP", Dir(kEntries));
         },
     .before =
         [] {
             // Enter chooses area 1, where the bar starts. The first F10 leaves its file list and
             // the second leaves the picker, as the single F10 does in the row above.
             Keys("\r");
             Key(headless::kF10);
             Key(headless::kF10);
         },
     .run =
         [] {
             char program[] = "qlmfe";
             char* argv[] = {program, nullptr};
             return fe::shell::RunFileEditor(1, argv);
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // As with the area list, the entries have to be whole under one name and absent under
             // the other.
             const char* work = "c/FILES/ONE/DIR.TMP";
             return faultloop::StateOf(host,
                                       {{{kDirQlm, {std::nullopt}}, {work, {Dir(kEntries)}}},
                                        {{kDirQlm, {Dir(kEntries)}}, {work, {std::nullopt}}}},
                                       why);
         }},
};

QLM_FAULT_LOOP_TESTS(FileEditorFaults, kOperations);

} // namespace
