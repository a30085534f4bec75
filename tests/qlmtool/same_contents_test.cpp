// The content rule of dupfiles and import --skip-copies, on files written here: which files it
// reads and compares, counted, and which it groups.
#include "qlmtool/same_contents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/qlmtool/crc_forge.h"
#include "tests/support/scratch_host.h"

namespace {

using crcforge::BitwiseCrc32;

TEST(Crc32, GivesTheCatalogueValuesWholeAndInPieces) {
    const std::string nine = "123456789";
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    EXPECT_EQ(BitwiseCrc32(nine), 0xCBF43926u); // the helper the other tests trust
    EXPECT_EQ(tool::Crc32(0, bytes(nine), nine.size()), 0xCBF43926u);
    EXPECT_EQ(tool::Crc32(tool::Crc32(0, bytes(nine), 4), bytes(nine) + 4, 5), 0xCBF43926u);
    EXPECT_EQ(tool::Crc32(0, nullptr, 0), 0u);
    // Across more than one 64 KiB read.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 300);
    EXPECT_EQ(tool::Crc32(0, bytes(big), big.size()), BitwiseCrc32(big));
}

class SameContentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-same"}));
        headless::Reset();
        listed_.directories = {{"C:\\QLM\\ONE", 1, "One"}, {"D:\\TWO", 2, "Two"}};
    }
    // A file of directory 0 or 1, listed with its size (or the size given, for one that is
    // gone); its index.
    size_t Add(uint32_t dir, const std::string& name, const std::string& bytes, int64_t size = -2) {
        if (size == -2) {
            host_.Put(listed_.directories[dir].path + "\\" + name, bytes);
            size = int64_t(bytes.size());
        }
        listed_.files.push_back({dir, int64_t(listed_.files.size() + 1), name, size});
        return listed_.files.size() - 1;
    }
    std::vector<size_t> All() const {
        std::vector<size_t> all;
        for (size_t i = 0; i < listed_.files.size(); ++i) all.push_back(i);
        return all;
    }

    testsupport::ScratchHost host_;
    tool::ListedFiles listed_;
};

// Four files of 100 bytes: two alike, one with their CRC but other bytes, one with another CRC;
// a file of a size of its own is never read.
TEST_F(SameContentsTest, ReadsOnlySharedSizesAndComparesOnlySharedCrcs) {
    const std::string a(100, 'a');
    const std::string forged = crcforge::WithCrc(std::string(96, 'b'), BitwiseCrc32(a));
    ASSERT_EQ(forged.size(), a.size());
    ASSERT_EQ(BitwiseCrc32(forged), BitwiseCrc32(a));
    ASSERT_NE(forged, a);

    const size_t first = Add(0, "A.BIN", a);
    const size_t lone = Add(0, "LONE.BIN", std::string(37, 'l'));
    Add(1, "FORGED.BIN", forged);
    const size_t copy = Add(1, "copy.bin", a);
    const size_t other = Add(1, "C.BIN", std::string(100, 'c'));

    tool::SameContents same = tool::FindSameContents(listed_, All());
    EXPECT_EQ(same.groups, (std::vector<std::vector<size_t>>{{first, copy}}));
    EXPECT_TRUE(same.unreadable.empty());
    EXPECT_EQ(same.hashed, 4u) << "only the files of 100 bytes";
    // copy against A.BIN, and FORGED.BIN against A.BIN: C.BIN's CRC is its own.
    EXPECT_EQ(same.compared, 2u);

    // Only the files named take part.
    same = tool::FindSameContents(listed_, {first, lone, other});
    EXPECT_TRUE(same.groups.empty());
    EXPECT_EQ(same.hashed, 2u);
    EXPECT_EQ(same.compared, 0u);
}

// Three alike files in one group (each compared with the group's first), two more alike of
// another size in a group of their own, and larger files that differ only past the first read.
TEST_F(SameContentsTest, GroupsEveryFileWithItsLikes) {
    std::string big(150000, 'x');
    std::string bigOther = big;
    bigOther[140000] = 'y';
    const size_t a1 = Add(0, "ONE.TXT", "same text");
    const size_t b1 = Add(0, "BIG.BIN", big);
    const size_t a2 = Add(1, "TWO.TXT", "same text");
    Add(1, "BIGOTHER.BIN", bigOther);
    const size_t a3 = Add(1, "THREE.TXT", "same text");
    const size_t c1 = Add(0, "FIVE.TXT", "fives");
    const size_t c2 = Add(1, "five.txt", "fives");
    const size_t b3 = Add(1, "BIGCOPY.BIN", big);

    tool::SameContents same = tool::FindSameContents(listed_, All());
    EXPECT_EQ(same.groups, (std::vector<std::vector<size_t>>{{a1, a2, a3}, {b1, b3}, {c1, c2}}));
    EXPECT_EQ(same.hashed, 8u);
}

// A file that went after the directory search: its line, and the others still compared.
TEST_F(SameContentsTest, AFileThatCannotBeReadIsLeftOut) {
    const size_t gone = Add(0, "GONE.TXT", "", 5);
    const size_t one = Add(0, "ONE.TXT", "hello");
    const size_t two = Add(1, "TWO.TXT", "hello");
    tool::SameContents same = tool::FindSameContents(listed_, All());
    EXPECT_EQ(same.groups, (std::vector<std::vector<size_t>>{{one, two}}));
    ASSERT_EQ(same.unreadable.size(), 1u);
    EXPECT_EQ(same.unreadable[0].first, gone);
    EXPECT_EQ(same.unreadable[0].second, 2); // file not found
}

} // namespace
