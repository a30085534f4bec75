#include "fileeditor/areas/area_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "datafiles/area_list_file.h"
#include "fileeditor/areas/area_list_prompt.h"
#include "fileeditor/areas/area_menu.h"
#include "platform/process.h"
#include "texts/format.h"
#include "screen/frames.h"
#include "screen/screen.h"

namespace fe::areas {

namespace {

int count = 0;
std::array<std::string, kMaxAreas> descriptions;
std::array<std::string, kMaxAreas> paths;
int current = 1;
datafiles::AreaList list;
bool justCreated = false;
const std::string kNoText;
void (*removalHook)() = nullptr;

void Check(const dos::Failure& failure) {
    if (failure) platform::RuntimeError(failure);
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
    if (datafiles::IsOpen(list)) return;
    if (!datafiles::OpenAreaList(list)) return;
    // A removal cut short between its two renames (by an older program, or a crash) left the new
    // list as temparea.qlm beside the backup.
    // When it cannot be finished, the start stops there: a new empty list would hide it.
    const datafiles::ListRestore restore = datafiles::RestoreAreaList();
    Check(restore.failure);
    if (restore.restored) {
        Check(datafiles::OpenAreaList(list));
        scr::FileErrorBox("FILEAREA.QLM restored from TEMPAREA.QLM");
        return;
    }
    AskToCreateAreaList(); // returns only when the operator wants a new list
    Check(datafiles::CreateAreaList(list));
    justCreated = true;
}

void CloseAreaList() { Check(datafiles::CloseAreaList(list)); }

bool AreaListOpen() { return datafiles::IsOpen(list); }

datafiles::AreaList& AreaListHandle() { return list; }

int64_t AreaListRecords() {
    int64_t records = 0;
    Check(datafiles::CountAreas(list, records));
    return records;
}

void ReloadAreaTable() {
    OpenAreaList();
    int64_t records = AreaListRecords();
    count = 0;
    while (count < records && count < kMaxAreas) {
        rec::AreaRecord r = ReadArea(count + 1);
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
}

rec::AreaRecord ReadArea(int n) {
    rec::AreaRecord r;
    Check(datafiles::ReadArea(list, n, r));
    return r;
}

void WriteArea(int n, const rec::AreaRecord& record) {
    // Only existing areas of the table are rewritten; nothing lands past entry 50.
    if (n < 1 || n > kMaxAreas || n > AreaListRecords()) return;
    Check(datafiles::WriteArea(list, n, record));
}

void AppendArea(const rec::AreaRecord& record) {
    if (AreaListRecords() >= kMaxAreas) return;
    Check(datafiles::AppendArea(list, record));
}

void RemoveArea(int n, void (*afterRename)()) {
    removalHook = afterRename;
    dos::Failure failure = datafiles::RemoveArea(list, n, [](datafiles::RemovalStep) {
        if (removalHook) removalHook();
        scr::Pause(500);
    });
    removalHook = nullptr;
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
