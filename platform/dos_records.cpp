// Record access on an open file: seek, read and write by whole records, blocks, sizes, the cut
// and the flush.
#include "platform/dos_files.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/dos_internal.h"
#include "platform/fault_seam.h"

namespace dos {

using namespace internal;

namespace {

// Moves the position back to the end of the last whole record after a short transfer.
void BackToWhole(File& f, size_t bytes) {
    // With 128-byte records, 300 bytes moved leave 44 over, so the position goes back to 256. The
    // cast comes before the minus because size_t is unsigned.
    size_t partial = bytes % f.recordSize;
    if (partial) (void)::lseek(f.fd, -off_t(partial), SEEK_CUR);
}

} // namespace

namespace internal {

// Loops because read may return fewer bytes than asked. End of file gives a short count; an error
// gives -1 only when nothing was read, otherwise the bytes already got are returned.
ssize_t ReadFull(int fd, void* buffer, size_t bytes) {
    size_t got = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (got < bytes) {
        ssize_t n = ::read(fd, p + got, bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return got > 0 ? ssize_t(got) : -1;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

// Never returns -1: the caller compares the count with what it asked for and finds the reason in
// err, which stays 0 when write stopped without an error.
ssize_t WriteFull(int fd, const void* buffer, size_t bytes, int& err) {
    size_t put = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    err = 0;
    while (put < bytes) {
        ssize_t n = seam::Write(fd, p + put, bytes - put);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        put += size_t(n);
    }
    return ssize_t(put);
}

} // namespace internal

Error Seek(File& f, int64_t record) {
    if (Error rc = CheckOpen(f)) return rc;
    if (record < 0) return kSeekError;
    if (::lseek(f.fd, off_t(record) * off_t(f.recordSize), SEEK_SET) < 0) return kSeekError;
    return kOk;
}

Error Read(File& f, void* buffer, uint32_t records) {
    if (Error rc = CheckOpen(f)) return rc;
    size_t bytes = size_t(records) * f.recordSize;
    ssize_t got = ReadFull(f.fd, buffer, bytes);
    if (got < 0) return FromErrno(errno);
    if (size_t(got) < bytes) {
        // The whole records read stay in the buffer and are stepped over; only the broken tail
        // would be read again.
        BackToWhole(f, size_t(got));
        return kReadPastEnd;
    }
    return kOk;
}

Error Write(File& f, const void* buffer, uint32_t records) {
    if (Error rc = CheckOpen(f)) return rc;
    if (f.access == Access::kRead) return kNotOpenForOutput;
    size_t bytes = size_t(records) * f.recordSize;
    int err = 0;
    ssize_t put = WriteFull(f.fd, buffer, bytes, err);
    // A full disk, a spent quota and a write that stops without an errno give kWriteFailed; other
    // errors are mapped from their errno.
    if (size_t(put) < bytes)
        return err && err != ENOSPC && err != EDQUOT ? FromErrno(err) : kWriteFailed;
    return kOk;
}

Error ReadBlock(File& f, void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (Error rc = CheckOpen(f)) return rc;
    ssize_t got = ReadFull(f.fd, buffer, size_t(count) * f.recordSize);
    if (got < 0) return FromErrno(errno);
    // Reaching the end is no error here: asking for 3 records of 128 bytes with 300 left gives
    // done 2 and kOk.
    done = uint32_t(size_t(got) / f.recordSize);
    BackToWhole(f, size_t(got));
    return kOk;
}

Error WriteBlock(File& f, const void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (Error rc = CheckOpen(f)) return rc;
    if (f.access == Access::kRead) return kNotOpenForOutput;
    int err = 0;
    ssize_t put = WriteFull(f.fd, buffer, size_t(count) * f.recordSize, err);
    done = uint32_t(size_t(put) / f.recordSize);
    // Once a byte has gone out, or when space or quota ran out, the result is kOk, so callers must
    // compare done with count, as WriteWork does.
    if (put == 0 && err && err != ENOSPC && err != EDQUOT) return FromErrno(err);
    return kOk;
}

Error RecordCount(File& f, int64_t& records) {
    records = 0;
    int64_t bytes = 0;
    if (Error rc = ByteSize(f, bytes)) return rc;
    // An incomplete last record is not counted: 300 bytes in 128-byte records give 2.
    records = bytes / f.recordSize;
    return kOk;
}

Error ByteSize(File& f, int64_t& bytes) {
    bytes = 0;
    if (Error rc = CheckOpen(f)) return rc;
    struct stat s;
    if (::fstat(f.fd, &s) != 0) return FromErrno(errno);
    bytes = int64_t(s.st_size);
    return kOk;
}

Error Position(File& f, int64_t& record) {
    record = 0;
    if (Error rc = CheckOpen(f)) return rc;
    off_t at = ::lseek(f.fd, 0, SEEK_CUR);
    if (at < 0) return FromErrno(errno);
    record = int64_t(at) / f.recordSize;
    return kOk;
}

Error Truncate(File& f) {
    if (Error rc = CheckOpen(f)) return rc;
    if (f.access == Access::kRead) return kNotOpenForOutput;
    // The cut falls at the current byte position, so a Seek beforehand chooses the new end.
    off_t at = ::lseek(f.fd, 0, SEEK_CUR);
    if (at < 0 || seam::Ftruncate(f.fd, at) != 0) return FromErrno(errno);
    return kOk;
}

Error Sync(File& f) {
    if (Error rc = CheckOpen(f)) return rc;
    // fsync gives EINVAL for a descriptor that cannot be synced, such as a pipe; that counts as
    // success.
    if (seam::Fsync(f.fd) != 0 && errno != EINVAL) return FromErrno(errno);
    return kOk;
}

} // namespace dos
