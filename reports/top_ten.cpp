/*
 * Ranks users by one 16-bit counter of the user record and lays out the ten highest as a text
 * bulletin. A TopTenKind picks the counter, the wording and the output file, so all three
 * bulletins share one path: Rank takes the users one at a time into a Ranking, and BulletinText
 * turns the finished Ranking into text. TopTenText feeds that path from records in memory,
 * WriteTopTen from the user file.
 */
#include "reports/top_ten.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "datafiles/report_text.h"
#include "datafiles/user_file.h"
#include "records/codec.h"
#include "records/text.h"
#include "reports/user_fields.h"
#include "texts/format.h"

namespace reports {

const TopTenKind Posters{"POSTERS.TXT", kMessagesAt, "Listed are the top message posters through ",
                         "  Posted ", " messages."};
const TopTenKind Uploaders{"UPLOADS.TXT", kUploadsAt, "Listed are the top file uploaders through ",
                           "  Uploaded ", " Files."};
const TopTenKind Downloaders{"DNLOADS.TXT", kDownloadsAt,
                             "Listed are the top file downloaders through ", "  Downloaded ",
                             " Files."};

namespace {

// Must stay upper-case: only the name being tested is upper-cased before the comparison.
constexpr std::array<std::string_view, 3> kExcluded{"QUILLMERE", "GUEST", "SYSOP"};
constexpr int kPlaces = 10;

struct Entry {
    std::string name;
    int16_t count = 0;
};

} // namespace

// Compares the whole name, so "Guest" is excluded but "GUEST1" is not.
bool IsExcludedName(std::string_view name) {
    const std::string upper = rec::UpperCase(name);
    for (std::string_view excluded : kExcluded) {
        if (upper == excluded) return true;
    }
    return false;
}

namespace {

// The first ten of a stable descending sort, kept while the users go by: a user goes before the
// first entry with a smaller count, so equal counts keep the order of the user file.
struct Ranking {
    std::array<Entry, kPlaces> top{};
    int filled = 0;
};

void Rank(Ranking& r, const TopTenKind& kind, const uint8_t* user) {
    const int16_t count = rec::GetInt16(user + kind.countOffset);
    // A full table turns away a count no higher than its last before the name is decoded. This
    // also ensures that the search below ends at index 9 or less.
    if (r.filled == kPlaces && count <= r.top[kPlaces - 1].count) return;
    std::string name = rec::GetText(user, kNameField);
    if (IsExcludedName(name)) return;
    int place = r.filled;
    while (place > 0 && r.top[place - 1].count < count) --place;
    // Growing first opens a free slot for the shift; in a full table the shift overwrites the
    // tenth entry instead. With counts 5, 3, 3 a new 4 gets place 1, and both 3s move down one.
    if (r.filled < kPlaces) ++r.filled;
    for (int m = r.filled - 1; m > place; --m) r.top[m] = std::move(r.top[m - 1]);
    r.top[place] = Entry{std::move(name), count};
}

// Prints ten lines however few users were ranked; an unfilled place shows 30 blanks and a count of
// 0.
std::string BulletinText(const TopTenKind& kind, const Ranking& r, std::string_view dateText) {
    std::string text = "\r\n\r\n";
    text.append(kind.heading).append(dateText).append("\r\n\r\n\r\n");
    for (int k = 0; k < kPlaces; ++k) {
        // "[10]" has no inner blank, so its label is as wide as "[ 9]" and the names line up.
        text += k + 1 < kPlaces ? "[ " + std::to_string(k + 1) + "]  " : std::string("[10]  ");
        std::string name = r.top[k].name;
        name.resize(30, ' ');
        text.append(name).append(kind.prefix).append(std::to_string(r.top[k].count));
        text.append(kind.suffix).append("\r\n");
    }
    text += "\r\n";
    return text;
}

} // namespace

std::string TopTenText(const TopTenKind& kind, std::span<const uint8_t> users,
                       std::string_view dateText) {
    Ranking r;
    const size_t n = UserCount(users);
    // UserCount leaves out an incomplete record at the end, so UserAt stays within the span here.
    for (size_t k = 0; k < n; ++k) Rank(r, kind, UserAt(users, k));
    return BulletinText(kind, r, dateText);
}

ReportResult WriteTopTen(const TopTenKind& kind) {
    Ranking r;
    ReportResult result;
    result.readError =
        datafiles::ReadEveryUser([&](int64_t, const uint8_t* user) { Rank(r, kind, user); });
    // A user file that cannot be read leaves the old bulletin as it was.
    if (result.readError) return result;
    result.writeError = datafiles::WriteTextFile(
        kind.fileName, BulletinText(kind, r, texts::DateText(texts::CurrentDateNumber())));
    return result;
}

} // namespace reports
