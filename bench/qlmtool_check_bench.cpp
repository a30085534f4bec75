// qlmtool check on a large host: 50 areas with 1000 entries (and files) each, 32,767 users.
// Times whole runs of the program as the batch event would start it. Target: under 1 second.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileeditor/areas/area_record.h"
#include "fileeditor/directory/file_record.h"
#include "usereditor/shell/user_record.h"

namespace fs = std::filesystem;

namespace {

// Writes an area list, a directory with files for each area, and a user list under a scratch root,
// then starts qlmtool check five times through the shell and prints the best and median times. The
// host is built once, before the first timing, and all five runs read the same files.
constexpr int kAreas = 50;
constexpr int kEntries = 1000;
constexpr int kUsers = 32767;
constexpr int kRuns = 5;

// T is deduced as the array type, so sizeof gives the full record size; passing a pointer instead
// would write only as many bytes as a pointer has.
template <typename T> void Put(std::ofstream& out, const T& bytes) {
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void MakeHost(const fs::path& root) {
    std::ofstream list(root / "FILEAREA.QLM", std::ios::binary);
    for (int a = 1; a <= kAreas; ++a) {
        std::string dir = "AREA" + std::to_string(a);
        fs::create_directories(root / dir);
        fe::areas::AreaRecord r;
        r.Description = "Benchmark area " + std::to_string(a);
        r.AreaPath = "C:\\" + dir;
        uint8_t area[fe::areas::kAreaRecordSize];
        fe::areas::EncodeAreaRecord(r, area);
        Put(list, area);
        std::ofstream entries(root / dir / "DIR.QLM", std::ios::binary);
        for (int e = 1; e <= kEntries; ++e) {
            fe::dir::FileRecord f;
            f.FileName = "F" + std::to_string(e) + ".ZIP";
            f.Description = "File number " + std::to_string(e) + " of area " + std::to_string(a);
            f.Uploader = "SYSOP";
            uint8_t entry[fe::dir::kFileRecordSize];
            fe::dir::EncodeFileRecord(f, entry);
            Put(entries, entry);
            // The temporary stream closes at the end of the statement, so the 50,000 files are not
            // held open together.
            std::ofstream(root / dir / f.FileName) << "x";
        }
    }
    std::ofstream users(root / "USERLIST.QLM", std::ios::binary);
    for (int u = 1; u <= kUsers; ++u) {
        ue::shell::UserRecord r;
        r.Name = "USER " + std::to_string(u);
        // The last part stays at four digits, 1000 to 9999, and repeats after 9,000 users: user
        // 9,000 gets 1000.
        r.Phone = "(555)555-" + std::to_string(1000 + u % 9000);
        uint8_t user[ue::shell::kUserRecordSize] = {};
        ue::shell::EncodeUserRecord(r, user);
        Put(users, user);
    }
}

} // namespace

int main() {
    char tmpl[] = "/tmp/qlmtool-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    fs::path root = tmpl;
    // The streams are local to MakeHost, so the lists are flushed and closed before the first run
    // reads them.
    MakeHost(root);
    std::string cmd = "cd '" + root.string() + "' && QLM_DRIVES='C=" + root.string() + "' '" +
                      QLMTOOL_PATH + "' check >/dev/null";
    std::vector<double> times;
    int code = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        // The time covers the shell and its cd as well as qlmtool. code is overwritten by each
        // run, so the exit status printed is the last one's.
        code = std::system(cmd.c_str());
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // Once sorted, the front is the best time and index 5 / 2 = 2 is the median.
    std::sort(times.begin(), times.end());
    std::printf("qlmtool check, %d areas x %d entries, %d users: best %.3f s, median %.3f s "
                "(target < 1 s), exit %d\n",
                kAreas, kEntries, kUsers, times.front(), times[times.size() / 2],
                WEXITSTATUS(code));
    fs::remove_all(root);
    return 0;
}
