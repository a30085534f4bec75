/*
 * Finds users who share a phone number or a password and writes the pairs to a text file.
 * DuplicateText copies the three fields out of the raw records and GroupBy turns phones and
 * passwords into two separate groupings. The grouped tails are then walked for one user at a time,
 * so no user has to be compared with all the others. DuplicateReport supplies the records and the
 * date, and the line builders only format what they are given.
 */
#include "usereditor/reports/duplicates.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "screen/format.h"
#include "screen/records.h"
#include "screen/screen.h"
#include "usereditor/reports/reports.h"
#include "usereditor/reports/user_fields.h"

namespace ue::reports {

namespace {

// Users grouped by one text: each group lists its users in file order, and each user knows
// its group and its place in it, so the later users sharing the text are the group's tail.
struct Groups {
    std::vector<std::vector<uint32_t>> members;
    std::vector<uint32_t> group;
    std::vector<uint32_t> place;
};

// Numbers the groups in the order their texts first appear. The texts A, B, A give members {0, 2}
// and {1}, group 0, 1, 0 and place 0, 0, 1. The map's keys are views into texts, so the strings
// must stay unchanged until the loop is done; the result holds no views.
Groups GroupBy(const std::vector<std::string>& texts) {
    Groups g;
    g.group.resize(texts.size());
    g.place.resize(texts.size());
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(texts.size());
    for (uint32_t k = 0; k < texts.size(); ++k) {
        // The proposed id is the current number of groups, so a new group has to be appended at
        // once to keep id and index equal.
        auto [it, added] = ids.try_emplace(texts[k], static_cast<uint32_t>(g.members.size()));
        if (added) g.members.emplace_back();
        g.group[k] = it->second;
        // Taken before the push below, when the group's size is still the index this user will
        // get.
        g.place[k] = static_cast<uint32_t>(g.members[it->second].size());
        g.members[it->second].push_back(k);
    }
    return g;
}

// The report's progress mark: the user number at the top-left corner, by console write.
void ShowProgress(size_t number) {
    scr::MoveCursor(1, 1);
    scr::ConsoleWrite(std::to_string(number));
}

}  // namespace

std::string DuplicateHeading(std::string_view dateText) {
    std::string line = "Listed; duplicate phone numbers and passwords thru ";
    return line.append(dateText);
}

// Both numbers are printed as given, so the caller passes them already counted from 1.
std::string PhoneLine(size_t i, std::string_view nameI, std::string_view phoneI, size_t j,
                      std::string_view nameJ, std::string_view phoneJ) {
    std::string line = "[" + std::to_string(i) + "] ";
    line.append(nameI).append(" = ").append(phoneI);
    line.append(" || [").append(std::to_string(j)).append("] ");
    return line.append(nameJ).append(" = ").append(phoneJ);
}

// Masks both sides with the same eight characters, so the report tells that two passwords match
// but not what they are or how long.
std::string PasswordLine(size_t i, std::string_view nameI, size_t j, std::string_view nameJ) {
    return PhoneLine(i, nameI, "********", j, nameJ, "********");
}

std::string DuplicateText(std::span<const uint8_t> users, std::string_view dateText) {
    const size_t n = UserCount(users);
    std::vector<std::string> names(n), phones(n), passwords(n);
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* user = UserAt(users, k);
        names[k] = rec::GetLenString(user + kNameAt, 30);
        phones[k] = rec::GetLenString(user + kPhoneAt, 13);
        passwords[k] = rec::GetLenString(user + kPasswordAt, 12);
    }
    const Groups byPhone = GroupBy(phones);
    const Groups byPassword = GroupBy(passwords);

    std::string text = "\r\n\r\n" + DuplicateHeading(dateText) + "\r\n\r\n";
    for (size_t i = 0; i < n; ++i) {
        // A user marked deleted opens no lines of its own. It keeps its place in the groups, which
        // the positions of the users after it depend on.
        if (UserAt(users, i)[kDeletedAt] != 0) continue;
        const std::vector<uint32_t>& ph = byPhone.members[byPhone.group[i]];
        const std::vector<uint32_t>& pw = byPassword.members[byPassword.group[i]];
        // Starting one past the user's own place pairs it with later users only, so a pair is
        // written once, under the lower number, and nobody is paired with himself.
        size_t a = byPhone.place[i] + 1;
        size_t b = byPassword.place[i] + 1;
        // Merge the two tails by user number; a user in both gets the phone line first.
        while (a < ph.size() || b < pw.size()) {
            // Takes the smaller head of the two tails, or the only one left. With phone tail 4, 9
            // and password tail 4, 6 the lines come out as phone 4, password 4, password 6, phone
            // 9.
            const uint32_t j = a < ph.size() && (b >= pw.size() || ph[a] <= pw[b]) ? ph[a] : pw[b];
            if (a < ph.size() && ph[a] == j) {
                text += PhoneLine(i + 1, names[i], phones[i], j + 1, names[j], phones[j]);
                text += "\r\n";
                ++a;
            }
            if (b < pw.size() && pw[b] == j) {
                text += PasswordLine(i + 1, names[i], j + 1, names[j]);
                text += "\r\n";
                ++b;
            }
        }
    }
    text += "\r\n";
    return text;
}

void DuplicateReport() {
    const std::vector<uint8_t> users = ReadAllUsers();
    const size_t n = UserCount(users);
    // The count runs through before the text is built, so the last user's number is what stays on
    // the screen.
    for (size_t i = 1; i <= n; ++i) ShowProgress(i);
    WriteTextFile("DUPES.TXT", DuplicateText(users, scr::DateText(scr::CurrentDateNumber())));
}

}  // namespace ue::reports
