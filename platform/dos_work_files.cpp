// Files written anew through a work file beside them: the rebuilt files and the reports.
#include "platform/dos_work_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_entries.h"
#include "platform/dos_files.h"
#include "platform/dos_internal.h"
#include "platform/dos_names.h"
#include "platform/fault_seam.h"

namespace dos {

using namespace internal;

namespace {

// Removes the work file while it is still the one w created: another program's file that has its
// name since is left alone.
void RemoveOwn(const WorkFile& w) {
    if (w.inode == 0) return;
    Resolved r = Resolve(w.name);
    if (r.driveOk && r.parentOk && r.found)
        (void)RemoveSame(r.parent, r.last, dev_t(w.device), ino_t(w.inode));
}

// A stale work file (one no running program holds) goes; 5 when it is held, or is no plain
// writable file.
Error ClearStale(const Resolved& r) {
    struct stat s;
    if (r.isRoot || FileKindOf(r, &s) != Kind::kFile || NoWriteBits(s)) return kAccessDenied;
    const int probe = HoldUnheldFile(r.native);
    if (probe < 0) return kAccessDenied;
    const Error rc = RemoveHeld(r.parent, r.last, probe);
    (void)::close(probe);                  // a read-only open: nothing to lose in its close
    return rc == kFileNotFound ? kOk : rc; // gone meanwhile: the exclusive create decides
}

// Creates the work file at r exclusively, with its flock: the descriptor and the file's identity.
Error CreateMarked(const Resolved& r, int& fd, struct stat& made) {
    Error rc;
    {
        EntryChange change(r.parent, r.last);
        rc = OpenNative(r.native, O_RDWR | O_CREAT | O_EXCL, fd);
    }
    if (rc != kOk) return rc == kFileNotFound ? kPathNotFound : rc;
    // Another program clearing a stale work file took this one between the create and the flock.
    if (!TryFlock(fd) || !NamesOpenFile(r.native, fd) || ::fstat(fd, &made) != 0) {
        (void)seam::Close(fd);
        fd = -1;
        return kAccessDenied;
    }
    return kOk;
}

} // namespace

Error CreateWorkFile(WorkFile& w, std::string_view target, std::string_view workName,
                     uint32_t recordSize) {
    if (IsOpen(w.file)) (void)Close(w.file);
    w.target = std::string(target);
    w.name = std::string(workName);
    w.written = w.sentToDisk = 0;
    w.device = w.inode = 0;
    if (IsReadOnly(target)) return w.error = kAccessDenied;
    Resolved r = Resolve(workName);
    if (!r.driveOk || !r.parentOk) return w.error = kPathNotFound;
    if (r.isRoot) return w.error = kAccessDenied;
    if (r.found) {
        if (Error rc = ClearStale(r)) return w.error = rc;
        r = Resolve(workName);
    }
    int fd = -1;
    struct stat made;
    if (Error rc = CreateMarked(r, fd, made)) return w.error = rc;
    w.file.fd = fd;
    w.file.recordSize = recordSize == 0 ? 1 : recordSize;
    w.file.access = Access::kReadWrite;
    w.file.name = w.name;
    w.device = uint64_t(made.st_dev);
    w.inode = uint64_t(made.st_ino);
    return w.error = kOk;
}

Error WriteWork(WorkFile& w, const void* buffer, uint32_t count) {
    if (w.error != kOk) return w.error;
    uint32_t done = 0;
    Error rc = WriteBlock(w.file, buffer, count, done);
    if (rc == kOk && done != count) rc = kWriteFailed;
    w.error = rc;
    w.written += int64_t(done) * w.file.recordSize;
    // Only a start: the flush at the commit is what makes the file durable, and reports.
    constexpr int64_t kWritebackBytes = 1 << 20;
    if (rc == kOk && w.written - w.sentToDisk >= kWritebackBytes) {
        (void)seam::SyncFileRange(w.file.fd, w.sentToDisk, w.written - w.sentToDisk,
                                  SYNC_FILE_RANGE_WRITE);
        w.sentToDisk = w.written;
    }
    return rc;
}

Error CommitWorkFile(WorkFile& w, std::string_view backup) {
    // Open, and so marked, until it is in place: no other program takes it for a stale one.
    if (w.error == kOk) w.error = Sync(w.file);
    if (w.error == kOk && !backup.empty()) w.error = KeepBackup(w.target, backup);
    if (w.error == kOk) w.error = Replace(w.name, w.target);
    if (w.error != kOk) RemoveOwn(w);
    if (IsOpen(w.file)) {
        Error rc = Close(w.file);
        if (w.error == kOk) w.error = rc;
    }
    return w.error;
}

void DiscardWorkFile(WorkFile& w) {
    RemoveOwn(w);
    if (IsOpen(w.file)) (void)Close(w.file);
}

} // namespace dos
