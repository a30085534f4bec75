// The items of SList.qlm and their order: what the paged sort is given and how it compares them.
#include "reports/sorted_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "records/codec.h"
#include "tests/reports/user_bytes.h"

namespace {

using reports_test::UserFile;

// An item is 33 bytes: the length at 0, the name at 1 to 30, and the ID at 31 and 32, low byte
// first. So -2 is stored as FEh FFh.
TEST(ListItems, UpperCasedNameThenSignedId) {
    std::vector<uint8_t> user = UserFile({{.name = "mary o'Neil", .id = -2}});
    uint8_t item[33];
    reports::MakeListItem(user.data(), item);
    EXPECT_EQ(item[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), 11), "MARY O'NEIL");
    EXPECT_EQ(item[31], 0xFE);
    EXPECT_EQ(item[32], 0xFF);
}

// A length byte above 30 reads as 30; the item holds nothing behind the name but its IdNumber.
TEST(ListItems, LongNamesAreCutAndNothingFollowsThem) {
    std::vector<uint8_t> user = UserFile({{.name = "x", .id = 300}});
    // The 35 characters run past the Name slot into the bytes from 31 on. The item must stop after
    // 30, at "0123", and must not let the rest reach its ID bytes.
    user[0] = 35;
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::memcpy(user.data() + 1, name.data(), 35);
    uint8_t item[33];
    // The filler shows up any byte that MakeListItem leaves unwritten.
    std::memset(item, 0xEE, sizeof item);
    reports::MakeListItem(user.data(), item);
    EXPECT_EQ(item[0], 30);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(item[31] | item[32] << 8, 300);

    user = UserFile({{.name = "Ann", .id = 1}});
    std::memset(user.data() + 4, 'q', 27); // bytes behind the length
    // The item still holds the 30-character name from above, so the 27 zeros prove that the unused
    // part is cleared, neither left over nor copied from the user's 'q' bytes.
    reports::MakeListItem(user.data(), item);
    EXPECT_EQ(std::vector<uint8_t>(item + 4, item + 31), std::vector<uint8_t>(27, 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), 3), "ANN");
}

TEST(ListItems, NameOrder) {
    // The unused name bytes and the ID are zero, so the names alone decide these cases.
    auto item = [](const std::string& name) {
        std::vector<uint8_t> bytes(33, 0);
        rec::PutLenString(bytes.data(), 30, name);
        return bytes;
    };
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Bytes compare as unsigned, which puts 80h after 'Z' and 81h after 7Fh; a signed char would
    // reverse both. A space (20h) sorts before 'A', and equal names are not less in either
    // direction, as a sort's ordering requires.
    const Case cases[] = {
        {"ABC", "ABD", true},
        {"ABD", "ABC", false},
        {"AB", "ABC", true},
        {"ABC", "AB", false},
        {"ABC", "ABC", false},
        {"", "A", true},
        {"A", "", false},
        {"Z", "\x80", true},
        {"B C", "BA", true},
        // every byte of a 30-character name counts, and a prefix sorts first
        {"ABCDEFGHIJ", "ABCDEFGHIK", true},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPP", false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0124", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012", false},
        {"ABCDEFGH\x81", "ABCDEFGH\x7f", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reports::ListItemLess(item(c.a).data(), item(c.b).data()), c.less)
            << c.a << " < " << c.b;
    }
}

} // namespace
