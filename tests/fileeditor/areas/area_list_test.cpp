#include <gtest/gtest.h>

#include "tests/fileeditor/areas/area_test_support.h"

namespace {

using namespace areatest;
using fe::areas::AreaRecord;

TEST(AreaRecordCodec, DecodesEveryFieldAtItsOffset) {
    std::vector<uint8_t> bytes(76, 0xEE);
    bytes[0] = 5;
    std::copy_n("Games", 5, bytes.begin() + 1);
    bytes[31] = 8;
    std::copy_n("C:\\GAMES", 8, bytes.begin() + 32);
    bytes[62] = 20;
    bytes[63] = 255;
    const uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
    const uint8_t hundred[6] = {0x87, 0, 0, 0, 0, 0x48};
    std::copy_n(one, 6, bytes.begin() + 64);
    std::copy_n(hundred, 6, bytes.begin() + 70);
    AreaRecord r = fe::areas::DecodeAreaRecord(bytes.data());
    EXPECT_EQ(r.Description, "Games");
    EXPECT_EQ(r.AreaPath, "C:\\GAMES");
    EXPECT_EQ(r.UploadLevel, 20);
    EXPECT_EQ(r.AccessLevel, 255);
    EXPECT_EQ(r.LastFileDate, 1.0);
    EXPECT_EQ(r.LastFileTime, 100.0);
}

TEST(AreaRecordCodec, WritesBackEveryByteNobodyChanged) {
    std::vector<uint8_t> bytes(76);
    for (int i = 0; i < 76; ++i) bytes[i] = static_cast<uint8_t>(0x30 + i);
    bytes[0] = 3;  // "123" then garbage behind the length
    bytes[31] = 2; // likewise
    AreaRecord r = fe::areas::DecodeAreaRecord(bytes.data());
    std::vector<uint8_t> out(76);
    fe::areas::EncodeAreaRecord(r, out.data());
    EXPECT_EQ(out, bytes);

    r.UploadLevel = 7;
    fe::areas::EncodeAreaRecord(r, out.data());
    bytes[62] = 7;
    EXPECT_EQ(out, bytes);
}

TEST(AreaRecordCodec, OverlongLengthReadsAsCapacity) {
    std::vector<uint8_t> bytes(76, 'x');
    bytes[0] = 200;
    bytes[31] = 31;
    AreaRecord r = fe::areas::DecodeAreaRecord(bytes.data());
    EXPECT_EQ(r.Description.size(), 30u);
    EXPECT_EQ(r.AreaPath.size(), 30u);
}

using AreaListFile = ScratchHost;

TEST_F(AreaListFile, LoadsWholeRecordsOnlyAndAtMostFifty) {
    struct Case {
        int records;
        int extraBytes;
        int expectedCount;
    };
    const Case cases[] = {{0, 0, 0}, {3, 0, 3}, {3, 20, 3}, {0, 75, 0}, {50, 0, 50}, {55, 40, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records + " + std::to_string(c.extraBytes));
        auto bytes = ListBytes(NumberedAreas(c.records));
        bytes.insert(bytes.end(), c.extraBytes, 0x41);
        WriteBytes(ListFile(), bytes);
        fe::areas::ReloadAreaTable();
        EXPECT_EQ(fe::areas::AreaCount(), c.expectedCount);
        if (c.expectedCount > 0) {
            int last = c.expectedCount;
            EXPECT_EQ(fe::areas::AreaDescription(last), "Area " + std::to_string(last));
            EXPECT_EQ(fe::areas::AreaPath(last), "C:\\A" + std::to_string(last));
        }
        EXPECT_EQ(fe::areas::AreaDescription(c.expectedCount + 1), "");
        EXPECT_FALSE(fe::areas::AreaListOpen());
        EXPECT_EQ(ReadBytes(ListFile()), bytes); // loading never writes
    }
}

TEST_F(AreaListFile, RemovingRenumbersAndKeepsTheOldListAsBackup) {
    struct Case {
        int areas;
        int remove;
        std::vector<int> left;
    };
    const Case cases[] = {{3, 1, {2, 3}}, {3, 2, {1, 3}}, {3, 3, {1, 2}}, {1, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("remove " + std::to_string(c.remove) + " of " + std::to_string(c.areas));
        auto areas = NumberedAreas(c.areas);
        areas[0].bytes[40] = 0x99; // a stray byte behind a path must travel with its record
        WriteList(areas);
        auto before = ReadBytes(ListFile());
        uint64_t pausedBefore = headless::PausedMillis();
        fe::areas::OpenAreaList();
        fe::areas::RemoveArea(c.remove);
        EXPECT_EQ(headless::PausedMillis() - pausedBefore, 1000u); // two 500 ms pauses
        EXPECT_FALSE(fe::areas::AreaListOpen());
        std::vector<uint8_t> expected;
        for (int k : c.left) {
            expected.insert(expected.end(), before.begin() + (k - 1) * 76, before.begin() + k * 76);
        }
        EXPECT_EQ(ReadBytes(ListFile()), expected);
        EXPECT_EQ(ReadBytes(root / "FILEAREA.BAK"), before);
        EXPECT_FALSE(std::filesystem::exists(root / "TEMPAREA.QLM"));
    }
}

TEST_F(AreaListFile, SecondRemovalReplacesTheBackup) {
    WriteList(NumberedAreas(3));
    fe::areas::OpenAreaList();
    fe::areas::RemoveArea(1);
    auto middle = ReadBytes(ListFile());
    fe::areas::OpenAreaList();
    fe::areas::RemoveArea(1);
    EXPECT_EQ(ReadBytes(root / "FILEAREA.BAK"), middle);
    EXPECT_EQ(ReadBytes(ListFile()), ListBytes({NumberedAreas(3)[2]}));
}

TEST_F(AreaListFile, RemovingKeepsAreasPastTheFiftieth) {
    auto areas = NumberedAreas(53);
    WriteList(areas);
    fe::areas::OpenAreaList();
    fe::areas::RemoveArea(2);
    areas.erase(areas.begin() + 1);
    EXPECT_EQ(ReadBytes(ListFile()), ListBytes(areas));
}

TEST_F(AreaListFile, StampChangesOnlyTheDate) {
    auto areas = NumberedAreas(3);
    areas[1].bytes[75] = 0x5A;
    WriteList(areas);
    auto before = ReadBytes(ListFile());
    platform::ClockReading sunday{1987, 3, 15, 0, 14, 5, 9, 0};
    headless::FixClock(&sunday);
    fe::areas::StampLastFileDate(2);
    headless::FixClock(nullptr);
    auto after = ReadBytes(ListFile());
    ASSERT_EQ(after.size(), before.size());
    AreaRecord stamped = fe::areas::DecodeAreaRecord(after.data() + 76);
    EXPECT_EQ(stamped.LastFileDate, 198703150);
    for (size_t i = 0; i < after.size(); ++i) {
        if (i >= 76 + 64 && i < 76 + 70) continue;
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_FALSE(fe::areas::AreaListOpen());
}

TEST_F(AreaListFile, DirectoryFileOfAnArea) {
    WriteList({Area("Uploads", "C:\\FILES\\UPLOADS")});
    fe::areas::ReloadAreaTable();
    EXPECT_EQ(fe::areas::AreaDirectoryFile(1), "C:\\FILES\\UPLOADS\\DIR.QLM");
}

TEST_F(AreaListFile, MissingListIsCreatedOnYes) {
    for (const char* key : {"Y", "y"}) {
        std::filesystem::remove(ListFile());
        headless::Reset();
        Type(key);
        fe::areas::OpenAreaList();
        EXPECT_TRUE(fe::areas::AreaListOpen());
        fe::areas::CloseAreaList();
        EXPECT_EQ(std::filesystem::file_size(ListFile()), 0u);
        EXPECT_NE(headless::Dump().find("Quillmere | 'FILEAREA.QLM'  not available."),
                  std::string::npos);
        EXPECT_NE(headless::Dump().find("Create New FILEAREA.QLM ? [Y/N]"), std::string::npos);
    }
}

TEST_F(AreaListFile, DecliningTheNewListEndsTheProgram) {
    for (const char* key : {"N", "x", "\r"}) {
        headless::Reset();
        Type(key);
        try {
            fe::areas::OpenAreaList();
            FAIL() << "the program should have ended";
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.code, 0);
            EXPECT_NE(e.text.find("Thanks for using QLMFE!"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(ListFile()));
    }
}

} // namespace
