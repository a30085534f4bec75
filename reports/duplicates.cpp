#include "reports/duplicates.h"
#include "reports/duplicates_testing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/report_text.h"
#include "datafiles/user_file.h"
#include "records/codec.h"
#include "reports/user_fields.h"
#include "texts/format.h"

namespace reports {

namespace {

// A LenString's text inside its record, without copying it.
std::string_view TextAt(const uint8_t* p, int cap) {
    return {reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], static_cast<size_t>(cap))};
}

// What the report needs of one user: its name, phone and password as LenStrings, and the
// Deleted byte. A user file can be far larger than these few bytes a user.
struct Compared {
    std::array<uint8_t, kNameField.size> name;
    std::array<uint8_t, kPhoneField.size> phone;
    std::array<uint8_t, kPasswordField.size> password;
    uint8_t deleted;
};

Compared Compare(const uint8_t* user) {
    Compared c;
    std::memcpy(c.name.data(), user + kNameAt, c.name.size());
    std::memcpy(c.phone.data(), user + kPhoneAt, c.phone.size());
    std::memcpy(c.password.data(), user + kPasswordAt, c.password.size());
    c.deleted = user[kDeletedAt];
    return c;
}

std::string_view NameOf(const Compared& c) {
    return TextAt(c.name.data(), kNameField.type.capacity);
}
std::string_view PhoneOf(const Compared& c) {
    return TextAt(c.phone.data(), kPhoneField.type.capacity);
}
std::string_view PasswordOf(const Compared& c) {
    return TextAt(c.password.data(), kPasswordField.type.capacity);
}

// Users grouped by one text: order lists the users sorted by the text, equal texts in file
// order, so the later users sharing user k's text are order[place[k] + 1] to order[end[k] - 1].
struct Groups {
    std::vector<uint32_t> order;
    std::vector<uint32_t> place;
    std::vector<uint32_t> end;
};

Groups GroupBy(const std::vector<Compared>& users, std::string_view (*text)(const Compared&)) {
    const uint32_t n = static_cast<uint32_t>(users.size());
    std::vector<std::string_view> texts(n);
    for (uint32_t k = 0; k < n; ++k) texts[k] = text(users[k]);
    Groups g;
    g.order.resize(n);
    g.place.resize(n);
    g.end.resize(n);
    std::iota(g.order.begin(), g.order.end(), 0u);
    std::stable_sort(g.order.begin(), g.order.end(),
                     [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
    for (uint32_t first = 0; first < n;) {
        uint32_t last = first + 1;
        while (last < n && texts[g.order[last]] == texts[g.order[first]]) ++last;
        for (uint32_t p = first; p < last; ++p) {
            g.place[g.order[p]] = p;
            g.end[g.order[p]] = last;
        }
        first = last;
    }
    return g;
}

void AppendNumber(std::string& text, size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// "[i] name = value || [j] name = value" with its line end.
void AppendLine(std::string& text, size_t i, std::string_view nameI, std::string_view valueI,
                size_t j, std::string_view nameJ, std::string_view valueJ) {
    text += '[';
    AppendNumber(text, i);
    text.append("] ").append(nameI).append(" = ").append(valueI).append(" || [");
    AppendNumber(text, j);
    text.append("] ").append(nameJ).append(" = ").append(valueJ).append("\r\n");
}

constexpr std::string_view kHidden = "********";

} // namespace

std::string DuplicateHeading(std::string_view dateText) {
    std::string line = "Listed; duplicate phone numbers and passwords thru ";
    return line.append(dateText);
}

std::string PhoneLine(size_t i, std::string_view nameI, std::string_view phoneI, size_t j,
                      std::string_view nameJ, std::string_view phoneJ) {
    std::string line;
    AppendLine(line, i, nameI, phoneI, j, nameJ, phoneJ);
    line.resize(line.size() - 2);
    return line;
}

std::string PasswordLine(size_t i, std::string_view nameI, size_t j, std::string_view nameJ) {
    return PhoneLine(i, nameI, kHidden, j, nameJ, kHidden);
}

namespace {

void Write(const std::vector<Compared>& users, std::string_view dateText,
           const std::function<void(std::string_view)>& sink) {
    // Users without a phone or on a common password can make the report far larger than the
    // user file, so the text goes out in pieces instead of being held whole.
    constexpr size_t kPiece = 64 * 1024;
    const size_t n = users.size();
    const Groups byPhone = GroupBy(users, PhoneOf);
    const Groups byPassword = GroupBy(users, PasswordOf);
    auto name = [&](size_t k) { return NameOf(users[k]); };
    auto phone = [&](size_t k) { return PhoneOf(users[k]); };

    std::string text = "\r\n\r\n" + DuplicateHeading(dateText) + "\r\n\r\n";
    text.reserve(kPiece + 256);
    for (size_t i = 0; i < n; ++i) {
        if (users[i].deleted != 0) continue;
        const std::vector<uint32_t>& ph = byPhone.order;
        const std::vector<uint32_t>& pw = byPassword.order;
        size_t a = byPhone.place[i] + 1;
        size_t b = byPassword.place[i] + 1;
        const size_t phEnd = byPhone.end[i];
        const size_t pwEnd = byPassword.end[i];
        // Merge the two tails by user number; a user in both gets the phone line first.
        while (a < phEnd || b < pwEnd) {
            const uint32_t j = a < phEnd && (b >= pwEnd || ph[a] <= pw[b]) ? ph[a] : pw[b];
            if (a < phEnd && ph[a] == j) {
                AppendLine(text, i + 1, name(i), phone(i), j + 1, name(j), phone(j));
                ++a;
            }
            if (b < pwEnd && pw[b] == j) {
                AppendLine(text, i + 1, name(i), kHidden, j + 1, name(j), kHidden);
                ++b;
            }
            if (text.size() >= kPiece) {
                sink(text);
                text.clear();
            }
        }
    }
    text += "\r\n";
    sink(text);
}

} // namespace

void WriteDuplicates(std::span<const uint8_t> users, std::string_view dateText,
                     const std::function<void(std::string_view)>& sink) {
    std::vector<Compared> compared;
    compared.reserve(UserCount(users));
    for (size_t k = 0; k < UserCount(users); ++k) compared.push_back(Compare(UserAt(users, k)));
    Write(compared, dateText, sink);
}

std::string DuplicateText(std::span<const uint8_t> users, std::string_view dateText) {
    std::string text;
    WriteDuplicates(users, dateText, [&](std::string_view piece) { text.append(piece); });
    return text;
}

ReportResult MakeDuplicateReport(const DuplicateProgress& progress) {
    std::vector<Compared> users;
    ReportResult result;
    result.readError = datafiles::ReadEveryUser([&](int64_t number, const uint8_t* user) {
        if (progress) progress(number);
        users.push_back(Compare(user));
    });
    // A user file that cannot be read leaves the old report as it was.
    if (result.readError) return result;
    datafiles::TextFile file = datafiles::CreateTextFile(kDuplicateReportName);
    Write(users, texts::DateText(texts::CurrentDateNumber()),
          [&](std::string_view piece) { datafiles::AppendText(file, piece); });
    result.writeError = datafiles::CloseTextFile(file);
    return result;
}

} // namespace reports
