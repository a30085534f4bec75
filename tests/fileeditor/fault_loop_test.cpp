// The file editor's writing operations in the fault loop (tests/support/fault_loop.h): every
// file call of each failed in turn with EIO and with ENOSPC, and a kill at each, on a small host.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/areas/area_menu.h"
#include "fileeditor/directory/directory_file.h"
#include "fileeditor/directory/directory_sort.h"
#include "fileeditor/directory/entry_edit.h"
#include "fileeditor/shell/area_picker.h"
#include "fileeditor/shell/file_editor.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "tests/support/fault_loop.h"

namespace {

using faultloop::FileIs;
using faultloop::Operation;
using faultloop::State;
using testsupport::ScratchHost;

// Monday 15 June 1987, 14:05:09: the clock of every run.
const platform::ClockReading kClock{1987, 6, 15, 1, 14, 5, 9, 0};
constexpr double kToday = 198706151;

rec::FileRecord Entry(const std::string& name, const std::string& description, int cost = 5) {
    rec::FileRecord r;
    r.FileName = name;
    r.Description = description;
    r.Uploader = "Ann Uploader";
    r.DateAdded = kToday;
    r.TimeAdded = 120000;
    r.DownloadCount = 2;
    r.Cost = uint8_t(cost);
    // As read back: an edit keeps the bytes behind a text's length.
    uint8_t raw[rec::kFileRecordSize];
    rec::EncodeFileRecord(r, raw);
    return rec::DecodeFileRecord(raw);
}

std::string Bytes(const rec::FileRecord& r) {
    std::string out(rec::kFileRecordSize, '\0');
    rec::EncodeFileRecord(r, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

std::string Dir(const std::vector<rec::FileRecord>& entries) {
    std::string out;
    for (const auto& e : entries) out += Bytes(e);
    return out;
}

rec::AreaRecord Area(const std::string& description, const std::string& path, int access = 10) {
    rec::AreaRecord r;
    r.Description = description;
    r.AreaPath = path;
    r.UploadLevel = 10;
    r.AccessLevel = uint8_t(access);
    r.LastFileDate = 198701011;
    r.LastFileTime = 90000;
    uint8_t raw[rec::kAreaRecordSize];
    rec::EncodeAreaRecord(r, raw);
    return rec::DecodeAreaRecord(raw);
}

std::string List(const std::vector<rec::AreaRecord>& areas) {
    std::string out;
    for (const auto& a : areas) {
        std::string one(rec::kAreaRecordSize, '\0');
        rec::EncodeAreaRecord(a, reinterpret_cast<uint8_t*>(one.data()));
        out += one;
    }
    return out;
}

// The host: two areas on C:, the first with five entries (one marked) and an older DIR.BAK.
const std::vector<rec::AreaRecord> kAreas = {Area("Area One", "C:\\FILES\\ONE"),
                                             Area("Area Two", "C:\\FILES\\TWO"),
                                             Area("Area Three", "C:\\FILES\\THREE", 200)};
const std::vector<rec::FileRecord> kEntries = {
    Entry("zip.arc", "An archive"), Entry("ABC.ARC", "Letters"), Entry("DELETED", ""),
    Entry("Abc.txt", "A text"), Entry("b.txt", "Bee")};
const std::string kOlderBackup = Dir({Entry("OLD.TXT", "the backup before")});
const std::string kOlderList = List({Area("Old Area", "C:\\OLD")});

constexpr const char* kList = "c/QLM/FILEAREA.QLM";
constexpr const char* kListBackup = "c/QLM/FILEAREA.BAK";
constexpr const char* kDirQlm = "c/FILES/ONE/DIR.QLM";
constexpr const char* kDirBak = "c/FILES/ONE/DIR.BAK";
constexpr const char* kAreaOne = "C:\\FILES\\ONE";

void Host(ScratchHost& host) {
    host.Put("FILEAREA.QLM", List(kAreas));
    host.Put("FILEAREA.BAK", kOlderList);
    host.Put("C:\\FILES\\ONE\\DIR.QLM", Dir(kEntries));
    host.Put("C:\\FILES\\ONE\\DIR.BAK", kOlderBackup);
    for (const char* f : {"ZIP.ARC", "ABC.ARC", "ABC.TXT", "B.TXT"})
        host.Put(std::string("C:\\FILES\\ONE\\") + f, std::string("data of ") + f);
    host.Put("C:\\FILES\\TWO\\DIR.QLM", Dir({Entry("X.TXT", "Ex")}));
    host.Put("C:\\FILES\\TWO\\X.TXT", "x");
    host.Put("C:\\FILES\\THREE\\DIR.QLM", "");
}

// The program as the main loop leaves it for the file list of area 1.
void InAreaOne() {
    headless::FixClock(&kClock);
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(1);
    if (fe::dir::OpenDirectory(kAreaOne) != 0) throw std::runtime_error("no DIR.QLM in area 1");
}

// The picker's screen, as the area menu and the catalog prompt find it.
void AtThePicker() {
    headless::FixClock(&kClock);
    fe::shell::ResetPicker();
    fe::areas::SetCurrentArea(1);
    fe::shell::DrawPickerScreen();
}

void Keys(std::string_view keys) { headless::Keys(keys); }
void Key(uint8_t scan) { headless::ExtendedKey(scan); }

bool Named(const dos::seam::Call& c, std::string_view name) {
    return c.name.size() >= name.size() &&
           c.name.compare(c.name.size() - name.size(), name.size(), name) == 0;
}

// A file rebuilt through a work file with a backup: the old file (the backup the older one or,
// once kept, the old file), or the new file with the old one as backup; rebuilt once more, the
// file made again from the new one, which is then the backup.
State Rebuilt(const ScratchHost& host, const char* file, const char* backup, const std::string& old,
              const std::string& older, const std::string& made, const std::string& again,
              std::string& why) {
    return faultloop::StateOf(host,
                              {{{file, {old}}, {backup, {older, old}}},
                               {{file, {made}}, {backup, {old}}},
                               {{file, {again}}, {backup, {made}}}},
                              why);
}

// A file whose records are each rewritten in place: every record old or new (kOld), or all new.
State InPlace(const ScratchHost& host, const char* file, const std::vector<std::string>& old,
              const std::vector<std::string>& made, std::string& why) {
    const std::string has = testsupport::ReadFile(host.Root() / file);
    const size_t size = old.empty() ? 0 : old[0].size();
    if (has.size() != old.size() * size) {
        why = std::string(file) + " holds " + std::to_string(has.size()) + " bytes";
        return faultloop::kNeither;
    }
    bool allNew = true;
    for (size_t i = 0; i < old.size(); ++i) {
        const std::string r = has.substr(i * size, size);
        if (r == made[i]) continue;
        allNew = false;
        if (r != old[i]) {
            why = std::string(file) + " record " + std::to_string(i + 1) + " is torn";
            return faultloop::kNeither;
        }
    }
    return allNew ? faultloop::kNew : faultloop::kOld;
}

std::vector<std::string> Records(const std::vector<rec::FileRecord>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(Bytes(e));
    return out;
}

std::vector<rec::FileRecord> Changed(std::vector<rec::FileRecord> entries,
                                     void (*change)(rec::FileRecord&)) {
    for (auto& e : entries) change(e);
    return entries;
}

std::vector<rec::AreaRecord> Without(std::vector<rec::AreaRecord> areas, size_t n) {
    areas.erase(areas.begin() + long(n - 1));
    return areas;
}

// The catalog's lines of one entry (written out from the catalog's layout).
std::string CatalogEntry(int area, int entry, const char* field, const char* description) {
    return "Area #: " + std::to_string(area) + "  File #: " + std::to_string(entry) + "  " + field +
           "  Dloads: 2  Date: Mon. June 15, 1987\r\n" + description + "\r\n\r\n";
}

const std::vector<Operation> kOperations = {
    {.name = "F7 sort",
     .fixture = Host,
     .before = InAreaOne,
     .run = [] { return fe::dir::SortDirectory(kAreaOne) ? 0 : 1; },
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Rebuilt(host, kDirQlm, kDirBak, Dir(kEntries), kOlderBackup,
                            Dir({kEntries[1], kEntries[3], kEntries[4], kEntries[2], kEntries[0]}),
                            Dir({kEntries[1], kEntries[3], kEntries[4], kEntries[2], kEntries[0]}),
                            why);
         },
     .repeatable = true,
     .silent = [](const dos::seam::Call& c) { return c.kind == dos::seam::kUnlink; }},
    {.name = "F10 compaction",
     .fixture = Host,
     .before = InAreaOne,
     .run = [] { return fe::dir::CompactDirectory(kAreaOne) ? 0 : 1; },
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Rebuilt(host, kDirQlm, kDirBak, Dir(kEntries), kOlderBackup,
                            Dir({kEntries[0], kEntries[1], kEntries[3], kEntries[4]}),
                            Dir({kEntries[0], kEntries[1], kEntries[3], kEntries[4]}), why);
         },
     .repeatable = true,
     .silent = [](const dos::seam::Call& c) { return c.kind == dos::seam::kUnlink; }},
    {.name = "F4 add",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             for (const char* f : {"ZIP.ARC", "ABC.ARC", "B.TXT"})
                 std::filesystem::remove(host.Native(std::string("C:\\FILES\\ONE\\") + f));
             host.Put("C:\\FILES\\ONE\\DIR.QLM", Dir({Entry("ABC.TXT", "A text")}));
             host.Put("C:\\FILES\\ONE\\NEW.TXT", "new");
         },
     .before =
         [] {
             InAreaOne();
             Keys("\rA new file\rY");
         },
     .run =
         [] {
             fe::dir::AddEntry();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             rec::FileRecord added;
             added.FileName = "NEW.TXT";
             added.Description = "A new file";
             added.Uploader = "SYSOP";
             added.DateAdded = kToday;
             added.TimeAdded = 140509;
             added.Cost = 1;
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
             InAreaOne();
             Keys("5\rY\r");
         },
     .run =
         [] {
             fe::dir::DeleteEntry();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             std::vector<rec::FileRecord> marked = kEntries;
             marked[4].FileName = "DELETED";
             marked[4].Description.clear();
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
             Keys("2\r2Changed\r");
             Key(headless::kF10);
         },
     .run =
         [] {
             fe::dir::ModifyEntry();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             std::vector<rec::FileRecord> changed = kEntries;
             changed[1].Description = "Changed";
             return InPlace(host, kDirQlm, Records(kEntries), Records(changed), why);
         }},
    {.name = "F8 global cost",
     .fixture = Host,
     .before =
         [] {
             InAreaOne();
             Keys("263\r"); // 263 is stored as its low 8 bits, 7
         },
     .run =
         [] {
             fe::dir::SetGlobalCost();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             return InPlace(host, kDirQlm, Records(kEntries),
                            Records(Changed(kEntries, [](rec::FileRecord& e) { e.Cost = 7; })),
                            why);
         }},
    {.name = "C upper case",
     .fixture = Host,
     .before = InAreaOne,
     .run =
         [] {
             (void)fe::dir::UpperCaseNames();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             std::vector<rec::FileRecord> upper = kEntries;
             upper[0].FileName = "ZIP.ARC";
             upper[3].FileName = "ABC.TXT";
             upper[4].FileName = "B.TXT";
             return InPlace(host, kDirQlm, Records(kEntries), Records(upper), why);
         }},
    {.name = "area add",
     .fixture = Host,
     .before =
         [] {
             AtThePicker();
             Keys("New Area\rC:\\FILES\\NEW\r10\r20\r");
         },
     .run =
         [] {
             fe::areas::AddArea();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The dialog stamps the time after its waits, which are longer on a second run
             // (the directory is there then): any second of those will do.
             rec::AreaRecord added = Area("New Area", "C:\\FILES\\NEW", 20);
             added.LastFileDate = kToday;
             const std::string old = List(kAreas);
             const std::string has = testsupport::ReadFile(host.Root() / kList);
             const std::string dir = "c/FILES/NEW/DIR.QLM";
             const bool dirMade = std::filesystem::exists(host.Root() / dir);
             if (has.size() < old.size() || has.compare(0, old.size(), old) != 0 ||
                 (has.size() - old.size()) % rec::kAreaRecordSize != 0) {
                 why = "FILEAREA.QLM lost its areas or holds a torn record";
                 return faultloop::kNeither;
             }
             const size_t appended = (has.size() - old.size()) / rec::kAreaRecordSize;
             for (size_t i = 0; i < appended; ++i) {
                 const auto* raw =
                     reinterpret_cast<const uint8_t*>(has.data() + old.size() + i * rec::kAreaRecordSize);
                 const rec::AreaRecord r = rec::DecodeAreaRecord(raw);
                 added.LastFileTime = r.LastFileTime;
                 if (List({added}) != std::string(reinterpret_cast<const char*>(raw),
                                                  rec::kAreaRecordSize) ||
                     r.LastFileTime < 140509 || r.LastFileTime > 140530) {
                     why = "the added area " + std::to_string(i + 1) + " is not the one typed";
                     return faultloop::kNeither;
                 }
             }
             if (appended > 2 || (appended > 0 && !dirMade) ||
                 (dirMade && testsupport::ReadFile(host.Root() / dir) != "")) {
                 why = std::to_string(appended) + " areas added, DIR.QLM " +
                       (dirMade ? "made" : "not made");
                 return faultloop::kNeither;
             }
             return State(appended);
         },
     .repeatable = true,
     .failureTexts = {"Area not added"}},
    {.name = "area delete",
     .fixture = Host,
     .before =
         [] {
             AtThePicker();
             Keys("2\r");
         },
     .run =
         [] {
             fe::areas::DeleteArea();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Rebuilt(host, kList, kListBackup, List(kAreas), kOlderList,
                            List(Without(kAreas, 2)), List(Without(Without(kAreas, 2), 2)), why);
         },
     .repeatable = true,
     .silent = [](const dos::seam::Call& c) { return c.kind == dos::seam::kUnlink; }},
    {.name = "area modify",
     .fixture = Host,
     .before =
         [] {
             AtThePicker();
             Keys("2\r1Renamed\r");
             Key(headless::kF10);
         },
     .run =
         [] {
             fe::areas::ModifyArea();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             std::vector<rec::AreaRecord> renamed = kAreas;
             renamed[1].Description = "Renamed";
             return faultloop::StateOf(host, {{{kList, {List(kAreas)}}}, {{kList, {List(renamed)}}}},
                                       why);
         }},
    {.name = "catalog",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             host.Put("CATALOG.NEW", "the older catalog\r\n");
         },
     .before =
         [] {
             AtThePicker();
             Key(headless::kF4);
             Keys("100\r\r");
         },
     .run =
         [] {
             fe::shell::PickArea();
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             const std::string has = testsupport::ReadFile(host.Root() / "c/QLM/CATALOG.NEW");
             if (has == "the older catalog\r\n") return faultloop::kOld;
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
             const std::string last = CatalogEntry(2, 1, "<< X       .TXT >>", "Ex");
             if (has.size() < last.size() || has.compare(has.size() - last.size(), last.size(), last)) {
                 why = "CATALOG.NEW does not end with area 2's entry";
                 return faultloop::kNeither;
             }
             return faultloop::kNew;
         }},
    {.name = "start-up from TEMPAREA.QLM",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             std::filesystem::remove(host.Root() / kList);
             host.Put("TEMPAREA.QLM", List(kAreas));
         },
     .before = [] { Key(headless::kF10); },
     .run =
         [] {
             char program[] = "qlmfe";
             char* argv[] = {program, nullptr};
             return fe::shell::RunFileEditor(1, argv);
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             const char* work = "c/QLM/TEMPAREA.QLM";
             return faultloop::StateOf(host,
                                       {{{kList, {std::nullopt}}, {work, {List(kAreas)}}},
                                        {{kList, {List(kAreas)}}, {work, {std::nullopt}}}},
                                       why);
         }},
    {.name = "start-up from DIR.TMP",
     .fixture =
         [](ScratchHost& host) {
             Host(host);
             std::filesystem::remove(host.Root() / kDirQlm);
             host.Put("C:\\FILES\\ONE\\DIR.TMP", Dir(kEntries));
         },
     .before =
         [] {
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
             const char* work = "c/FILES/ONE/DIR.TMP";
             return faultloop::StateOf(host,
                                       {{{kDirQlm, {std::nullopt}}, {work, {Dir(kEntries)}}},
                                        {{kDirQlm, {Dir(kEntries)}}, {work, {std::nullopt}}}},
                                       why);
         }},
};

class FileEditorFaults : public ::testing::TestWithParam<faultloop::Case> {};

TEST_P(FileEditorFaults, EveryCallFailedAndKilledInTurn) {
    faultloop::RunLoop(*GetParam().op, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Loop, FileEditorFaults, ::testing::ValuesIn(faultloop::Cases(kOperations)),
                         faultloop::CaseName);

} // namespace
