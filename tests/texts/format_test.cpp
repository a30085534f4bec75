/*
 * Checks by example the texts helpers that turn numbers and names into display text, and the two
 * queries that ask the disk. The pure conversions run through tables of input and expected text,
 * and a failing row prints its input. The clock numbers are read with the clock fixed to one
 * reading, which is released again at the end of that test. The disk queries use a fixture that
 * builds a scratch host before each test and removes it after, so files left by one test are not
 * seen by the next.
 */
#include "texts/format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/support/scratch_host.h"

namespace {

TEST(DateText, Examples) {
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {198706151, "Mon. June 15, 1987"},
        {198712314, "Thr. Dec. 31, 1987"},
        {198705074, "Thr. May 7, 1987"},
        {202601010, "Sun. Jan. 1, 2026"},
        {199907316, "Sat. July 31, 1999"},
        // No name in the tables: month 0 or 13, weekday 7-9.
        {198700151, "Mon. ??? 15, 1987"},
        {198713157, "??? ??? 15, 1987"},
        {0, "Sun. ??? 0, 0"},
        {-5, "??? ??? 0, 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts::DateText(c.number), c.text) << c.number;
}

// The number is HHMMSS. Seconds are dropped, not rounded, so 235959 stays 11:59 P.M.; hour 0 shows
// as 12 A.M. and hour 15 as 3 P.M.
TEST(TimeText, Examples) {
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {150742, "3:07 P.M."}, {0, "12:00 A.M."},      {120500, "12:05 P.M."},
        {91500, "9:15 A.M."},  {235959, "11:59 P.M."}, {120000, "12:00 P.M."},
        {5, "12:00 A.M."},     {115959, "11:59 A.M."}, {130000, "1:00 P.M."},
    };
    for (const auto& c : cases) EXPECT_EQ(texts::TimeText(c.number), c.text) << c.number;
}

TEST(ClockNumbers, ComeFromTheClock) {
    // The fields run year, month, day, weekday, hour, minute, second and a last one of 99, which
    // must show in neither number.
    platform::ClockReading at{1987, 6, 15, 1, 15, 7, 42, 99};
    headless::FixClock(&at);
    EXPECT_EQ(texts::CurrentDateNumber(), 198706151.0);
    EXPECT_EQ(texts::CurrentTimeNumber(), 150742.0);
    headless::FixClock(nullptr);
}

TEST(HexWord, Digits) {
    EXPECT_EQ(texts::HexWord(0x2A3F), "2A3F");
    EXPECT_EQ(texts::HexWord(7), "0007");
    EXPECT_EQ(texts::HexWord(0), "0000");
    EXPECT_EQ(texts::HexWord(65535), "FFFF");
}

// The sign counts towards the width, so -12 in 4 gets one blank. A number wider than the field is
// written whole, never cut.
TEST(RightAligned, BlanksInFrontUpToTheWidth) {
    EXPECT_EQ(texts::RightAligned(7, 3), "  7");
    EXPECT_EQ(texts::RightAligned(-12, 4), " -12");
    EXPECT_EQ(texts::RightAligned(12345, 3), "12345");
    EXPECT_EQ(texts::RightAligned(0, 0), "0");
}

// Blanks go in before the dot until it is the ninth character. A name with no dot, or with eight
// or more characters before it, gets none.
TEST(PadFileName, DotGoesToTheNinthPlace) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"READ.ME", "READ    .ME"},
        {"ABC.TXT", "ABC     .TXT"},
        {"A.B", "A       .B"},
        {"FILEAREA.QLM", "FILEAREA.QLM"},
        {".X", "        .X"},
        {"NODOT", "NODOT"},
        {"LONGERNAME.X", "LONGERNAME.X"},
        {"A.BCDEFGHIJK", "A       .BCD"}, // cut to 12
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(texts::PadFileName(c.in), c.out) << c.in;
}

// Bytes above 127 pass unchanged, as \x84 does here, and the result is cut at 70 characters.
TEST(UpperPath, LettersOnly) {
    EXPECT_EQ(texts::UpperPath("c:\\files\\up"), "C:\\FILES\\UP");
    EXPECT_EQ(texts::UpperPath("a1_\x84z"), "A1_\x84Z");
    EXPECT_EQ(texts::UpperPath(std::string(80, 'x')), std::string(70, 'X'));
}

// Drive C: alone (D: must be missing), its root the working directory.
class FormatFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside Make returns from Make alone; the wrapper ends SetUp too, before
        // root is taken from a host that was not made.
        ASSERT_NO_FATAL_FAILURE(
            host.Make({.prefix = "qlm_fmt", .homeAtDriveRoot = true, .cdrom = false}));
        root = host.DriveC().string();
    }
    void TearDown() override { host.Remove(); }
    testsupport::ScratchHost host;
    std::string root;
};

TEST_F(FormatFiles, FileExistsOpensForReadingAndWriting) {
    // Created under a mixed-case native name, so the lookups below also show that case is ignored.
    std::ofstream(root + "/Catalog.new") << "x";
    std::ofstream(root + "/ro.txt") << "x";
    chmod((root + "/ro.txt").c_str(), 0444);
    std::filesystem::create_directory(root + "/SUB");
    EXPECT_TRUE(texts::FileExists("CATALOG.NEW"));
    EXPECT_TRUE(texts::FileExists("c:\\catalog.new"));
    EXPECT_FALSE(texts::FileExists("MISSING.TXT"));
    EXPECT_FALSE(texts::FileExists("NODIR\\MISSING.TXT"));
    EXPECT_FALSE(texts::FileExists("RO.TXT")); // read-only counts as missing
    EXPECT_FALSE(texts::FileExists("SUB"));
    EXPECT_FALSE(texts::FileExists("Q:\\X"));
}

TEST_F(FormatFiles, DiskFreeWithPercentage) {
    // The disk is shared with whatever else runs, so two readings agree only within a margin.
    int percent = -1;
    // Drive 0 is the current drive, here C:, so asking for drive 3 below must give about the same
    // answer.
    double free = texts::DiskFree(0, percent);
    EXPECT_GT(free, 0.0);
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    int again = -1;
    EXPECT_NEAR(texts::DiskFree(3, again), free, 1024.0 * 1024 * 1024);
    EXPECT_NEAR(again, percent, 2);
    // D: is missing in this layout: the answer is 0, and the percentage left from the earlier call
    // must be overwritten with 0.
    EXPECT_EQ(texts::DiskFree(4, percent), 0.0);
    EXPECT_EQ(percent, 0);
}

} // namespace
