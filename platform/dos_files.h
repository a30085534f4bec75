// Open files of fixed-size records: open, create, close, record access, locks and file times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"

namespace dos {

enum class Access {
    kRead,      // read only, no lock: the host may read and write meanwhile (DOS mode 40h)
    kReadWrite, // the default of every file operation (a read-only file gives 5)
    kDenyWrite, // read/write holding a whole-file write lock, non-blocking (DOS mode 22h):
                // a lock held by another process is the sharing conflict 5
};

// An open file of fixed-size records (a text file is a file of 1-byte records). It closes itself
// when it goes out of scope, letting go of its lock with the descriptor; Close is for the callers
// that want the close's own code. One open is owned by one File: it moves, it is never copied, so
// no descriptor is closed twice.
struct File {
    int fd = -1;
    uint32_t recordSize = 128;
    Access access = Access::kReadWrite;
    std::string name; // the DOS name it was opened by, for messages

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // The open, its lock and its name go to the new File; the old one is left closed.
    File(File&& other) noexcept;
    // Closes this File first when it is open.
    File& operator=(File&& other) noexcept;
    ~File();
};

bool IsOpen(const File& f);

// Opens an existing file. The name is matched without regard to case.
[[nodiscard]] Error Open(File& f, std::string_view name, uint32_t recordSize,
                         Access access = Access::kReadWrite);
// Creates (or truncates) a file for reading and writing. A new file gets the upper-cased name;
// an existing one keeps its spelling. With lock, takes the whole-file write lock first (5 when
// another process holds it; nothing is truncated then).
[[nodiscard]] Error Create(File& f, std::string_view name, uint32_t recordSize, bool lock = false);
[[nodiscard]] Error Close(File& f); // 103 when not open

// Record access. Seek positions at a record number (0-based); Read and Write move by whole
// records. Read of records past the end gives 100 and reads nothing past the last whole record.
[[nodiscard]] Error Seek(File& f, int64_t record);
[[nodiscard]] Error Read(File& f, void* buffer, uint32_t records = 1);
[[nodiscard]] Error Write(File& f, const void* buffer, uint32_t records = 1);
// Block transfers: move up to count records, reporting how many were moved (short at the end of
// the file; a short write means the disk is full).
[[nodiscard]] Error ReadBlock(File& f, void* buffer, uint32_t count, uint32_t& done);
[[nodiscard]] Error WriteBlock(File& f, const void* buffer, uint32_t count, uint32_t& done);
// Size in whole records (a trailing partial record is not counted) and in bytes.
[[nodiscard]] Error RecordCount(File& f, int64_t& records);
[[nodiscard]] Error ByteSize(File& f, int64_t& bytes);
[[nodiscard]] Error Position(File& f, int64_t& record);
// Cuts the file at the current position.
[[nodiscard]] Error Truncate(File& f);
// Flushes the file to disk (for durable replaces: flush, close, then rename).
[[nodiscard]] Error Sync(File& f);

// The whole-file write lock of a deny-write open, on a file already open: an open file
// description lock and a flock, both non-blocking, so that processes using either kind (or
// classic POSIX locks) see it and are seen. 5 when another process, or another open in this one,
// holds a lock on the file. Unlock, or closing the file, lets go of both.
[[nodiscard]] Error Lock(File& f);
void Unlock(File& f);

// Packed DOS date and time: high word the date (bits 15-9 year - 1980, 8-5 month, 4-0 day), low
// word the time (15-11 hour, 10-5 minute, 4-0 seconds / 2). From and to the modification time,
// in local time.
[[nodiscard]] Error GetFileTime(File& f, uint32_t& packed);
[[nodiscard]] Error SetFileTime(File& f, uint32_t packed);

} // namespace dos
