// qlm_userfile_churn FILE SECONDS: plays the host writing USERLIST.QLM while the editor runs.
// For SECONDS it takes the file's write lock again and again and, under it, rewrites every
// record with TimeLeft and MiscInts[10] set to the pass number (fields the tests leave alone),
// keeping all other bytes. Prints "running" when it starts and "passes N" when it ends.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "records/user_record.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qlm_userfile_churn FILE SECONDS\n");
        return 1;
    }
    std::string name = argv[1];
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        setenv("QLM_DRIVES",
               ("C=" + (slash == 0 ? std::string("/") : name.substr(0, slash))).c_str(), 1);
        name = "\\" + name.substr(slash + 1); // at that drive's root, wherever the test runs
    }
    dos::ReloadDrives();
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
    std::printf("running\n");
    std::fflush(stdout);
    int pass = 0;
    while (Clock::now() < end) {
        dos::File f;
        int rc = dos::Open(f, name, rec::kUserRecordSize, dos::Access::kDenyWrite);
        if (rc == dos::kAccessDenied) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        if (rc != dos::kOk) return rc;
        ++pass;
        int64_t count = 0;
        (void)dos::RecordCount(f, count);
        for (int64_t n = 0; n < count; ++n) {
            uint8_t bytes[rec::kUserRecordSize];
            if (dos::Seek(f, n) || dos::Read(f, bytes)) return 100;
            rec::UserRecord u = rec::DecodeUserRecord(bytes);
            u.TimeLeft = int16_t(pass & 0x7FFF);
            u.MiscInts[9] = int16_t(pass & 0x7FFF);
            rec::EncodeUserRecord(u, bytes);
            if (dos::Seek(f, n) || dos::Write(f, bytes)) return 101;
        }
        (void)dos::Close(f);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::printf("passes %d\n", pass);
    return 0;
}
