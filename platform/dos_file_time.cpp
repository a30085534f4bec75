// File times: the packed DOS date and time of a file's modification time, read and set.
#include "platform/dos_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/dos_internal.h"

namespace dos {

using namespace internal;

namespace {

uint32_t PackLocalTime(time_t t) {
    struct tm tm;
    if (!::localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 5 | 1u) << 16; // 1 Jan 1980, the first date DOS holds
    if (year > 2107) year = 2107;
    uint32_t date = uint32_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    uint32_t tod = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | std::min(tm.tm_sec, 59) / 2);
    return date << 16 | tod;
}

} // namespace

namespace internal {

uint32_t PackTime(time_t t) {
    // The files of a directory are often made in one second: the last answer is kept.
    static thread_local time_t lastTime = -1;
    static thread_local uint32_t lastPacked = 0;
    if (t == lastTime && t != -1) return lastPacked;
    lastPacked = PackLocalTime(t);
    lastTime = t;
    return lastPacked;
}

} // namespace internal

Error GetFileTime(File& f, uint32_t& packed) {
    packed = 0;
    if (Error rc = CheckOpen(f)) return rc;
    struct stat s;
    if (::fstat(f.fd, &s) != 0) return FromErrno(errno);
    packed = PackTime(s.st_mtime);
    return kOk;
}

Error SetFileTime(File& f, uint32_t packed) {
    if (Error rc = CheckOpen(f)) return rc;
    uint32_t date = packed >> 16, tod = packed & 0xFFFF;
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = int(date >> 9) + 80;
    tm.tm_mon = int((date >> 5) & 15) - 1;
    tm.tm_mday = int(date & 31);
    tm.tm_hour = int(tod >> 11);
    tm.tm_min = int((tod >> 5) & 63);
    tm.tm_sec = int(tod & 31) * 2;
    tm.tm_isdst = -1;
    time_t t = ::mktime(&tm);
    if (t == time_t(-1)) return kAccessDenied;
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = t;
    ts[1].tv_nsec = 0;
    if (::futimens(f.fd, ts) != 0) return FromErrno(errno);
    return kOk;
}

} // namespace dos
