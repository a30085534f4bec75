// Times the duplicate report and the sorted user list for 32,767 users with realistic
// duplicates: families sharing a phone, a few empty phones, popular passwords, some deleted.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "records/user_record.h"
#include "reports/duplicates.h"
#include "reports/sorted_list.h"
#include "screen/screen.h"
#include "sorting/paged_sort_testing.h"
#include "tests/reports/pairwise_duplicates.h"
#include "tests/reports/user_bytes.h"
#include "usereditor/reports/reports.h"
#include "usereditor/session/user_file.h"

namespace {

// Ids run from 1 up to this count and are cast to int16_t, whose largest value is 32767, so a
// larger count would turn the last ids negative.
constexpr int kUsers = 32767;

// Area codes run from 200 to 999, and the 13 characters fit the buffer with their terminator. The
// three draws are function arguments, whose order of evaluation C++ leaves open, so another
// compiler may build other numbers from the same seed.
std::string Phone(std::mt19937& random) {
    char text[16];
    std::snprintf(text, sizeof text, "(%03u)%03u-%04u", unsigned(200 + random() % 800),
                  unsigned(random() % 1000), unsigned(random() % 10000));
    return text;
}

std::string Word(std::mt19937& random, int length) {
    std::string word;
    for (int k = 0; k < length; ++k) word += static_cast<char>('A' + random() % 26);
    return word;
}

std::vector<uint8_t> RealisticUsers() {
    std::mt19937 random(2026);
    const char* popular[] = {"PASSWORD", "SECRET", "QWERTY", "LETMEIN", "MODEM",  "BBS",
                             "12345",    "GOD",    "LOVE",   "SEX",     "DRAGON", "MONEY"};
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(kUsers) * rec::kUserRecordSize);
    std::string lastPhone = Phone(random);
    for (int k = 0; k < kUsers; ++k) {
        reports_test::User u;
        u.name = Word(random, 3 + random() % 8) + " " + Word(random, 4 + random() % 10);
        const unsigned roll = random() % 1000;
        // One roll of 0 to 999 picks the case: 0 to 39 (4 %) repeats the last phone, 40 to 44 (0.5
        // %) leaves it empty, and the other 955 values draw a new one.
        if (roll < 40)
            u.phone = lastPhone; // a second account on the last phone
        else if (roll < 45)
            u.phone = ""; // never filled in
        else
            u.phone = Phone(random);
        // An empty phone leaves lastPhone alone, so a later repeat still copies a real number.
        // Repeats in a row all take the same number, which gives families of three and more.
        lastPhone = u.phone.empty() ? lastPhone : u.phone;
        // The 12 must match the length of popular. About 3 % of the users share one of these
        // words; the rest get 4 to 11 random letters.
        u.password = random() % 100 < 3 ? popular[random() % 12] : Word(random, 4 + random() % 8);
        u.id = static_cast<int16_t>(k + 1);
        u.deleted = random() % 100 < 5 ? 1 : 0;
        reports_test::AppendUser(file, u);
    }
    return file;
}

template <typename F> double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const std::filesystem::path old = std::filesystem::current_path();
    // mkdtemp overwrites the X's in place, so from here on pattern holds the real directory name,
    // which the clean-up at the end needs.
    std::string pattern = "/tmp/qlm-reports-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    std::filesystem::current_path(pattern);
    // The variable goes before the drives are loaded again, so a drive map from the caller's
    // environment does not reach this run.
    unsetenv("QLM_DRIVES");
    dos::ReloadDrives();
    scr::ScreenInit();

    const std::vector<uint8_t> users = RealisticUsers();
    std::string fast, plain;
    size_t bytes = 0;
    // The best of five runs of the one-pass report, against one run of the pairwise one.
    double tFast = 1e9;
    for (int run = 0; run < 5; ++run) {
        // Reset for each run, so the printed size is that of one report and not of five.
        bytes = 0;
        tFast =
            std::min(tFast, Seconds([&] {
                         reports::WriteDuplicates(users, "12/22/26", [&](std::string_view piece) {
                             bytes += piece.size();
                         });
                     }));
    }
    // Built outside the timing, for the comparison of texts. The timed runs above merely count
    // bytes, while the pairwise time includes building its string.
    fast = reports::DuplicateText(users, "12/22/26");
    const double tPlain =
        Seconds([&] { plain = reports_test::PairwiseDuplicateText(users, "12/22/26"); });
    size_t lines = 0;
    for (char c : fast) lines += c == '\n';
    std::printf("duplicate report, %d users, %zu lines, %zu bytes\n", kUsers, lines - 6, bytes);
    std::printf("  one pass in memory : %8.4f s\n", tFast);
    std::printf("  pairwise reference : %8.4f s\n", tPlain);
    std::printf("  speed-up           : %8.0fx   same text: %s\n", tPlain / tFast,
                fast == plain ? "yes" : "NO");

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before OpenUserFile comes to it.
    std::ofstream("USERLIST.QLM", std::ios::binary)
        .write(reinterpret_cast<const char*>(users.data()),
               static_cast<std::streamsize>(users.size()));
    ue::session::OpenUserFile(ue::session::UserFileRead);
    const double tItem = Seconds([] { ue::reports::DuplicateReport(); });
    std::printf("  menu item 9 (read USERLIST.QLM, write DUPES.TXT): %.4f s\n", tItem);
    ue::session::CloseUserFile();

    const size_t budget = sorting::PagedSortBudget();
    uint16_t rc = 0;
    const double tMemory = Seconds([&] { rc = ue::reports::WriteSortedList().sort; });
    std::printf("SList.qlm, %d users, in memory   : %.4f s (result %u)\n", kUsers, tMemory, rc);
    // 64 KB is about two bytes for each of the 32,767 users, against the default budget of the run
    // before. The old budget is put back after the figures are printed.
    sorting::SetPagedSortBudget(64 * 1024);
    const double tSpill = Seconds([&] { rc = ue::reports::WriteSortedList().sort; });
    std::printf("SList.qlm, %d users, 64 KB budget: %.4f s (result %u, work file left: %s)\n",
                kUsers, tSpill, rc, std::filesystem::exists("SOWRK.$$$") ? "YES" : "no");
    sorting::SetPagedSortBudget(budget);

    // Step out of the scratch directory before deleting it, or the process would be left in a
    // directory that no longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(pattern);
    // The exit status tells whether the two duplicate texts agree; the sort results and a leftover
    // work file are just printed.
    return fast == plain ? 0 : 1;
}
