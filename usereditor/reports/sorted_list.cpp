#include "usereditor/reports/sorted_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "screen/field_editor.h"
#include "screen/paged_sort.h"
#include "screen/records.h"
#include "screen/screen.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/user_fields.h"

namespace ue::reports {

namespace {

constexpr double kShareWaitSeconds = 120.0;
constexpr char kListName[] = "SList.qlm";
constexpr char kWaitLine[] = "        Please wait.  File sharing conflict, we have to wait. ";
constexpr size_t kItemsPerWrite = 512;

// The first write or close error on the list; the program ends with it once the sort has
// cleaned up its work file.
int listError = 0;

bool CreateList(dos::File& list) {
    int rc = dos::Create(list, kListName, kListItemSize, true);
    if (rc == dos::kAccessDenied) {
        scr::ConsoleWrite(kWaitLine);
        platform::ConsoleFlush(); // the retries below never wait for a key, which would show it
        const TimeOfDay start = NoteTime();
        do {
            rc = dos::Create(list, kListName, kListItemSize, true);
        } while (rc == dos::kAccessDenied && SecondsSince(start) < kShareWaitSeconds);
    }
    if (rc == dos::kAccessDenied) return false;
    if (rc != 0) {
        listError = rc;
        return false;
    }
    return true;
}

void Flush(dos::File& list, std::vector<uint8_t>& pending) {
    const uint32_t count = static_cast<uint32_t>(pending.size() / kListItemSize);
    if (count == 0) return;
    uint32_t done = 0;
    int rc = dos::WriteBlock(list, pending.data(), count, done);
    if (rc == 0 && done != count) rc = dos::kWriteFailed;
    if (rc != 0 && listError == 0) listError = rc;
    pending.clear();
}

void Input() {
    ForEachUserRecord([](const uint8_t* user) {
        uint8_t item[kListItemSize];
        MakeListItem(user, item);
        scr::PagedRelease(item);
    });
}

void Output() {
    dos::File list;
    if (!CreateList(list)) return;
    std::vector<uint8_t> pending;
    pending.reserve(kItemsPerWrite * kListItemSize);
    uint8_t item[kListItemSize];
    while (!scr::PagedEnd() && listError == 0) {
        scr::PagedReturn(item);
        pending.insert(pending.end(), item, item + kListItemSize);
        if (pending.size() == kItemsPerWrite * kListItemSize) Flush(list, pending);
    }
    if (listError == 0) Flush(list, pending);
    const int rc = dos::Close(list);
    if (rc != 0 && listError == 0) listError = rc;
}

} // namespace

void MakeListItem(const uint8_t* user, uint8_t* item) {
    std::memset(item, 0, kListItemSize);
    rec::PutLenString(item, 30, scr::UpperCase(rec::GetLenString(user + kNameAt, 30)));
    rec::PutInt16(item + 31, rec::GetInt16(user + kIdNumberAt));
}

bool ListItemLess(const uint8_t* a, const uint8_t* b) {
    const int la = std::min<int>(a[0], 30);
    const int lb = std::min<int>(b[0], 30);
    const int c = std::memcmp(a + 1, b + 1, static_cast<size_t>(std::min(la, lb)));
    return c < 0 || (c == 0 && la < lb);
}

uint16_t WriteSortedList() {
    listError = 0;
    const uint16_t result = scr::PagedSort(kListItemSize, Input, ListItemLess, Output);
    if (listError != 0) platform::RuntimeError(listError, "writing SList.qlm");
    return result;
}

void FinishUpAndQuit() {
    CloseSharedUserFile();
    scr::NormalCursor();
    if (WriteSortedList() != 0) scr::ConsoleWrite("Fucked Up!\r\n");
    scr::ClearWindow();
    platform::EndProgram(0);
}

} // namespace ue::reports
