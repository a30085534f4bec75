#include "fileeditor/areas/area_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "datafiles/area_list_file.h"
#include "fileeditor/areas/area_list_prompt.h"
#include "fileeditor/areas/area_list_testing.h"
#include "fileeditor/areas/area_menu.h"
#include "platform/process.h"
#include "screen/frames.h"
#include "screen/screen.h"
#include "texts/format.h"

namespace fe::areas {

namespace {

// The table as last loaded, and the area the picker highlights and the file screens work on.
struct AreaTable {
    int count = 0;
    std::array<std::string, kMaxAreas> descriptions;
    std::array<std::string, kMaxAreas> paths;
    int current = 1;
};
AreaTable table;

// FILEAREA.QLM between OpenAreaList and CloseAreaList.
struct OpenList {
    datafiles::AreaList handle;
    bool justCreated = false; // created by this open: LoadAreaTable asks for its first area
    void (*afterRemovalStep)() = nullptr; // RemoveArea's hook while it runs
};
OpenList listFile;

const std::string kNoText;

void Check(const dos::Failure& failure) {
    if (failure) platform::RuntimeError(failure);
}

} // namespace

int AreaCount() { return table.count; }

const std::string& AreaDescription(int n) {
    return n >= 1 && n <= table.count ? table.descriptions[n - 1] : kNoText;
}

const std::string& AreaPath(int n) {
    return n >= 1 && n <= table.count ? table.paths[n - 1] : kNoText;
}

int CurrentArea() { return table.current; }
void SetCurrentArea(int n) { table.current = n; }

void OpenAreaList() {
    if (datafiles::IsOpen(listFile.handle)) return;
    if (!datafiles::OpenAreaList(listFile.handle)) return;
    // A removal cut short between its two renames (by an older program, or a crash) left the new
    // list as temparea.qlm beside the backup.
    // When it cannot be finished, the start stops there: a new empty list would hide it.
    const datafiles::ListRestore restore = datafiles::RestoreAreaList();
    Check(restore.failure);
    if (restore.restored) {
        Check(datafiles::OpenAreaList(listFile.handle));
        scr::FileErrorBox("FILEAREA.QLM restored from TEMPAREA.QLM");
        return;
    }
    AskToCreateAreaList(); // returns only when the operator wants a new list
    Check(datafiles::CreateAreaList(listFile.handle));
    listFile.justCreated = true;
}

void CloseAreaList() { Check(datafiles::CloseAreaList(listFile.handle)); }

bool AreaListOpen() { return datafiles::IsOpen(listFile.handle); }

datafiles::AreaList& AreaListHandle() { return listFile.handle; }

int64_t AreaListRecords() {
    int64_t records = 0;
    Check(datafiles::CountAreas(listFile.handle, records));
    return records;
}

void ReloadAreaTable() {
    OpenAreaList();
    int64_t records = AreaListRecords();
    table.count = 0;
    while (table.count < records && table.count < kMaxAreas) {
        rec::AreaRecord r = ReadArea(table.count + 1);
        table.descriptions[table.count] = r.Description;
        table.paths[table.count] = r.AreaPath;
        ++table.count;
    }
    CloseAreaList();
}

void LoadAreaTable() {
    OpenAreaList();
    if (listFile.justCreated) {
        CloseAreaList();
        AddArea();
        listFile.justCreated = false;
    }
    ReloadAreaTable();
}

rec::AreaRecord ReadArea(int n) {
    rec::AreaRecord r;
    Check(datafiles::ReadArea(listFile.handle, n, r));
    return r;
}

void WriteArea(int n, const rec::AreaRecord& record) {
    // Only existing areas of the table are rewritten; nothing lands past entry 50.
    if (n < 1 || n > kMaxAreas || n > AreaListRecords()) return;
    Check(datafiles::WriteArea(listFile.handle, n, record));
}

void AppendArea(const rec::AreaRecord& record) {
    if (AreaListRecords() >= kMaxAreas) return;
    Check(datafiles::AppendArea(listFile.handle, record));
}

void RemoveArea(int n, void (*afterRename)()) {
    listFile.afterRemovalStep = afterRename;
    dos::Failure failure = datafiles::RemoveArea(listFile.handle, n, [](datafiles::RemovalStep) {
        if (listFile.afterRemovalStep) listFile.afterRemovalStep();
        scr::Pause(500);
    });
    listFile.afterRemovalStep = nullptr;
    Check(failure);
}

void StampLastFileDate(int n) {
    OpenAreaList();
    if (n >= 1 && n <= AreaListRecords()) {
        rec::AreaRecord r = ReadArea(n);
        r.LastFileDate = texts::CurrentDateNumber();
        WriteArea(n, r);
    }
    CloseAreaList();
}

std::string AreaDirectoryFile(int n) { return AreaPath(n) + "\\DIR.QLM"; }

} // namespace fe::areas
