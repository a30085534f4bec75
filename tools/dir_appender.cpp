// qlm_dir_appender KIND FILE COUNT PAUSE_MS: plays the host appending to an area's DIR.QLM as
// callers upload. COUNT times it opens FILE (an absolute Linux path), waits for a whole-file
// write lock of KIND (flock, posix or ofd, the kinds hosts are written with), checks that the
// name still leads to the file it locked (a rebuild may have replaced it meanwhile; then it
// starts over on the new one), appends one record named HOST0001.TXT, HOST0002.TXT, ... and
// closes it, pausing PAUSE_MS between appends. Prints "running" first and "appended N" at the
// end.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "records/file_record.h"

namespace {

enum class Kind { kFlock, kPosix, kOfd };

bool WaitForLock(int fd, Kind kind) {
    if (kind == Kind::kFlock) return ::flock(fd, LOCK_EX) == 0;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, kind == Kind::kPosix ? F_SETLKW : F_OFD_SETLKW, &fl) == 0;
}

// True when fd is still the file the name leads to.
bool StillTheFile(int fd, const char* path) {
    struct stat held, named;
    if (::fstat(fd, &held) != 0 || ::stat(path, &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: qlm_dir_appender flock|posix|ofd FILE COUNT PAUSE_MS\n");
        return 1;
    }
    const std::string kindName = argv[1];
    const Kind kind = kindName == "flock"   ? Kind::kFlock
                      : kindName == "posix" ? Kind::kPosix
                                            : Kind::kOfd;
    const char* path = argv[2];
    const int count = std::atoi(argv[3]);
    const int pauseMs = std::atoi(argv[4]);
    std::printf("running\n");
    std::fflush(stdout);
    int appended = 0;
    while (appended < count) {
        int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0) return 2;
        if (!WaitForLock(fd, kind)) return 5;
        if (!StillTheFile(fd, path)) {
            ::close(fd);
            continue;
        }
        rec::FileRecord r;
        char name[24];
        std::snprintf(name, sizeof name, "HOST%04d.TXT", (appended + 1) % 10000);
        r.FileName = name;
        r.Description = "uploaded while the editor ran";
        r.Uploader = "A CALLER";
        r.DateAdded = 198712211;
        r.TimeAdded = 140509;
        r.Cost = 1;
        uint8_t raw[rec::kFileRecordSize];
        rec::EncodeFileRecord(r, raw);
        // Whole records only: the append goes after the last whole one.
        off_t end = ::lseek(fd, 0, SEEK_END);
        end -= end % off_t(sizeof raw);
        if (::pwrite(fd, raw, sizeof raw, end) != ssize_t(sizeof raw)) return 101;
        ::close(fd); // lets go of the lock
        ++appended;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    std::printf("appended %d\n", appended);
    return 0;
}
