/*
 * Turns 1-based area numbers into seeks and transfers of single encoded records on the list's
 * handle. The read, write and append calls need a list that is already open, and each transfer
 * seeks first, so none relies on where the last one left the file. DOS codes become failures that
 * name the operation and the file. Removal copies the list to a work file and swaps it in, which
 * leaves the handle closed: the caller opens the list again before using it further. Stamping a
 * date works on a handle of its own.
 */
#include "datafiles/area_list_file.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace datafiles {

namespace {

using rec::AreaRecord;
using rec::kAreaRecordSize;
using Bytes = std::array<uint8_t, kAreaRecordSize>;

// A code of kOk becomes an empty failure, which tests false, so callers can pass on any result
// without checking it first.
dos::Failure OnList(int code, std::string_view operation) {
    return dos::FailureOf(code, operation, kAreaListName);
}

// The record number is zero-based here. A failed seek skips the read and is reported as "reading"
// too.
dos::Failure ReadRecord(dos::File& f, int64_t record, Bytes& out) {
    int rc = dos::Seek(f, record);
    if (rc == dos::kOk) rc = dos::Read(f, out.data());
    return OnList(rc, "reading");
}

dos::Failure WriteRecord(dos::File& f, int64_t record, const AreaRecord& r) {
    Bytes raw{};
    rec::EncodeAreaRecord(r, raw.data());
    int rc = dos::Seek(f, record);
    if (rc == dos::kOk) rc = dos::Write(f, raw.data());
    return OnList(rc, "writing");
}

} // namespace

bool IsOpen(const AreaList& list) { return dos::IsOpen(list.file); }

dos::Failure OpenAreaList(AreaList& list) {
    return OnList(dos::Open(list.file, "FileArea.QLM", kAreaRecordSize), "opening");
}

dos::Failure CreateAreaList(AreaList& list) {
    return OnList(dos::Create(list.file, kAreaListName, kAreaRecordSize), "creating");
}

dos::Failure CloseAreaList(AreaList& list) {
    if (!dos::IsOpen(list.file)) return {};
    return OnList(dos::Close(list.file), "closing");
}

dos::Failure CountAreas(AreaList& list, int64_t& areas) {
    areas = 0;
    return OnList(dos::RecordCount(list.file, areas), "reading");
}

// n is not checked against the count. out is assigned only after a good read, so a failure leaves
// the caller's record as it was.
dos::Failure ReadArea(AreaList& list, int64_t n, AreaRecord& out) {
    Bytes raw{};
    if (dos::Failure f = ReadRecord(list.file, n - 1, raw)) return f;
    out = rec::DecodeAreaRecord(raw.data());
    return {};
}

dos::Failure WriteArea(AreaList& list, int64_t n, const AreaRecord& record) {
    return WriteRecord(list.file, n - 1, record);
}

// The count is also the zero-based position after the last area: with 3 areas the record goes to
// position 3 and becomes area 4.
dos::Failure AppendArea(AreaList& list, const AreaRecord& record) {
    int64_t areas = 0;
    if (dos::Failure f = CountAreas(list, areas)) return f;
    return WriteRecord(list.file, areas, record);
}

// Later areas move down by one: removing 3 of 5 copies areas 1, 2, 4 and 5, and the last two
// become 3 and 4. An n outside the list skips nothing, so the copy then holds every area.
dos::Failure RemoveArea(AreaList& list, int64_t n, void (*onStep)(RemovalStep)) {
    dos::WorkFile temp;
    // A failed step removes temparea.qlm, so that no start takes it for a removal cut short.
    auto failed = [&](dos::Failure f) {
        dos::DiscardWorkFile(temp);
        return f;
    };
    auto onWork = [](int code, std::string_view operation) {
        return dos::FailureOf(code, operation, kAreaListWorkName);
    };
    if (int rc = dos::CreateWorkFile(temp, kAreaListName, "TempArea.QLM", kAreaRecordSize))
        return failed(onWork(rc, "creating"));
    int64_t areas = 0;
    if (dos::Failure f = CountAreas(list, areas)) return failed(f);
    Bytes raw{};
    for (int64_t i = 1; i <= areas; ++i) {
        if (i == n) continue;
        if (dos::Failure f = ReadRecord(list.file, i - 1, raw)) return failed(f);
        if (int rc = dos::WriteWork(temp, raw.data(), 1)) return failed(onWork(rc, "writing"));
    }
    // The new list is flushed before any name changes, so that FILEAREA.QLM does not come to name
    // data still waiting to be written.
    if (int rc = dos::Sync(temp.file)) return failed(onWork(rc, "flushing"));
    if (int rc = dos::Close(temp.file)) return failed(onWork(rc, "closing"));
    // The handle must let go of the old file before its name passes to the new one. From here on
    // the list is closed, whether the later steps succeed or fail.
    if (dos::Failure f = CloseAreaList(list)) return failed(f);
    // The old list is filearea.bak before the new one replaces it in one step: FILEAREA.QLM holds
    // a whole list at every instant.
    if (int rc = dos::KeepBackup("filearea.qlm", "filearea.bak"))
        return failed(dos::FailureOf(rc, "creating", kAreaListBackupName));
    if (onStep) onStep(RemovalStep::kBackupKept);
    if (int rc = dos::Replace("temparea.qlm", kAreaListName)) return failed(onWork(rc, "renaming"));
    if (onStep) onStep(RemovalStep::kReplaced);
    return {};
}

// There are three outcomes: nothing to restore (restored false, no failure), restored, or a failed
// rename with its failure set.
ListRestore RestoreAreaList() {
    ListRestore r;
    if (!dos::Restorable(kAreaListName, kAreaListWorkName, kAreaListBackupName, kAreaRecordSize))
        return r;
    r.failure = dos::FailureOf(dos::Rename(kAreaListWorkName, kAreaListName), "renaming",
                               kAreaListWorkName);
    r.restored = !r.failure;
    return r;
}

dos::Failure StampLastFileDate(int64_t n, double dateNumber) {
    AreaList list;
    if (dos::Failure f = OpenAreaList(list)) return f;
    int64_t areas = 0;
    dos::Failure f = CountAreas(list, areas);
    // An area number outside the list is no error: the record is left alone and the result is that
    // of the close.
    if (!f && n >= 1 && n <= areas) {
        AreaRecord r;
        f = ReadArea(list, n, r);
        if (!f) {
            r.LastFileDate = dateNumber;
            f = WriteArea(list, n, r);
        }
    }
    // The list is closed after a failed step too, and the earlier failure is the one reported.
    dos::Failure closed = CloseAreaList(list);
    return f ? f : closed;
}

} // namespace datafiles
