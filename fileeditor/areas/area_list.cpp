#include "fileeditor/areas/area_list.h"

#include <algorithm>
#include <array>

#include "fileeditor/areas/area_menu.h"
#include "fileeditor/shell/area_picker.h"
#include "fileeditor/shell/file_editor.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/format.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::areas {

namespace {

int count = 0;
std::array<std::string, kMaxAreas> descriptions;
std::array<std::string, kMaxAreas> paths;
int current = 1;
dos::File list;
bool justCreated = false;
const std::string kNoText;

void Check(int rc, const char* place) {
    if (rc != dos::kOk) platform::RuntimeError(rc, place);
}

void ReadRecordAt(dos::File& f, int64_t record, uint8_t* buffer, const char* place) {
    Check(dos::Seek(f, record), place);
    Check(dos::Read(f, buffer), place);
}

} // namespace

int AreaCount() { return count; }

const std::string& AreaDescription(int n) {
    return n >= 1 && n <= count ? descriptions[n - 1] : kNoText;
}

const std::string& AreaPath(int n) { return n >= 1 && n <= count ? paths[n - 1] : kNoText; }

int CurrentArea() { return current; }
void SetCurrentArea(int n) { current = n; }

void OpenAreaList() {
    if (dos::IsOpen(list)) return;
    if (dos::Open(list, "FileArea.QLM", rec::kAreaRecordSize) == dos::kOk) return;
    // A removal cut short between its two renames (by an older program, or a crash) left the new
    // list as temparea.qlm beside the backup.
    if (dos::Restorable("FILEAREA.QLM", "TEMPAREA.QLM", "FILEAREA.BAK", rec::kAreaRecordSize) &&
        dos::Rename("TEMPAREA.QLM", "FILEAREA.QLM") == dos::kOk &&
        dos::Open(list, "FileArea.QLM", rec::kAreaRecordSize) == dos::kOk) {
        scr::FileErrorBox("FILEAREA.QLM restored from TEMPAREA.QLM");
        return;
    }
    scr::ClearWindow();
    scr::ConsoleWrite("\a");
    scr::ConsoleWrite("Quillmere | 'FILEAREA.QLM'  not available.\r\n");
    scr::NormalCursor();
    scr::ConsoleWrite("Create New FILEAREA.QLM ? [Y/N] ");
    uint8_t key = scr::ReadKeyByte();
    scr::HideCursor();
    if (key != 'Y' && key != 'y') fe::shell::ExitFileEditor();
    Check(dos::Create(list, "FILEAREA.QLM", rec::kAreaRecordSize), "OpenAreaList");
    justCreated = true;
}

void CloseAreaList() {
    if (dos::IsOpen(list)) Check(dos::Close(list), "CloseAreaList");
}

bool AreaListOpen() { return dos::IsOpen(list); }

int64_t AreaListRecords() {
    int64_t records = 0;
    Check(dos::RecordCount(list, records), "AreaListRecords");
    return records;
}

void ReloadAreaTable() {
    OpenAreaList();
    int64_t records = AreaListRecords();
    count = 0;
    std::array<uint8_t, rec::kAreaRecordSize> buffer{};
    while (count < records && count < kMaxAreas) {
        ReadRecordAt(list, count, buffer.data(), "LoadAreaTable");
        rec::AreaRecord r = rec::DecodeAreaRecord(buffer.data());
        descriptions[count] = r.Description;
        paths[count] = r.AreaPath;
        ++count;
    }
    CloseAreaList();
}

void LoadAreaTable() {
    OpenAreaList();
    if (justCreated) {
        CloseAreaList();
        AddArea();
        justCreated = false;
    }
    ReloadAreaTable();
    fe::shell::DrawAreaList();
}

rec::AreaRecord ReadArea(int n) {
    std::array<uint8_t, rec::kAreaRecordSize> buffer{};
    ReadRecordAt(list, n - 1, buffer.data(), "ReadArea");
    return rec::DecodeAreaRecord(buffer.data());
}

void WriteArea(int n, const rec::AreaRecord& record) {
    // Only existing areas of the table are rewritten; nothing lands past entry 50.
    if (n < 1 || n > kMaxAreas || n > AreaListRecords()) return;
    std::array<uint8_t, rec::kAreaRecordSize> buffer{};
    rec::EncodeAreaRecord(record, buffer.data());
    Check(dos::Seek(list, n - 1), "WriteArea");
    Check(dos::Write(list, buffer.data()), "WriteArea");
}

void AppendArea(const rec::AreaRecord& record) {
    int64_t records = AreaListRecords();
    if (records >= kMaxAreas) return;
    std::array<uint8_t, rec::kAreaRecordSize> buffer{};
    rec::EncodeAreaRecord(record, buffer.data());
    Check(dos::Seek(list, records), "AppendArea");
    Check(dos::Write(list, buffer.data()), "AppendArea");
}

void RemoveArea(int n, void (*afterRename)()) {
    // A failed step removes temparea.qlm, so that no start takes it for a removal cut short.
    dos::WorkFile temp;
    auto check = [&](int rc) {
        if (rc == dos::kOk) return;
        dos::DiscardWorkFile(temp);
        platform::RuntimeError(rc, "RemoveArea");
    };
    check(dos::CreateWorkFile(temp, "FILEAREA.QLM", "TempArea.QLM", rec::kAreaRecordSize));
    int64_t records = AreaListRecords();
    std::array<uint8_t, rec::kAreaRecordSize> buffer{};
    for (int64_t i = 1; i <= records; ++i) {
        if (i == n) continue;
        int rc = dos::Seek(list, i - 1);
        if (rc == dos::kOk) rc = dos::Read(list, buffer.data());
        check(rc);
        check(dos::WriteWork(temp, buffer.data(), 1));
    }
    check(dos::Sync(temp.file));
    check(dos::Close(temp.file));
    CloseAreaList();
    // The old list is filearea.bak before the new one replaces it in one step: FILEAREA.QLM holds
    // a whole list at every instant.
    check(dos::KeepBackup("filearea.qlm", "filearea.bak"));
    if (afterRename) afterRename();
    scr::Pause(500);
    check(dos::Replace("temparea.qlm", "FILEAREA.QLM"));
    if (afterRename) afterRename();
    scr::Pause(500);
}

void StampLastFileDate(int n) {
    OpenAreaList();
    if (n >= 1 && n <= AreaListRecords()) {
        rec::AreaRecord r = ReadArea(n);
        r.LastFileDate = scr::CurrentDateNumber();
        WriteArea(n, r);
    }
    CloseAreaList();
}

std::string AreaDirectoryFile(int n) { return AreaPath(n) + "\\DIR.QLM"; }

} // namespace fe::areas
