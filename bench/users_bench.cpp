// Times the user maintenance screens on 32,767 users (the most a record number can reach):
// paging the list from end to end, a name search that reads every record, a global change
// that rewrites every record under one lock, and single-record saves with their re-read.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ratio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "records/user_record.h"
#include "screen/screen.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/user_file.h"
#include "usereditor/users/maintenance.h"
#include "usereditor/users/user_editor.h"
#include "usereditor/users/user_list.h"

namespace {

constexpr int kUsers = 32767;

// Writes into the working directory, so main has to change to the temporary one first. The stream
// closes on return, before the session opens the file.
void WriteUserFile() {
    std::ofstream out("USERLIST.QLM", std::ios::binary | std::ios::trunc);
    for (int k = 1; k <= kUsers; ++k) {
        uint8_t raw[rec::kUserRecordSize] = {};
        // Decoding an all-zero record gives the starting values, so a field not set below is still
        // encoded from a defined one.
        rec::UserRecord u = rec::DecodeUserRecord(raw);
        u.Name = "Caller " + std::to_string(k);
        // The last part keeps four digits: k = 8999 gives 9999, and k = 9000 starts again at 1000.
        u.Phone = "(503)555-" + std::to_string(1000 + k % 9000);
        u.Level = 10;
        u.LastLogDate = 198706151;
        u.Deleted = k % 50 == 0;
        u.SetUps[1] = k % 70 == 0;
        rec::EncodeUserRecord(u, raw);
        out.write(reinterpret_cast<const char*>(raw), sizeof raw);
    }
}

// Runs f once and counts whatever it does, the queuing of keys included. A steady clock does not
// jump when the system time is set.
template <typename F> double Millis(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main() {
    // mkdtemp replaces the X's in place, so the string must be writable; afterwards it names the
    // new directory.
    std::string pattern = "/tmp/qlm-users-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    std::filesystem::current_path(pattern);
    dos::ReloadDrives();
    headless::Reset();
    scr::ScreenInit();
    ue::session::MakeColours();
    WriteUserFile();
    if (ue::session::OpenUserFile(ue::session::UserFileRead) != ue::session::OpenResult::kOpen)
        return 1;

    // Integer division: 32767 / 20 gives 1638 page keys. They are queued before UserList starts,
    // with F10 behind them as the last key.
    const int pages = kUsers / 20;
    double list = Millis([&] {
        for (int i = 0; i < pages; ++i) headless::ExtendedKey(headless::kPgDn);
        headless::ExtendedKey(headless::kF10);
        ue::users::UserList();
    });
    std::printf("list: %d page redraws in %.1f ms (%.3f ms a page)\n", pages, list, list / pages);

    double search = Millis([&] {
        // Each name in the file is "Caller" and a number, so no record matches and ends the search
        // early.
        headless::Keys("nobody by that name\r");
        ue::users::EditFromMenu();
    });
    std::printf("lookup by name passing %d records: %.1f ms\n", kUsers, search);

    double global = Millis([&] {
        headless::Keys("\r55\r");
        for (int i = 1; i < 8; ++i) headless::ExtendedKey(headless::kDown);
        headless::Keys("\r");
        ue::users::GlobalChange();
    });
    std::printf("global level over %d records: %.1f ms\n", kUsers, global);

    const int saves = 2000;
    double save = Millis([&] {
        for (int i = 0; i < saves; ++i) {
            rec::UserRecord before;
            // Record numbers start at 1. Steps of 16 spread the saves over the file: i = 1999
            // gives 1 + 31984 = 31985, so the remainder never wraps and no record comes up twice.
            int n = 1 + i * 16 % kUsers;
            if (!ue::session::ReadUserRecord(n, before)) return;
            rec::UserRecord after = before;
            after.Level = int16_t(i);
            (void)ue::session::SaveUser(n, before, after);
        }
    });
    std::printf("single-record saves: %d in %.1f ms (%.3f ms a save)\n", saves, save, save / saves);

    ue::session::CloseUserFile();
    // The process leaves the directory before it is deleted; the path is absolute, so it still
    // holds from the root.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
