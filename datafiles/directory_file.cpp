#include "datafiles/directory_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/directory_file_testing.h"
#include "datafiles/entry_names.h"
#include "platform/console.h"
#include "platform/dos_area.h"

namespace datafiles {

namespace {

using rec::FileRecord;
using rec::kFileRecordSize;

// Between two attempts on a held lock: a short pause, so the wait does not spin a processor.
constexpr unsigned kLockRetryMillis = 10;
// At 133 bytes an entry, a full block is 272,384 bytes.
constexpr uint32_t kBlock = 2048; // entries a rebuild moves at a time

// Null unless OnRebuildStep has set it. It is shared by all rebuilds in the program, not tied to
// one directory.
void (*stepHook)(RebuildStep) = nullptr;

std::string DirQlm(const DirectoryFile& d) { return InArea(d.areaPath, "DIR.QLM"); }

dos::Failure OnDir(const DirectoryFile& d, int code, std::string_view operation) {
    return dos::FailureOf(code, operation, DirQlm(d));
}

// 01:02:03.50 gives 3723.5. The value starts again from 0 at midnight, which the lock wait has to
// allow for.
double SecondsOfDay(const platform::ClockReading& t) {
    return t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0;
}

// record is 0-based, so appends can pass the entry count as it is, while WriteEntry subtracts one.
dos::Failure WriteRecordAt(DirectoryFile& d, int64_t record, const FileRecord& r) {
    std::array<uint8_t, kFileRecordSize> raw{};
    rec::EncodeFileRecord(r, raw.data());
    int rc = dos::Seek(d.file, record);
    if (rc == dos::kOk) rc = dos::Write(d.file, raw.data());
    return OnDir(d, rc, "writing");
}

// A failed step of a rebuild: DIR.TMP goes first, so nothing takes it for an interrupted one,
// and the lock with it.
dos::Failure RebuildFailed(DirectoryFile& d, DirectoryRebuild& r, dos::Failure failure) {
    dos::DiscardWorkFile(r.work);
    if (dos::IsOpen(d.file)) dos::Unlock(d.file);
    return failure;
}

// Writes count raw records after the last whole entry. A write that fails is cut back to the
// entries before it (the host appends after the last whole one): notWritten names the write,
// failure a cut that failed too.
Appended WriteAfterLast(DirectoryFile& d, const uint8_t* raw, uint32_t count) {
    Appended result;
    int64_t at = 0;
    result.failure = CountEntries(d, at);
    if (result.failure) return result;
    int rc = dos::Seek(d.file, at);
    if (rc == dos::kOk) rc = dos::Write(d.file, raw, count);
    result.notWritten = OnDir(d, rc, "writing");
    if (result.notWritten) {
        int cut = dos::Seek(d.file, at);
        if (cut == dos::kOk) cut = dos::Truncate(d.file);
        result.failure = OnDir(d, cut, "cutting back");
    }
    return result;
}

// The failure to report of an append: the write's own, when it failed.
dos::Failure AppendFailure(const Appended& a) { return a.notWritten ? a.notWritten : a.failure; }

dos::Failure OnWork(const DirectoryRebuild& r, int code, std::string_view operation) {
    return dos::FailureOf(code, operation, InArea(r.areaPath, "DIR.TMP"));
}

// A host that appends without the lock and opened DIR.QLM before the replace wrote to the old
// file, which d still holds: one last look at it, and the whole records it gained past the
// carried ones go to the end of the new DIR.QLM, under that file's lock.
dos::Failure CarryLastAppends(DirectoryFile& d, int64_t carried) {
    int64_t last = 0;
    if (dos::Failure f = CountEntries(d, last)) return f;
    if (last <= carried) return {};
    DirectoryFile fresh;
    const Locked locked = OpenForAppend(fresh, d.areaPath);
    if (locked.inUse) return dos::FailureOf(dos::kAccessDenied, "locking", DirQlm(d));
    if (locked.failure) return locked.failure;
    // Under the new file's lock: what the old one holds now is the last of it.
    dos::Failure f = CountEntries(d, last);
    if (!f && last > carried) {
        const auto count = static_cast<uint32_t>(last - carried);
        std::vector<uint8_t> raw(size_t(count) * kFileRecordSize);
        f = ReadRawEntries(d, carried + 1, count, raw.data());
        if (!f) {
            const Appended appended = WriteAfterLast(fresh, raw.data(), count);
            f = appended.failure ? appended.failure : appended.notWritten;
        }
    }
    const dos::Failure closed = CloseDirectory(fresh); // lets go of its lock
    return f ? f : closed;
}

} // namespace

std::string InArea(std::string_view areaPath, std::string_view name) {
    std::string path(areaPath);
    path += '\\';
    path += name;
    return path;
}

bool IsOpen(const DirectoryFile& d) { return dos::IsOpen(d.file); }

namespace {

dos::Failure OpenWith(DirectoryFile& d, const std::string& areaPath, dos::Access access) {
    if (dos::Failure f = CloseDirectory(d)) return f;
    const std::string name = InArea(areaPath, "DIR.QLM");
    int rc = dos::Open(d.file, name, kFileRecordSize, access);
    if (rc != dos::kOk) return dos::FailureOf(rc, "opening", name);
    d.areaPath = areaPath;
    return OnDir(d, dos::Seek(d.file, 0), "reading");
}

} // namespace

dos::Failure OpenDirectory(DirectoryFile& d, const std::string& areaPath) {
    return OpenWith(d, areaPath, dos::Access::kReadWrite);
}

dos::Failure OpenDirectoryReadOnly(DirectoryFile& d, const std::string& areaPath) {
    // A read-only open would follow a link; the directory files are the area's own plain files.
    const std::string name = InArea(areaPath, "DIR.QLM");
    if (dos::IsOtherThanFile(name)) {
        if (dos::Failure f = CloseDirectory(d)) return f;
        return dos::FailureOf(dos::kAccessDenied, "opening", name);
    }
    return OpenWith(d, areaPath, dos::Access::kRead);
}

dos::Failure OpenDirectoryOrReadOnly(DirectoryFile& d, const std::string& areaPath) {
    const dos::Failure readWrite = OpenDirectory(d, areaPath);
    if (readWrite.code != dos::kAccessDenied) return readWrite;
    if (OpenDirectoryReadOnly(d, areaPath)) return readWrite;
    return {};
}

bool OpenedReadOnly(const DirectoryFile& d) {
    return dos::IsOpen(d.file) && d.file.access == dos::Access::kRead;
}

dos::Failure CloseDirectory(DirectoryFile& d) {
    if (!dos::IsOpen(d.file)) return {};
    return OnDir(d, dos::Close(d.file), "closing");
}

dos::Failure CountEntries(DirectoryFile& d, int64_t& entries) {
    entries = 0;
    return OnDir(d, dos::RecordCount(d.file, entries), "reading");
}

dos::Failure ReadEntry(DirectoryFile& d, int64_t n, FileRecord& out) {
    std::array<uint8_t, kFileRecordSize> raw{};
    int rc = dos::Seek(d.file, n - 1);
    if (rc == dos::kOk) rc = dos::Read(d.file, raw.data());
    if (rc != dos::kOk) return OnDir(d, rc, "reading");
    out = rec::DecodeFileRecord(raw.data());
    return {};
}

// first is 1-based, and out needs room for count * kFileRecordSize bytes: 3 entries take 399.
dos::Failure ReadRawEntries(DirectoryFile& d, int64_t first, uint32_t count, uint8_t* out) {
    int rc = dos::Seek(d.file, first - 1);
    if (rc == dos::kOk) rc = dos::Read(d.file, out, count);
    return OnDir(d, rc, "reading");
}

dos::Failure WriteEntry(DirectoryFile& d, int64_t n, const FileRecord& record) {
    return WriteRecordAt(d, n - 1, record);
}

// Tries at least once, then again after each pause until the wait reaches kDirectoryLockWait. An
// empty result means the caller now holds the lock and has to release it.
Locked LockDirectoryFile(dos::File& f, std::string_view name) {
    const double start = SecondsOfDay(platform::Now());
    for (;;) {
        int rc = dos::Lock(f);
        if (rc == dos::kOk) return {};
        // Only kAccessDenied means that another holder has the lock and waiting may help; any
        // other code is returned at once as a failure.
        if (rc != dos::kAccessDenied) return {false, dos::FailureOf(rc, "locking", name)};
        double waited = SecondsOfDay(platform::Now()) - start;
        // Started at 86395 and read again at 5, the difference is -86390; adding 86400 gives the
        // 10 seconds really waited.
        if (waited < 0) waited += 86400; // across midnight
        if (waited >= kDirectoryLockWait) return {true, {}};
        platform::Pause(kLockRetryMillis);
    }
}

Locked AppendEntry(DirectoryFile& d, const FileRecord& record) {
    Locked r = LockDirectoryFile(d.file, DirQlm(d));
    if (!r.ok()) return r;
    r.failure = AppendHeld(d, record);
    dos::Unlock(d.file);
    return r;
}

Appended AppendEntries(DirectoryFile& d, const std::vector<FileRecord>& records) {
    Appended result;
    if (records.empty()) return result;
    Locked locked = LockDirectoryFile(d.file, DirQlm(d));
    if (!locked.ok()) {
        result.inUse = locked.inUse;
        result.failure = locked.failure;
        return result;
    }
    std::vector<uint8_t> raw(records.size() * kFileRecordSize);
    for (size_t i = 0; i < records.size(); ++i)
        rec::EncodeFileRecord(records[i], raw.data() + i * kFileRecordSize);
    result = WriteAfterLast(d, raw.data(), uint32_t(records.size()));
    dos::Unlock(d.file);
    return result;
}

Locked OpenForAppend(DirectoryFile& d, const std::string& areaPath) {
    const std::string name = InArea(areaPath, "DIR.QLM");
    Locked r;
    // Each round opens the file by name and waits for its lock anew. The limit keeps a directory
    // that is rebuilt again and again from holding the caller here forever.
    for (int rebuilds = 0; rebuilds < 100; ++rebuilds) {
        if (dos::Failure f = OpenDirectory(d, areaPath)) return {false, f};
        r = LockDirectoryFile(d.file, name);
        if (!r.ok()) break;
        // The lock was another program's rebuild: what it held is DIR.BAK now.
        if (dos::IsNamedFile(d.file, name)) return r;
        (void)dos::Close(d.file);
    }
    if (dos::IsOpen(d.file)) (void)dos::Close(d.file);
    // A lock that could not be had leaves the loop with r not ok, so r is ok here only when the
    // rounds ran out. It is then reported as in use, because the file has been closed.
    if (r.ok()) r.inUse = true; // rebuilt under it a hundred times over
    return r;
}

dos::Failure AppendAndClose(DirectoryFile& d, const FileRecord& record) {
    dos::Failure f = AppendHeld(d, record);
    dos::Failure closed = CloseDirectory(d);
    return f ? f : closed;
}

dos::Failure AppendHeld(DirectoryFile& d, const FileRecord& record) {
    std::array<uint8_t, kFileRecordSize> raw{};
    rec::EncodeFileRecord(record, raw.data());
    return AppendFailure(WriteAfterLast(d, raw.data(), 1));
}

dos::Failure TakeBackLast(DirectoryFile& d, const FileRecord& record) {
    std::array<uint8_t, kFileRecordSize> raw{}, last{};
    rec::EncodeFileRecord(record, raw.data());
    int64_t entries = 0;
    if (dos::Failure f = CountEntries(d, entries)) return f;
    int rc = entries > 0 ? dos::Seek(d.file, entries - 1) : int(dos::kAccessDenied);
    if (rc == dos::kOk) rc = dos::Read(d.file, last.data());
    // Another program appended after it (one that does not lock): it stays.
    if (rc == dos::kOk && last != raw) rc = dos::kAccessDenied;
    if (rc == dos::kOk) rc = dos::Seek(d.file, entries - 1);
    if (rc == dos::kOk) rc = dos::Truncate(d.file);
    return OnDir(d, rc, "taking back the entry from");
}

// On success the lock stays held and DIR.TMP is open, so the caller has to end with
// RotateDirectory or AbandonRebuild unless a step fails. On failure nothing is left to undo.
Locked BeginRebuild(DirectoryFile& d, DirectoryRebuild& r) {
    r = DirectoryRebuild{};
    r.areaPath = d.areaPath;
    Locked locked = LockDirectoryFile(d.file, DirQlm(d));
    if (!locked.ok()) return locked;
    // DIR.TMP does not exist yet, so releasing the lock is all the cleaning up this failure needs.
    if (dos::Failure f = CountEntries(d, r.startEntries)) {
        dos::Unlock(d.file);
        return {false, f};
    }
    if (int rc =
            dos::CreateWorkFile(r.work, DirQlm(d), InArea(r.areaPath, "DIR.TMP"), kFileRecordSize))
        return {false, RebuildFailed(d, r, OnWork(r, rc, "creating"))};
    return {};
}

dos::Failure RebuildWrite(DirectoryFile& d, DirectoryRebuild& r, const uint8_t* records,
                          uint32_t count) {
    // A compaction block in which all entries are marked arrives here with a count of 0.
    if (count == 0) return {};
    // The failure has already removed DIR.TMP and released the lock by the time it is returned, so
    // callers pass it on without calling RebuildFailed or AbandonRebuild.
    if (int rc = dos::WriteWork(r.work, records, count))
        return RebuildFailed(d, r, OnWork(r, rc, "writing"));
    return {};
}

dos::Failure RotateDirectory(DirectoryFile& d, DirectoryRebuild& r) {
    if (stepHook) stepHook(RebuildStep::kWritten);
    // A host that appends without the lock: what it added while the rebuild read goes along.
    int64_t now = 0;
    if (dos::Failure f = CountEntries(d, now)) return RebuildFailed(d, r, f);
    std::vector<uint8_t> block(
        size_t(std::min<int64_t>(std::max<int64_t>(now - r.startEntries, 0), kBlock)) *
        kFileRecordSize);
    for (int64_t at = r.startEntries; at < now;) {
        auto chunk = static_cast<uint32_t>(now - at < kBlock ? now - at : kBlock);
        if (dos::Failure f = ReadRawEntries(d, at + 1, chunk, block.data()))
            return RebuildFailed(d, r, f);
        if (dos::Failure f = RebuildWrite(d, r, block.data(), chunk)) return f;
        at += chunk;
    }
    // The old directory is DIR.BAK before DIR.TMP replaces it: DIR.QLM is whole at every instant.
    const std::string target = DirQlm(d);
    if (int rc = dos::Sync(r.work.file)) return RebuildFailed(d, r, OnWork(r, rc, "flushing"));
    if (int rc = dos::Close(r.work.file)) return RebuildFailed(d, r, OnWork(r, rc, "closing"));
    const std::string backup = InArea(r.areaPath, "DIR.BAK");
    if (int rc = dos::KeepBackup(target, backup))
        return RebuildFailed(d, r, dos::FailureOf(rc, "creating", backup));
    if (stepHook) stepHook(RebuildStep::kBackupKept);
    if (int rc = dos::Replace(r.work.name, target))
        return RebuildFailed(d, r, OnWork(r, rc, "renaming"));
    if (stepHook) stepHook(RebuildStep::kReplaced);
    const dos::Failure carried = CarryLastAppends(d, now);
    const std::string areaPath = r.areaPath;
    const dos::Failure reopened = OpenDirectory(d, areaPath); // closing the old lets go of its lock
    return carried ? carried : reopened;
}

// d stays open on the unchanged directory; only the work file and the lock go.
void AbandonRebuild(DirectoryFile& d, DirectoryRebuild& r) {
    dos::DiscardWorkFile(r.work);
    dos::Unlock(d.file);
}

bool Unmarked(const uint8_t* record) { return !IsMarkedEntry(record); }

Locked CompactDirectory(DirectoryFile& d, const KeepEntry& keep) {
    DirectoryRebuild r;
    Locked locked = BeginRebuild(d, r);
    if (!locked.ok()) return locked;
    // The kept entries close up within the block they were read into: one buffer, and an entry
    // before the first marked one is not moved at all.
    std::vector<uint8_t> block(kBlock * kFileRecordSize);
    for (int64_t done = 0; done < r.startEntries;) {
        auto chunk =
            static_cast<uint32_t>(r.startEntries - done < kBlock ? r.startEntries - done : kBlock);
        if (dos::Failure f = ReadRawEntries(d, done + 1, chunk, block.data()))
            return {false, RebuildFailed(d, r, f)};
        uint32_t kept = 0;
        for (uint32_t i = 0; i < chunk; ++i) {
            const uint8_t* rec = block.data() + i * kFileRecordSize;
            if (!keep(rec)) continue;
            if (kept != i)
                std::memcpy(block.data() + kept * kFileRecordSize, rec, kFileRecordSize);
            ++kept;
        }
        if (dos::Failure f = RebuildWrite(d, r, block.data(), kept)) return {false, f};
        done += chunk;
    }
    return {false, RotateDirectory(d, r)};
}

// Passing null turns the hook off again, as RotateDirectory tests it before each call.
void OnRebuildStep(void (*hook)(RebuildStep step)) { stepHook = hook; }

DirectoryRestore RestoreDirectory(const std::string& areaPath) {
    DirectoryRestore r;
    const std::string target = InArea(areaPath, "DIR.QLM");
    const std::string work = InArea(areaPath, "DIR.TMP");
    // Without an interrupted rebuild to finish, the default result goes back: not restored and no
    // failure.
    if (!dos::Restorable(target, work, InArea(areaPath, "DIR.BAK"), kFileRecordSize)) return r;
    r.failure = dos::FailureOf(dos::Rename(work, target), "renaming", work);
    r.restored = !r.failure;
    return r;
}

} // namespace datafiles
