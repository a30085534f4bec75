#include "usereditor/reports/sorted_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "records/codec.h"
#include "screen/field_editor.h"
#include "screen/paged_sort.h"
#include "screen/screen.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/user_fields.h"

namespace ue::reports {

namespace {

constexpr double kShareWaitSeconds = 120.0;
constexpr char kListName[] = "SList.qlm";
constexpr char kWorkName[] = "SLIST.$$$";
constexpr char kSortFailed[] = "Fucked Up!";
constexpr char kWaitLine[] = "        Please wait.  File sharing conflict, we have to wait. ";
constexpr size_t kItemsPerWrite = 512;
// Between two attempts on a held list: a short pause, so the wait does not spin a processor.
constexpr unsigned kRetryMillis = 10;

// What the output procedure did; the program ends with a write error once the sort has cleaned
// up its work file.
SortedListResult outcome;

// The sharing wait on the list as it stands, before it is replaced: its write lock, waited for
// up to 120 seconds while another process holds it. True when held, or when there is no list.
bool HoldList(dos::File& held) {
    int rc = dos::Open(held, kListName, kListItemSize, dos::Access::kDenyWrite);
    if (rc == dos::kAccessDenied) {
        scr::ConsoleWrite(kWaitLine);
        platform::ConsoleFlush(); // the retries below never wait for a key, which would show it
        const TimeOfDay start = NoteTime();
        while (SecondsSince(start) < kShareWaitSeconds) {
            scr::Pause(kRetryMillis);
            rc = dos::Open(held, kListName, kListItemSize, dos::Access::kDenyWrite);
            if (rc != dos::kAccessDenied) break;
        }
    }
    if (rc == dos::kOk || rc == dos::kFileNotFound) return true;
    if (rc == dos::kAccessDenied) {
        outcome.inUse = true;
    } else {
        outcome.writeError = rc;
    }
    return false;
}

void Input() {
    ForEachUserRecord([](const uint8_t* user) {
        uint8_t item[kListItemSize];
        MakeListItem(user, item);
        scr::PagedRelease(item);
    });
}

// The list goes to a work file that replaces SList.qlm only once it is whole: a failed write
// keeps the older list.
void Output() {
    dos::File held;
    if (!HoldList(held)) return;
    dos::WorkFile work;
    (void)dos::CreateWorkFile(work, kListName, kWorkName, kListItemSize);
    std::vector<uint8_t> pending;
    pending.reserve(kItemsPerWrite * kListItemSize);
    uint8_t item[kListItemSize];
    while (!scr::PagedEnd() && work.error == dos::kOk) {
        scr::PagedReturn(item);
        pending.insert(pending.end(), item, item + kListItemSize);
        if (pending.size() == kItemsPerWrite * kListItemSize) {
            (void)dos::WriteWork(work, pending.data(), kItemsPerWrite);
            pending.clear();
        }
    }
    if (!pending.empty())
        (void)dos::WriteWork(work, pending.data(), uint32_t(pending.size() / kListItemSize));
    outcome.writeError = dos::CommitWorkFile(work);
    if (dos::IsOpen(held)) (void)dos::Close(held);
}

} // namespace

// UpperCase of the name, cut to 30 characters, made in place: a-z become A-Z.
void MakeListItem(const uint8_t* user, uint8_t* item) {
    std::memset(item, 0, kListItemSize);
    const uint8_t length = std::min<uint8_t>(user[kNameAt], kNameField.type.capacity);
    item[0] = length;
    for (uint8_t k = 1; k <= length; ++k) {
        const uint8_t c = user[kNameAt + k];
        item[k] = c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
    }
    rec::PutInt16(item + 31, rec::GetInt16(user + kIdNumberAt));
}

// Eight bytes of the name text at a time, read first byte highest so that the words compare as
// the bytes do; an item holds 32 bytes behind its length byte, so every read stays inside it.
bool ListItemLess(const uint8_t* a, const uint8_t* b) {
    const int la = std::min<int>(a[0], 30);
    const int lb = std::min<int>(b[0], 30);
    const int n = std::min(la, lb);
    for (int at = 0; at < n; at += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + 1 + at, 8);
        std::memcpy(&y, b + 1 + at, 8);
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
        if (n - at < 8) {
            const uint64_t keep = ~(~uint64_t(0) >> (8 * (n - at)));
            x &= keep;
            y &= keep;
        }
        if (x != y) return x < y;
    }
    return la < lb;
}

SortedListResult WriteSortedList() {
    outcome = SortedListResult{};
    outcome.sort = scr::PagedSort(kListItemSize, Input, ListItemLess, Output);
    return outcome;
}

void FinishUpAndQuit() {
    CloseSharedUserFile();
    scr::NormalCursor();
    const SortedListResult r = WriteSortedList();
    if (r.writeError != 0) platform::RuntimeError(r.writeError, "writing SList.qlm");
    if (r.sort != 0) {
        // Up long enough to be read, as a box that closes by itself; and once more in the shell,
        // since SList.qlm is now stale.
        scr::ConsoleWrite(kSortFailed);
        scr::ConsoleWrite("\r\n");
        scr::Pause(3000);
        scr::ClearWindow();
        platform::EndProgram(0, kSortFailed, platform::Stream::kErr);
    }
    scr::ClearWindow();
    platform::EndProgram(0);
}

} // namespace ue::reports
