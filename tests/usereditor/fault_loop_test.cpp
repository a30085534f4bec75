// The user editor's writing operations in the fault loop (tests/support/fault_loop.h): every
// file call of each failed in turn with EIO and with ENOSPC, and a kill at each, on a user file
// of four users.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/user_record.h"
#include "tests/support/fault_loop.h"
#include "tests/support/sample_user.h"
#include "usereditor/reports/reports.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/user_file.h"
#include "usereditor/users/maintenance.h"
#include "usereditor/users/user_editor.h"
#include "usereditor/users/user_list.h"

namespace {

using faultloop::Operation;
using faultloop::State;
using rec::UserRecord;
using testsupport::ScratchHost;

// Monday 15 June 1987, 14:05:09.
const platform::ClockReading kClock{1987, 6, 15, 1, 14, 5, 9, 0};
// Relative to the host's root, as the state checks name files, not a DOS path.
constexpr const char* kUsers = "c/QLM/USERLIST.QLM";

// Builds the same four users afresh at every call, so the fixture and the state checks can each
// start from the unchanged list. Index 2 is user 3, as users are numbered from 1.
std::vector<UserRecord> Users() {
    std::vector<UserRecord> users;
    for (int k = 1; k <= 4; ++k)
        users.push_back(testsupport::MakeUser(k, "User 00" + std::to_string(k)));
    users[2].Phone = users[0].Phone; // users 1 and 3 share a phone
    return users;
}

// One user as it lies on disk: the buffer is sized to the full record before encoding, because the
// encoder writes through a bare pointer.
std::string Bytes(const UserRecord& u) {
    std::string out(rec::kUserRecordSize, '\0');
    rec::EncodeUserRecord(u, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// The records stay apart here, for the comparison record by record; File joins the same bytes into
// the image of the whole file.
std::vector<std::string> Records(const std::vector<UserRecord>& users) {
    std::vector<std::string> out;
    for (const auto& u : users) out.push_back(Bytes(u));
    return out;
}

std::string File(const std::vector<UserRecord>& users) {
    std::string out;
    for (const auto& u : users) out += Bytes(u);
    return out;
}

// The old contents are markers: the state checks compare with exactly these texts to recognise a
// file that was not touched. Changing one here means changing it in Bulletin, the duplicate report
// or the sorted list check as well.
void Host(ScratchHost& host) {
    host.Put("USERLIST.QLM", File(Users()));
    for (const char* report : {"POSTERS.TXT", "UPLOADS.TXT", "DNLOADS.TXT", "DUPES.TXT"})
        host.Put(report, "last week's report\r\n");
    host.Put("SLIST.QLM", std::string(33, 'o'));
}

// The editor after its start-up: the user file open for reading, the clock fixed.
void Started() {
    // The reports print the date, and the checks expect Mon. June 15, 1987 in them, so the clock
    // has to be fixed before an operation runs.
    headless::FixClock(&kClock);
    ue::session::MakeColours();
    if (ue::session::OpenUserFile(ue::session::UserFileRead) != ue::session::OpenResult::kOpen)
        throw std::runtime_error("USERLIST.QLM did not open");
}

void Keys(std::string_view keys) { headless::Keys(keys); }
void Key(uint8_t scan) { headless::ExtendedKey(scan); }

// The user file with one change made to every user the change picks.
State Changed(const ScratchHost& host, void (*change)(int k, UserRecord& u), std::string& why) {
    // Applies the change to a fresh copy of the users, with k counted from 1, and lets InPlace
    // judge the file against the old and the new records. The change is a plain function pointer,
    // so a lambda passed here cannot capture anything.
    std::vector<UserRecord> made = Users();
    for (size_t i = 0; i < made.size(); ++i) change(int(i) + 1, made[i]);
    return faultloop::InPlace(host, kUsers, Records(Users()), Records(made), why);
}

// Brings the name to the 30 columns it takes in a bulletin line.
std::string Padded(std::string name) {
    name.resize(30, ' ');
    return name;
}

// A bulletin: the old report, or the whole new one, its ten lines ranked by the count.
State Bulletin(const ScratchHost& host, const char* file, const std::string& heading,
               const std::string& prefix, const std::string& suffix, int per, std::string& why) {
    const std::string has = testsupport::ReadFile(host.Root() / "c/QLM" / file);
    // The untouched report is recognised first. Whatever is not the old text must then pass as a
    // complete new report, so an empty or half-written file ends as neither.
    if (has == "last week's report\r\n") return faultloop::kOld;
    std::string want = "\r\n\r\n" + heading + "Mon. June 15, 1987\r\n\r\n\r\n";
    for (int rank = 1; rank <= 4; ++rank) {
        // Counts grow with the user number, so the ranking runs backwards: rank 1 is user 4 and
        // rank 4 is user 1. With per = 3 the first line ends in 12 and the fourth in 3.
        const int k = 5 - rank; // user k has per * k
        want += "[ " + std::to_string(rank) + "]  " + Padded("User 00" + std::to_string(k)) +
                prefix + std::to_string(per * k) + suffix + "\r\n";
    }
    size_t lines = 0;
    // The search goes on two bytes after each hit, past the pair just counted.
    for (size_t at = has.find("\r\n"); at != std::string::npos; at = has.find("\r\n", at + 2))
        ++lines;
    // Only the heading and the first four ranks are compared as text; the line count and the
    // ending vouch for the rest. A whole report has 16 line ends: two before the heading, three
    // after it, ten for the ranks and one closing empty line. A report cut short anywhere after
    // the fourth rank fails on the count.
    if (has.compare(0, want.size(), want) != 0 || lines != 16 ||
        has.substr(has.size() - 4) != "\r\n\r\n") {
        why = std::string(file) + " is neither the old report nor a whole new one";
        return faultloop::kNeither;
    }
    return faultloop::kNew;
}

// An entry is one operation: fixture lays out the files, before starts the editor and queues
// whatever keys are needed, run performs the operation and state tells from the files whether the
// old or the new contents are there. The keys are queued ahead because run reads them while its
// screen is up, so a change to a screen's order of fields or items must be followed here.
const std::vector<Operation> kOperations = {
    {.name = "save of one user",
     .fixture = Host,
     .before =
         [] {
             Started();
             // These keys set the level to 42 and leave with F10. They are meant for user 2, whom
             // run opens, and the state check expects the other three records unchanged.
             Keys("I42\r");
             Key(headless::kF10);
         },
     .run =
         [] {
             ue::users::EditFromList(2);
             return 0;
         },
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Changed(
                 host,
                 [](int k, UserRecord& u) {
                     if (k == 2) u.Level = 42;
                 },
                 why);
         },
     .report = faultloop::Report::kUnchecked},
    {.name = "D toggle",
     .fixture = Host,
     .before =
         [] {
             Started();
             // The list opens on the first user; one step down puts D on user 2.
             Key(headless::kDown);
             Keys("D");
             Key(headless::kF10);
         },
     .run = faultloop::Screen<ue::users::UserList>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Changed(
                 host,
                 [](int k, UserRecord& u) {
                     // D is a toggle: the same keys on the changed file take the mark off again,
                     // which is why a second run is expected to end in the old state.
                     if (k == 2) u.Deleted = 1;
                 },
                 why);
         },
     .again = faultloop::kOld,
     .report = faultloop::Report::kUnchecked},
    {.name = "N toggle",
     .fixture = Host,
     .before =
         [] {
             Started();
             Key(headless::kDown);
             Keys("N");
             Key(headless::kF10);
         },
     .run = faultloop::Screen<ue::users::UserList>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Changed(
                 host,
                 [](int k, UserRecord& u) {
                     // N works as a toggle on this one set-up byte, so here too a second run leads
                     // back to the old file.
                     if (k == 2) u.SetUps[1] = 1;
                 },
                 why);
         },
     .again = faultloop::kOld,
     .report = faultloop::Report::kUnchecked},
    {.name = "delete user",
     .fixture = Host,
     .before =
         [] {
             Started();
             // The screen asks for a user number, and 3 with Enter answers it.
             Keys("3\r");
         },
     .run = faultloop::Screen<ue::users::DeleteUser>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Changed(
                 host,
                 [](int k, UserRecord& u) {
                     // Deleting sets a mark in the record. The record keeps its place and the file
                     // its length, so the in-place comparison still fits.
                     if (k == 3) u.Deleted = 1;
                 },
                 why);
         },
     .report = faultloop::Report::kUnchecked},
    {.name = "global change",
     .fixture = Host,
     .before =
         [] {
             Started();
             Keys("\r50\r"); // Level: 50 for everyone
             Key(headless::kUp);
             Keys("\r"); // Exit\Return
         },
     .run = faultloop::Screen<ue::users::GlobalChange>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The user number is ignored: all four records are expected to change.
             return Changed(
                 host, [](int, UserRecord& u) { u.Level = 50; }, why);
         },
     .report = faultloop::Report::kUnchecked},
    {.name = "POSTERS.TXT",
     .fixture = Host,
     .before = Started,
     .run = faultloop::Screen<ue::reports::TopPosters>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             // The 3 is the posts per user number in the sample users: 12, 9, 6 and 3 messages
             // from the top. The uploads below grow by 1 and the downloads by 2.
             return Bulletin(host, "POSTERS.TXT", "Listed are the top message posters through ",
                             "  Posted ", " messages.", 3, why);
         }},
    {.name = "UPLOADS.TXT",
     .fixture = Host,
     .before = Started,
     .run = faultloop::Screen<ue::reports::TopUploaders>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Bulletin(host, "UPLOADS.TXT", "Listed are the top file uploaders through ",
                             "  Uploaded ", " Files.", 1, why);
         }},
    {.name = "DNLOADS.TXT",
     .fixture = Host,
     .before = Started,
     .run = faultloop::Screen<ue::reports::TopDownloaders>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             return Bulletin(host, "DNLOADS.TXT", "Listed are the top file downloaders through ",
                             "  Downloaded ", " Files.", 2, why);
         }},
    {.name = "duplicate report",
     .fixture = Host,
     .before = Started,
     .run = faultloop::Screen<ue::reports::DuplicateReport>,
     .state =
         [](const ScratchHost& host, std::string& why) {
             const std::vector<UserRecord> u = Users();
             // Users 1 and 3 are the single pair expected, so the phone of user 1 stands on both
             // sides. No line for an equal password is expected.
             const std::string made = "\r\n\r\nListed; duplicate phone numbers and passwords thru "
                                      "Mon. June 15, 1987\r\n\r\n"
                                      "[1] User 001 = " +
                                      u[0].Phone + " || [3] User 003 = " + u[0].Phone + "\r\n\r\n";
             // The first set of contents is the old state, the second the new one.
             return faultloop::StateOf(
                 host,
                 {{{"c/QLM/DUPES.TXT", {"last week's report\r\n"}}}, {{"c/QLM/DUPES.TXT", {made}}}},
                 why);
         }},
    {.name = "SList.qlm",
     .fixture = Host,
     .before = Started,
     .run = []() -> int { ue::reports::FinishUpAndQuit(); },
     .state =
         [](const ScratchHost& host, std::string& why) {
             const std::string has = testsupport::ReadFile(host.Root() / "c/QLM/SLIST.QLM");
             // The old file is one record long, 33 bytes, and a new one for four users is 132, so
             // the size alone already tells a list cut short.
             if (has == std::string(33, 'o')) return faultloop::kOld;
             // The names upper-cased in name order with their IdNumbers; what follows a name
             // within its 30 bytes has no meaning.
             if (has.size() != 4 * 33) {
                 why = "SLIST.QLM holds " + std::to_string(has.size()) + " bytes";
                 return faultloop::kNeither;
             }
             for (int k = 1; k <= 4; ++k) {
                 const std::string r = has.substr(size_t(k - 1) * 33, 33);
                 const std::string name = "USER 00" + std::to_string(k);
                 // A record is a length byte, 30 bytes of name and the id, low byte first. User 1
                 // has id 101, stored as 0x65 and 0x00. The casts keep a byte above 127 from
                 // turning negative when it is widened.
                 const int id = uint8_t(r[31]) | uint8_t(r[32]) << 8;
                 // Just the first length bytes of the name are compared, since the rest of its 30
                 // bytes may hold anything.
                 if (uint8_t(r[0]) != name.size() || r.substr(1, name.size()) != name ||
                     id != 100 + k) {
                     why = "SLIST.QLM record " + std::to_string(k) + " is not " + name;
                     return faultloop::kNeither;
                 }
             }
             return faultloop::kNew;
         }},
};

QLM_FAULT_LOOP_TESTS(UserEditorFaults, kOperations);

} // namespace
