#include "reports/sorted_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "datafiles/sorted_list_file.h"
#include "datafiles/user_file.h"
#include "records/codec.h"
#include "reports/user_fields.h"
#include "sorting/paged_sort.h"

namespace reports {

namespace {

constexpr size_t kItemsPerWrite = 4096;

// One run of the sort: what its input and output procedures did, and whom to tell of a wait.
struct Run {
    SortedListResult outcome;
    const std::function<void()>& onWait;
};

void Input(Run& run) {
    run.outcome.readError = datafiles::ReadEveryUser([](int64_t, const uint8_t* user) {
        uint8_t item[kListItemSize];
        MakeListItem(user, item);
        sorting::PagedRelease(item);
    });
}

// The list as it stands is held first (waited for while another process holds it), so that the
// work file replaces it only once the new list is whole.
bool HoldList(Run& run, datafiles::SortedListFile& list) {
    datafiles::SortedListHold hold = datafiles::HoldSortedList(list);
    if (hold.outcome == datafiles::SortedListHold::kInUse) {
        if (run.onWait) run.onWait();
        hold = datafiles::WaitForSortedList(list);
    }
    if (hold.held()) return true;
    if (hold.outcome == datafiles::SortedListHold::kInUse) {
        run.outcome.inUse = true;
    } else {
        run.outcome.writeError = hold.failure;
    }
    return false;
}

// The first eight bytes of the name text, first byte highest, the bytes past its length zero: a
// name that is a prefix of another within them has the smaller key, or an equal one when the
// other goes on with zero bytes, which ListItemLess then tells apart.
uint64_t ListItemKey(const uint8_t* item) {
    const int length = std::min<int>(item[0], 30);
    uint64_t key;
    std::memcpy(&key, item + 1, 8); // an item holds 32 bytes behind its length byte
    key = __builtin_bswap64(key);
    return length >= 8 ? key : key & ~(~uint64_t(0) >> (8 * length));
}

void Output(Run& run) {
    // A user file that could not be read gives no list over the host's.
    if (run.outcome.readError) return;
    datafiles::SortedListFile list;
    if (!HoldList(run, list)) return;
    dos::Failure failure = datafiles::CreateSortedList(list);
    // The items are returned straight into the block that is written.
    std::vector<uint8_t> pending(kItemsPerWrite * kListItemSize);
    uint32_t held = 0;
    while (!sorting::PagedEnd() && !failure) {
        sorting::PagedReturn(pending.data() + size_t(held) * kListItemSize);
        if (++held == kItemsPerWrite) {
            failure = datafiles::WriteListItems(list, pending.data(), held);
            held = 0;
        }
    }
    if (held > 0) (void)datafiles::WriteListItems(list, pending.data(), held);
    run.outcome.writeError = datafiles::CommitSortedList(list);
}

} // namespace

// UpperCase of the name, cut to 30 characters, made in place: a-z become A-Z.
void MakeListItem(const uint8_t* user, uint8_t* item) {
    std::memset(item, 0, kListItemSize);
    const uint8_t length = std::min<uint8_t>(user[kNameAt], kNameField.type.capacity);
    item[0] = length;
    for (int k = 1; k <= length; ++k) { // an 8-bit count would never pass a length of 255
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

SortedListResult MakeSortedList(const std::function<void()>& onWait) {
    Run run{{}, onWait};
    run.outcome.sort = sorting::PagedSort(
        kListItemSize, [&] { Input(run); }, ListItemLess, [&] { Output(run); }, ListItemKey);
    return run.outcome;
}

} // namespace reports
