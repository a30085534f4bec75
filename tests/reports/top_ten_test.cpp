/*
 * Checks the ranked bulletins that TopTenText makes from raw user records. The tests encode User
 * lists into file bytes with UserFile and compare the posters text byte for byte with one composed
 * here by PosterBulletin, so a single changed blank or line break fails. The wording of the other
 * two kinds is checked in pieces, and the name filter has a table of its own. No state passes from
 * one test to the next.
 */
#include "reports/top_ten.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/reports/report_fixture.h"
#include "tests/reports/user_bytes.h"
#include "texts/format.h"

namespace {

using reports::TopTenText;
using reports_test::User;
using reports_test::UserFile;

// The resize pads and cuts alike: "Ann Archer" gains 20 blanks, and a name longer than 30 would
// lose its tail.
std::string Padded(std::string name) {
    name.resize(30, ' ');
    return name;
}

// The ten entry lines of a posters bulletin from (name, count) pairs; missing ones are blank.
std::string PosterBulletin(std::string_view date,
                           const std::vector<std::pair<std::string, int>>& entries) {
    std::string text = "\r\n\r\nListed are the top message posters through ";
    text.append(date).append("\r\n\r\n\r\n");
    for (size_t k = 0; k < 10; ++k) {
        // A missing entry becomes an empty name with count 0, so a "blank" line still ends in
        // "Posted 0 messages."
        const auto [name, count] = k < entries.size() ? entries[k] : std::pair<std::string, int>{};
        // Ranks 1 to 9 get a blank inside the bracket, which keeps the names in one column with
        // those of "[10]".
        text += k < 9 ? "[ " + std::to_string(k + 1) + "]  " : std::string("[10]  ");
        text += Padded(name) + "  Posted " + std::to_string(count) + " messages.\r\n";
    }
    return text + "\r\n";
}

TEST(TopTenText, ByteExactBulletin) {
    // The counts 99, 50 and 51 would rank high, but their owners are left out by name. Deleted Dan
    // leads although his deleted flag is set, Ann Archer precedes Bob Baker at 5 because her
    // record comes first, and zero and negative counts still rank.
    const std::vector<User> users = {
        {.name = "Ann Archer", .messages = 5},
        {.name = "sysop", .messages = 99},
        {.name = "Bob Baker", .messages = 5},
        {.name = "Deleted Dan", .messages = 120, .deleted = 1},
        {.name = "Christopher Alexander Whitmore", .messages = 7},
        {.name = "Neg Ned", .messages = -3},
        {.name = "Zero Zoe", .messages = 0},
        {.name = "guest", .messages = 50},
        {.name = "Quillmere", .messages = 51},
    };
    const std::string text = TopTenText(reports::Posters, UserFile(users), "12/22/26");
    EXPECT_EQ(text, PosterBulletin("12/22/26", {{"Deleted Dan", 120},
                                                {"Christopher Alexander Whitmore", 7},
                                                {"Ann Archer", 5},
                                                {"Bob Baker", 5},
                                                {"Zero Zoe", 0},
                                                {"Neg Ned", -3}}));
    // The literal first and last entry lines, as the host shows them.
    EXPECT_NE(text.find("\r\n[ 1]  Deleted Dan                     Posted 120 messages.\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n[ 2]  Christopher Alexander Whitmore  Posted 7 messages.\r\n"),
              std::string::npos);
    // Six users rank, so line ten has no name: 2 + 30 + 2 blanks stand before "Posted".
    EXPECT_NE(text.find("\r\n[10]                                  Posted 0 messages.\r\n\r\n"),
              std::string::npos);
}

TEST(TopTenText, EmptyFileHasTenBlankLines) {
    EXPECT_EQ(TopTenText(reports::Posters, {}, "1/2/27"), PosterBulletin("1/2/27", {}));
}

TEST(TopTenText, EachKindCountsItsOwnField) {
    // Dee leads in uploads, Una in the other two fields. Una's differing counts, 200 and 30, show
    // which field was read.
    const std::vector<uint8_t> file = UserFile({
        {.name = "Una", .uploads = 1, .downloads = 30, .messages = 200},
        {.name = "Dee", .uploads = 20, .downloads = 3, .messages = 100},
    });
    struct Case {
        const reports::TopTenKind* kind;
        std::string heading, first;
    };
    const Case cases[] = {
        {&reports::Posters, "Listed are the top message posters through D",
         "[ 1]  " + Padded("Una") + "  Posted 200 messages."},
        {&reports::Uploaders, "Listed are the top file uploaders through D",
         "[ 1]  " + Padded("Dee") + "  Uploaded 20 Files."},
        {&reports::Downloaders, "Listed are the top file downloaders through D",
         "[ 1]  " + Padded("Una") + "  Downloaded 30 Files."},
    };
    for (const Case& c : cases) {
        const std::string text = TopTenText(*c.kind, file, "D");
        // The 4 covers the two line breaks before the heading, the 2 the one after it.
        EXPECT_EQ(text.substr(0, 4 + c.heading.size() + 2), "\r\n\r\n" + c.heading + "\r\n")
            << c.kind->fileName;
        EXPECT_NE(text.find("\r\n\r\n\r\n" + c.first + "\r\n"), std::string::npos)
            << c.kind->fileName;
    }
    EXPECT_EQ(reports::Posters.fileName, "POSTERS.TXT");
    EXPECT_EQ(reports::Uploaders.fileName, "UPLOADS.TXT");
    EXPECT_EQ(reports::Downloaders.fileName, "DNLOADS.TXT");
}

TEST(TopTenText, RanksEveryUserOfALargeFile) {
    // The leaders lie beyond the 1000th record, and ties run across the whole file.
    std::vector<User> users(1500, User{.name = "Filler", .messages = 1});
    for (int k = 0; k < 10; ++k) {
        // The cast is required, since braces do not allow narrowing a computed int to int16_t.
        // Counts rise with k, so the expected ranking runs backwards through these records, from
        // 109 down to 100.
        users[1200 + k] =
            User{.name = "Late " + std::to_string(k), .messages = static_cast<int16_t>(100 + k)};
    }
    users[3].messages = 2; // stays eleventh
    std::vector<std::pair<std::string, int>> expected;
    for (int k = 9; k >= 0; --k) expected.push_back({"Late " + std::to_string(k), 100 + k});
    EXPECT_EQ(TopTenText(reports::Posters, UserFile(users), "D"), PosterBulletin("D", expected));

    // With 1500 equal counts the first ten records must win, in file order.
    std::vector<User> ties;
    for (int k = 0; k < 1500; ++k) ties.push_back({.name = "U" + std::to_string(k), .messages = 3});
    std::vector<std::pair<std::string, int>> firstTen;
    for (int k = 0; k < 10; ++k) firstTen.push_back({"U" + std::to_string(k), 3});
    EXPECT_EQ(TopTenText(reports::Posters, UserFile(ties), "D"), PosterBulletin("D", firstTen));
}

TEST(IsExcludedName, ComparesUpperCased) {
    struct Case {
        const char* name;
        bool excluded;
    };
    // The whole name must match, so a trailing blank or a further word keeps a user in the
    // ranking.
    const Case cases[] = {{"SYSOP", true},   {"sysop", true},     {"SysOp", true},
                          {"GUEST", true},   {"Quillmere", true}, {"sysop ", false},
                          {"Sysop2", false}, {"", false},         {"John Sysop", false}};
    for (const Case& c : cases) EXPECT_EQ(reports::IsExcludedName(c.name), c.excluded) << c.name;
}

} // namespace
