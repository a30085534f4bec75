// holdlock [--flock | --posix | --area | --area-exclusive] FILE SECONDS: holds a whole-file write
// lock on FILE for SECONDS, so tests can put a real second process on a shared file. Without an
// option it is the lock the programs take (a deny-write open: an open file description lock and
// a flock); --flock takes only a flock, --posix only a classic POSIX record lock, as hosts
// written either way would. --area takes the file editor's shared hold on the area directory
// FILE while it shows the area, --area-exclusive the one qlmtool's upkeep takes.
// FILE is a DOS name (through QLM_DRIVES) or an absolute Linux path. Prints "locked" once it
// holds the lock. Exit codes: 0 done, 1 bad arguments, otherwise the DOS code of the failed
// open or lock (2, 3, 5), so a lock already held elsewhere gives 5 at once.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "platform/dos_area.h"

namespace {

enum class Kind { kPrograms, kFlock, kPosix, kArea, kAreaExclusive };

// Takes a lock of one foreign kind on an open file; false when another holder has one.
bool ForeignLock(int fd, Kind kind) {
    if (kind == Kind::kFlock) return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

} // namespace

int main(int argc, char** argv) {
    Kind kind = Kind::kPrograms;
    int first = 1;
    if (argc == 4 && std::string(argv[1]) == "--flock") kind = Kind::kFlock;
    if (argc == 4 && std::string(argv[1]) == "--posix") kind = Kind::kPosix;
    if (argc == 4 && std::string(argv[1]) == "--area") kind = Kind::kArea;
    if (argc == 4 && std::string(argv[1]) == "--area-exclusive") kind = Kind::kAreaExclusive;
    if (kind != Kind::kPrograms) first = 2;
    if (argc != first + 2) {
        std::fprintf(
            stderr,
            "usage: holdlock [--flock | --posix | --area | --area-exclusive] FILE SECONDS\n");
        return 1;
    }
    std::string name = argv[first];
    char* end = nullptr;
    double seconds = std::strtod(argv[first + 1], &end);
    if (end == argv[first + 1] || *end != '\0' || !(seconds >= 0)) {
        std::fprintf(stderr, "holdlock: bad number of seconds: %s\n", argv[first + 1]);
        return 1;
    }
    if (!name.empty() && name[0] == '/') {
        size_t slash = name.find_last_of('/');
        std::string dir = slash == 0 ? "/" : name.substr(0, slash);
        setenv("QLM_DRIVES", ("C=" + dir).c_str(), 1);
        name = '\\' + name.substr(slash + 1); // at that drive's root, wherever the test runs
    }
    dos::ReloadDrives();
    dos::File f;
    dos::DirLock area;
    int rc = 0;
    if (kind == Kind::kArea || kind == Kind::kAreaExclusive) {
        rc = dos::LockDirectory(area, name,
                                kind == Kind::kArea ? dos::DirLockMode::kShared
                                                    : dos::DirLockMode::kExclusive);
    } else {
        rc = dos::Open(f, name, 1,
                       kind == Kind::kPrograms ? dos::Access::kDenyWrite : dos::Access::kReadWrite);
        if (rc == dos::kOk && kind != Kind::kPrograms && !ForeignLock(f.fd, kind))
            rc = dos::kAccessDenied;
    }
    if (rc != dos::kOk) {
        std::fprintf(stderr, "holdlock: cannot lock %s: error %d\n", argv[first], rc);
        return rc;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    if (dos::IsOpen(f)) (void)dos::Close(f);
    return 0;
}
