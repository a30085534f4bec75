// The text rules of an import: descriptions made from lines, and the entries of a FILES.BBS.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/arc/arc_test_encoder.h"
#include "tests/support/scratch_host.h"
#include "upkeep/import_files.h"

namespace {

using upkeep::ArchiveDescription;
using upkeep::DescriptionFromText;
using upkeep::FilesBbsEntry;
using upkeep::ParseFilesBbs;

TEST(DescriptionFromText, Lines) {
    struct Case {
        std::string text, description;
    };
    const std::string seventyTwo =
        "123456789 123456789 123456789 123456789 123456789 123456789 123456789 12";
    const std::vector<Case> cases = {
        {"", ""},
        {"One line", "One line"},
        {"  centred  \r\n\r\n   and indented\r\n", "centred and indented"},
        {"unix\nline\nends\n", "unix line ends"},
        {"inner   blanks stay", "inner   blanks stay"},
        {"tab\tis a blank\t", "tab is a blank"},
        {"bell\a, escape\x1b[1m, form feed\f, eof\x1a, del\x7f gone",
         "bell, escape[1m, form feed, eof, del gone"},
        {"\r\n\r\n \r\n", ""},
        {"code page \x82\xe9 kept", "code page \x82\xe9 kept"},
        {seventyTwo, seventyTwo},
        {seventyTwo + "3", seventyTwo},
        {seventyTwo + "\r\nmore lines\r\n", seventyTwo},
        // A cut that ends on the blank between two lines leaves no blank behind.
        {std::string(71, 'x') + "\r\nnext", std::string(71, 'x')},
        {std::string(70, 'x') + "\r\nnext", std::string(70, 'x') + " n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescriptionFromText(c.text), c.description) << "text: " << c.text;
}

TEST(ParseFilesBbs, EntriesAndContinuations) {
    const std::string text = "TOOLS.ARC    Tools from the list\r\n"
                             "                 | second line of tools\r\n"
                             "|third line\r\n"
                             "readme.txt\tRead me first\r\n"
                             "   continued with blanks\r\n"
                             "\r\n"
                             "   after an empty line: no entry goes on\r\n"
                             "NODESC.BIN\r\n"
                             "..\\ESCAPE.TXT  outside\r\n"
                             "--------------------\n"
                             "LAST.ZIP last, no line end";
    const std::vector<FilesBbsEntry> expected = {
        {1, "TOOLS.ARC", "Tools from the list second line of tools third line"},
        {4, "readme.txt", "Read me first continued with blanks"},
        {8, "NODESC.BIN", ""},
        {9, "..\\ESCAPE.TXT", "outside"},
        {10, "--------------------", ""},
        {11, "LAST.ZIP", "last, no line end"},
    };
    std::vector<FilesBbsEntry> got = ParseFilesBbs(text);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].line, expected[i].line) << i;
        EXPECT_EQ(got[i].name, expected[i].name) << i;
        EXPECT_EQ(got[i].description, expected[i].description) << i;
    }
    EXPECT_TRUE(ParseFilesBbs("").empty());
    EXPECT_TRUE(ParseFilesBbs("   | a continuation without an entry\r\n").empty());
}

// FILE_ID.DIZ is decoded a piece at a time; a member damaged past the first pieces gives no
// description, though those pieces did (found by fuzzing: the entry took "Tool" while the
// archive was reported damaged).
TEST(ArchiveDescription, DamagedPastTheFirstPieces) {
    testsupport::ScratchHost host;
    host.Make();
    struct Archive {
        const char* what;
        std::string archive;
        bool readable;
        std::string description;
    };
    // Method 9 codes: "Tool\r\n" and a zero byte, then codes 263 on, each the string before it
    // and one more zero (70,876 zeros in all, past the first two pieces); then a code past the
    // next free one, which stops the member.
    std::vector<int> codes = {'T', 'o', 'o', 'l', '\r', '\n', 0};
    for (int c = 263; c < 638; ++c) codes.push_back(c);
    const std::string text = "Tool\r\n" + std::string(70876, '\0');
    const std::string whole = arctest::PackLzw(codes, 13);
    codes.push_back(700);
    const std::string damaged = arctest::PackLzw(codes, 13);
    const std::vector<Archive> cases = {
        {"whole",
         arctest::RawMember("FILE_ID.DIZ", 9, whole, arctest::Crc16(text), uint32_t(text.size())) +
             arctest::EndMarker(),
         true, "Tool"},
        {"damaged past 64 KiB",
         arctest::RawMember("FILE_ID.DIZ", 9, damaged, 0, 100000) + arctest::EndMarker(), false,
         ""},
        {"none inside", arctest::EncodeMember("README.TXT", 2, "text") + arctest::EndMarker(), true,
         ""},
    };
    for (const Archive& c : cases) {
        host.Put("C:\\QLM\\TOOLS.ARC", c.archive);
        std::string description = "left from before";
        EXPECT_EQ(ArchiveDescription("C:\\QLM\\TOOLS.ARC", description), c.readable) << c.what;
        EXPECT_EQ(description, c.description) << c.what;
    }
}

} // namespace
