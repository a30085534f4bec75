// The builder writes the records byte for byte as the layouts place them, where the programs
// look for them; the row check names every row that reads otherwise.
#include "tests/support/host_builder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "screen/screen.h"
#include "tests/support/headless_session.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Real6 of 100.0 and 5.0: 87 00 00 00 00 48 and 83 00 00 00 00 20.
const std::string k100("\x87\0\0\0\0\x48", 6);
// The length is given because the bytes hold zeros, at the first of which the string would
// otherwise end. The exponent byte 0x83 stands for 2 to the power 131 - 129 = 2, and 0x20 with its
// implied top bit for 160 / 128 = 1.25, so 1.25 * 4 = 5.
const std::string k5("\x83\0\0\0\0\x20", 6);

TEST(HostBuilder, AreaRecordBytesAreTheLayouts) {
    const std::string bytes = RecordBytes(AreaOf({.description = "Uploads",
                                                  .path = "C:\\UP",
                                                  .upload = 7,
                                                  .access = 200,
                                                  .lastDate = 100,
                                                  .lastTime = 5}));
    // Starting from zeros also checks the bytes no field fills, such as 8 to 30 behind the
    // description's text.
    std::string expected(76, '\0');
    expected.replace(0, 8, "\x07Uploads");
    // The literal is split because a hex escape takes every hex digit after it, and the C of the
    // path is one. "\x07Uploads" needs no split, as U is not a hex digit.
    expected.replace(31, 6, "\x05" "C:\\UP");
    expected[62] = 7;
    expected[63] = char(200);
    expected.replace(64, 6, k100);
    expected.replace(70, 6, k5);
    EXPECT_EQ(bytes, expected);
}

TEST(HostBuilder, FileRecordBytesAreTheLayouts) {
    const std::string bytes = RecordBytes(EntryOf({.name = "A.TXT",
                                                   .description = "An a",
                                                   .downloads = -2,
                                                   .cost = 9,
                                                   .date = 5,
                                                   .time = 100,
                                                   .uploader = "ANN",
                                                   .privateFlag = 1}));
    std::string expected(133, '\0');
    expected.replace(0, 6, "\x05" "A.TXT");
    expected.replace(13, 5, "\x04" "An a");
    // The description has 73 bytes, its length byte at 13 and room for 72 characters up to 85, so
    // the flag follows at 86.
    expected[86] = 1;
    expected.replace(87, 4, "\x03" "ANN");
    expected.replace(118, 6, k5);
    expected.replace(124, 6, k100);
    // -2 is 0xFFFE as a 16-bit number, stored with the low byte first.
    expected[130] = char(0xFE);
    expected[131] = char(0xFF);
    expected[132] = 9;
    EXPECT_EQ(bytes, expected);
    // Two records and 7 more bytes make 273; a third record would need 399, so the rest is left
    // out.
    EXPECT_EQ(EntriesIn(bytes + bytes + "partial").size(), 2u);
}

TEST(HostBuilder, WritesTheListTheDirectoriesAndTheFiles) {
    ScratchHost host;
    // A fatal failure inside Make returns only from Make, so this macro is what stops the test
    // from going on without a host.
    ASSERT_NO_FATAL_FAILURE(host.Make());
    const HostBuilder build(host);
    // Written before Areas on purpose: the text must still be there afterwards, while D:\TWO gets
    // a new empty DIR.QLM.
    build.Directory("C:\\FILES\\ONE", std::string("kept"));
    build.Areas({AreaFields{.description = "One", .path = "C:\\FILES\\ONE"},
                 AreaFields{.description = "Two", .path = "D:\\TWO"}});
    // This replaces the two areas by one, and the append makes it two again, hence 2 * 76 bytes
    // with "Gone" first. No directory is made for it, as AreaList writes only the list.
    build.AreaList(std::vector<AreaFields>{{.description = "Gone", .path = "C:\\GONE"}});
    build.AppendArea(AreaOf({.description = "One", .path = "C:\\FILES\\ONE"}));
    EXPECT_EQ(ReadFile(host.Home() / "FILEAREA.QLM").size(), 2u * 76);
    EXPECT_EQ(ReadFile(host.Home() / "FILEAREA.QLM").substr(0, 5), "\x04Gone");
    EXPECT_EQ(ReadFile(host.Root() / "c/FILES/ONE/DIR.QLM"), "kept");
    EXPECT_TRUE(fs::exists(host.Root() / "d/TWO/DIR.QLM"));
    EXPECT_EQ(fs::file_size(host.Root() / "d/TWO/DIR.QLM"), 0u);
    EXPECT_FALSE(fs::exists(host.Root() / "c/GONE"));

    build.File("C:\\FILES\\ONE\\A.TXT", 30, FileDate{1987, 12, 21, 14, 5, 8});
    const fs::path a = host.Root() / "c/FILES/ONE/A.TXT";
    EXPECT_EQ(ReadFile(a), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    // Read back in local time, since the builder took the date as local; the test thus holds in
    // any time zone.
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    EXPECT_EQ(local.tm_year, 87);
    EXPECT_EQ(local.tm_mon, 11);
    EXPECT_EQ(local.tm_mday, 21);
    EXPECT_EQ(local.tm_hour, 14);
    EXPECT_EQ(local.tm_min, 5);
    EXPECT_EQ(local.tm_sec, 8);
}

TEST(ExpectRows, PassesOnMatchingStretchesAndNamesEachOneThatDiffers) {
    StartHeadlessSession();
    scr::WriteAt(3, 5, 0x07, "Hello there");
    // "Hello " takes six columns from column 5, so "there" starts at 11. Row 4 was never written
    // and must read as 80 blanks.
    EXPECT_TRUE(ExpectRows({{3, 5, "Hello"}, {3, 11, "there"}, {4, 1, std::string(80, ' ')}}));
    EXPECT_NONFATAL_FAILURE(ExpectRows({{3, 5, "Hello"}, {3, 11, "where"}}),
                            "row 3 from column 11\n  expected: \"where\"\n    actual: \"there\"");
    ::testing::TestPartResultArray failures;
    // Starts as true so that a false afterwards can only come from ExpectRows.
    bool all = true;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Both rows differ, the second only in its last letter ("Hell" on screen), and both must
        // be reported: the check may not stop at the first. Failures in this block go to the
        // array, so the expectations on them stand after it.
        all = ExpectRows({{2, 1, "x"}, {3, 5, "Help"}});
    }
    EXPECT_FALSE(all);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("row 2 from column 1"),
              std::string::npos);
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("row 3 from column 5"),
              std::string::npos);
}

} // namespace
