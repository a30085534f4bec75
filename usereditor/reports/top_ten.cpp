/*
 * Ranks the users by one counter of their record and writes the ten highest as a bulletin. A
 * TopTenKind supplies everything that differs between the bulletins: file name, field offset and
 * wording. TopTenText does the ranking and layout in memory, WriteTopTen feeds it the user file
 * and stores the result, and the menu functions add an error box when that fails.
 */
#include "usereditor/reports/top_ten.h"

#include <array>

#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/records.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/user_fields.h"

namespace ue::reports {

const TopTenKind Posters{"POSTERS.TXT", kMessagesAt, "Listed are the top message posters through ",
                         "  Posted ", " messages."};
const TopTenKind Uploaders{"UPLOADS.TXT", kUploadsAt, "Listed are the top file uploaders through ",
                           "  Uploaded ", " Files."};
const TopTenKind Downloaders{"DNLOADS.TXT", kDownloadsAt,
                             "Listed are the top file downloaders through ", "  Downloaded ",
                             " Files."};

namespace {

// Written in capitals because IsExcludedName compares them with the upper-cased name; an entry in
// lower case would not match.
constexpr std::array<std::string_view, 3> kExcluded{"QUILLMERE", "GUEST", "SYSOP"};
constexpr int kPlaces = 10;

struct Entry {
    std::string name;
    int16_t count = 0;
};

} // namespace

bool IsExcludedName(std::string_view name) {
    const std::string upper = scr::UpperCase(name);
    for (std::string_view excluded : kExcluded) {
        if (upper == excluded) return true;
    }
    return false;
}

std::string TopTenText(const TopTenKind& kind, std::span<const uint8_t> users,
                       std::string_view dateText) {
    // The first ten of a stable descending sort: a user goes before the first entry with a
    // smaller count, so equal counts keep the order of the user file.
    std::array<Entry, kPlaces> top{};
    int filled = 0;
    const size_t n = UserCount(users);
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* user = UserAt(users, k);
        const int16_t count = rec::GetInt16(user + kind.countOffset);
        // Once ten places are taken, a count equal to the tenth loses to the user already there.
        // The test comes before the name is decoded, so most of the work is spared for users who
        // cannot enter.
        if (filled == kPlaces && count <= top[kPlaces - 1].count) continue;
        std::string name = rec::GetLenString(user + kNameAt, 30);
        // Excluded users are dropped before a place is chosen, so they leave no gap in the
        // ranking.
        if (IsExcludedName(name)) continue;
        // With counts 9, 5, 5 in the list, a new 7 goes to index 1 and a new 5 to index 3, behind
        // its equals.
        int place = filled;
        while (place > 0 && top[place - 1].count < count) --place;
        // Growing first gives the shift below a free last slot. When the list is full, the shift
        // overwrites the tenth entry instead.
        if (filled < kPlaces) ++filled;
        for (int m = filled - 1; m > place; --m) top[m] = std::move(top[m - 1]);
        top[place] = Entry{std::move(name), count};
    }

    std::string text = "\r\n\r\n";
    text.append(kind.heading).append(dateText).append("\r\n\r\n\r\n");
    for (int k = 0; k < kPlaces; ++k) {
        // The one-digit numbers get a blank after the bracket, so "[ 9]  " and "[10]  " are
        // equally wide and the names line up.
        text += k + 1 < kPlaces ? "[ " + std::to_string(k + 1) + "]  " : std::string("[10]  ");
        std::string name = top[k].name;
        // Pads to a fixed column. Places nobody filled are still printed, with a blank name and
        // the count 0.
        name.resize(30, ' ');
        text.append(name).append(kind.prefix).append(std::to_string(top[k].count));
        text.append(kind.suffix).append("\r\n");
    }
    text += "\r\n";
    return text;
}

int WriteTopTen(const TopTenKind& kind) {
    const std::vector<uint8_t> users = ReadAllUsers();
    return WriteTextFile(kind.fileName,
                         TopTenText(kind, users, scr::DateText(scr::CurrentDateNumber())));
}

namespace {

// Stays silent when the result is 0; another value is the code shown in the box.
void MenuItem(const TopTenKind& kind) {
    if (int rc = WriteTopTen(kind)) ReportNotWritten(kind.fileName, rc);
}

} // namespace

void TopPosters() { MenuItem(Posters); }
void TopUploaders() { MenuItem(Uploaders); }
void TopDownloaders() { MenuItem(Downloaders); }

} // namespace ue::reports
