// Files written anew through a work file beside them: the rebuilt files and the reports.
#include "platform/dos_work_files.h"

#include <fcntl.h>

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

Error CreateWorkFile(WorkFile& w, std::string_view target, std::string_view workName,
                     uint32_t recordSize) {
    w.target = std::string(target);
    w.name = std::string(workName);
    w.error = IsReadOnly(target) ? kAccessDenied : Create(w.file, workName, recordSize);
    return w.error;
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
    if (w.error == kOk) w.error = Sync(w.file);
    if (IsOpen(w.file)) {
        Error rc = Close(w.file);
        if (w.error == kOk) w.error = rc;
    }
    if (w.error == kOk && !backup.empty()) w.error = KeepBackup(w.target, backup);
    if (w.error == kOk) w.error = Replace(w.name, w.target);
    if (w.error != kOk) (void)Erase(w.name);
    return w.error;
}

void DiscardWorkFile(WorkFile& w) {
    if (IsOpen(w.file)) (void)Close(w.file);
    (void)Erase(w.name);
}

} // namespace dos
