/*
 * Holds the duplicate report to exact text, line order and masking of passwords. Hand-written
 * cases go through UserFile, which lays the users out as 337-byte records, and the answer is
 * compared with lines that Report wraps in the fixed heading. Random files and one large file are
 * compared with PairwiseDuplicateText instead, the slow reference that settles both content and
 * order. The large one uses WriteDuplicates, which hands the text to a callback in pieces that
 * must be joined in the order they arrive.
 */
#include "reports/duplicates.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/reports/pairwise_duplicates.h"
#include "tests/reports/report_fixture.h"
#include "tests/reports/user_bytes.h"
#include "texts/format.h"

namespace {

using reports::DuplicateText;
using reports_test::User;
using reports_test::UserFile;

// The date is part of the fixed heading, so a caller must pass "12/22/26" to DuplicateText as
// well. With no lines, the heading and the closing blank line remain.
std::string Report(const std::vector<std::string>& lines) {
    std::string text =
        "\r\n\r\nListed; duplicate phone numbers and passwords thru 12/22/26\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text + "\r\n";
}

// Lines are ordered by first user, then by second, and for one pair the phone comes before the
// password. Cy is deleted and so appears only as second: Cy and Flo share "OTHER" but get no line.
// Two empty texts count as equal, and an empty password is masked like any other.
TEST(DuplicateText, ByteExactReport) {
    const std::vector<User> users = {
        {.name = "Ann", .phone = "(555)111-2222", .password = "SECRET"},
        {.name = "Bob", .phone = "(555)111-2222", .password = "SECRET"},
        {.name = "Cy", .phone = "(555)111-2222", .password = "OTHER", .deleted = 1},
        {.name = "Di", .phone = "", .password = ""},
        {.name = "Ed", .phone = "", .password = ""},
        {.name = "Flo", .phone = "(555)999-0000", .password = "OTHER"},
    };
    EXPECT_EQ(DuplicateText(UserFile(users), "12/22/26"),
              Report({
                  "[1] Ann = (555)111-2222 || [2] Bob = (555)111-2222",
                  "[1] Ann = ******** || [2] Bob = ********",
                  "[1] Ann = (555)111-2222 || [3] Cy = (555)111-2222",
                  "[2] Bob = (555)111-2222 || [3] Cy = (555)111-2222",
                  "[4] Di =  || [5] Ed = ",
                  "[4] Di = ******** || [5] Ed = ********",
              }));
}

TEST(DuplicateText, Cases) {
    struct Case {
        const char* what;
        std::vector<User> users;
        std::vector<std::string> lines;
    };
    // A value shared by n undeleted users gives a line for each pair, not one line per group:
    // three users make 3 * 2 / 2 = 3 lines.
    const Case cases[] = {
        {"no users", {}, {}},
        {"three on one phone",
         {{.name = "A", .phone = "1", .password = "a"},
          {.name = "B", .phone = "1", .password = "b"},
          {.name = "C", .phone = "1", .password = "c"}},
         {"[1] A = 1 || [2] B = 1", "[1] A = 1 || [3] C = 1", "[2] B = 1 || [3] C = 1"}},
        {"a deleted user is second, never first",
         {{.name = "Gone", .phone = "7", .password = "p", .deleted = 1},
          {.name = "Here", .phone = "7", .password = "p"},
          {.name = "Gone2", .phone = "7", .password = "q", .deleted = 1}},
         {"[2] Here = 7 || [3] Gone2 = 7"}},
        {"any Deleted byte but 0 skips the first user",
         {{.name = "Two", .phone = "7", .password = "p", .deleted = 2},
          {.name = "Here", .phone = "7", .password = "p"}},
         {}},
        {"texts compared exactly",
         {{.name = "A", .phone = "(555)1", .password = "secret"},
          {.name = "B", .phone = "(555)1 ", .password = "SECRET"},
          {.name = "C", .phone = "(555)", .password = "secre"}},
         {}},
        {"password only, interleaved with a later phone pair",
         {{.name = "A", .phone = "1", .password = "x"},
          {.name = "B", .phone = "2", .password = "x"},
          {.name = "C", .phone = "1", .password = "y"}},
         {"[1] A = ******** || [2] B = ********", "[1] A = 1 || [3] C = 1"}},
        {"names and phones as stored, full length",
         {{.name = "Christopher Alexander Whitmore", .phone = "(555)123-4567", .password = "a"},
          {.name = "lower case", .phone = "(555)123-4567", .password = "b"}},
         {"[1] Christopher Alexander Whitmore = (555)123-4567 || [2] lower case = (555)123-4567"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DuplicateText(UserFile(c.users), "12/22/26"), Report(c.lines)) << c.what;
    }
}

TEST(DuplicateText, BytesBehindTheTextsDoNotMatter) {
    std::vector<uint8_t> file = UserFile({{.name = "A", .phone = "12", .password = "pw"},
                                          {.name = "B", .phone = "12", .password = "pw"}});
    // User 2 starts at byte 337 and the phone at 107 within it; a length byte and two characters
    // follow, so + 3 is the first byte behind the text. Comparing or hashing the whole slot would
    // lose this pair.
    file[337 + 107 + 3] = 'Z'; // behind B's phone text
    file[337 + 94 + 3] = 'Z';  // behind B's password text
    EXPECT_EQ(DuplicateText(file, "12/22/26"),
              Report({"[1] A = 12 || [2] B = 12", "[1] A = ******** || [2] B = ********"}));
}

// Many small files with every kind of duplicate: the one-pass report must equal the pairwise one
// line for line, and no password may show.
TEST(DuplicateText, MatchesThePairwiseReport) {
    std::mt19937 random(1234);
    // The near misses are deliberate: a different last character, and "1" against "1 ", which
    // differ only in length.
    const std::vector<std::string> phones = {"", "(555)111-2222", "(555)111-2223", "1", "1 "};
    // None of the nonempty passwords can occur in the heading, a name or a phone, so finding one
    // in the report means that it leaked.
    const std::vector<std::string> passwords = {"", "Zq1", "Zq2", "zq1", "Zq3Zq3"};
    for (int round = 0; round < 300; ++round) {
        std::vector<User> users;
        // From 0 to 39 users; the empty file is among the possible inputs.
        const int n = static_cast<int>(random() % 40);
        for (int k = 0; k < n; ++k) {
            // One user in four draws a mark from 0 to 2, so about one in six ends up with a
            // nonzero one. Initializers in braces are evaluated left to right, which keeps the
            // random sequence the same on each run.
            users.push_back(
                {.name = "User" + std::to_string(k),
                 .phone = phones[random() % phones.size()],
                 .password = passwords[random() % passwords.size()],
                 .deleted = static_cast<uint8_t>(random() % 4 == 0 ? random() % 3 : 0)});
        }
        const std::vector<uint8_t> file = UserFile(users);
        const std::string fast = DuplicateText(file, "D");
        ASSERT_EQ(fast, reports_test::PairwiseDuplicateText(file, "D")) << "round " << round;
        for (const std::string& pw : passwords) {
            // An empty string is found at position 0 of any text, so it would fail the check
            // below.
            if (pw.empty()) continue;
            ASSERT_EQ(fast.find(pw), std::string::npos) << pw;
        }
    }
}

// Users who never gave a phone make a report far larger than the user file; it comes out in
// bounded pieces that join to the pairwise text.
TEST(DuplicateText, LargeReportComesInBoundedPieces) {
    // 400 empty phones give 400 * 399 / 2 = 79800 lines, and the 200 odd users sharing "Zq" add
    // 19900 more. That is over 2.8 million bytes of report from a file of 134800.
    std::vector<User> users;
    for (int k = 0; k < 400; ++k) {
        users.push_back({.name = "Caller " + std::to_string(k),
                         .phone = "",
                         .password = k % 2 ? "Zq" : "Zq" + std::to_string(k)});
    }
    const std::vector<uint8_t> file = UserFile(users);
    std::string joined;
    size_t pieces = 0;
    reports::WriteDuplicates(file, "D", [&](std::string_view piece) {
        // The limit applies to one piece; the view is copied into joined at once, so nothing
        // depends on how long its bytes stay valid.
        EXPECT_LE(piece.size(), 65 * 1024u);
        joined.append(piece);
        ++pieces;
    });
    // At 65 KB at most, this text needs more than 40 pieces; one big piece at the end would fail
    // here.
    EXPECT_GT(pieces, 10u);
    EXPECT_EQ(joined, reports_test::PairwiseDuplicateText(file, "D"));
}

} // namespace
