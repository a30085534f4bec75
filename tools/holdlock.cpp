// holdlock FILE SECONDS: holds the whole-file write lock that a deny-write open takes on FILE
// for SECONDS, so tests can put a real second process on a shared file. FILE is a DOS name
// (through QLM_DRIVES) or an absolute Linux path. Prints "locked" once it holds the lock.
// Exit codes: 0 done, 1 bad arguments, otherwise the DOS code of the failed open (2, 3, 5).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/dos.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: holdlock FILE SECONDS\n");
        return 1;
    }
    std::string name = argv[1];
    char* end = nullptr;
    double seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(seconds >= 0)) {
        std::fprintf(stderr, "holdlock: bad number of seconds: %s\n", argv[2]);
        return 1;
    }
    if (!name.empty() && name[0] == '/') {
        size_t slash = name.find_last_of('/');
        std::string dir = slash == 0 ? "/" : name.substr(0, slash);
        setenv("QLM_DRIVES", ("C=" + dir).c_str(), 1);
        name = "\\" + name.substr(slash + 1); // at that drive's root, wherever the test runs
    }
    dos::ReloadDrives();
    dos::File f;
    int rc = dos::Open(f, name, 1, dos::Access::kDenyWrite);
    if (rc != dos::kOk) {
        std::fprintf(stderr, "holdlock: cannot lock %s: error %d\n", argv[1], rc);
        return rc;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    (void)dos::Close(f);
    return 0;
}
