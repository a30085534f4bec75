#include "datafiles/area_list_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/datafiles/host_fixture.h"
#include "tests/support/full_disk.h"

namespace {

using namespace datafiletest;

// An AreaRecord as the list stores it: Description LenString[30] at 0, AreaPath LenString[30]
// at 31, UploadLevel at 62, AccessLevel at 63, LastFileDate and LastFileTime Real6 at 64 and 70
// (1.0 and 2.0 here), and a stray byte behind the path's text that must travel with it.
Bytes AreaBytes(int n) {
    Bytes r(76, 0);
    PutText(r, 0, "Area " + std::to_string(n));
    PutText(r, 31, "C:\\A" + std::to_string(n));
    r[50] = uint8_t(0xA0 + n);
    r[62] = uint8_t(10 + n);
    r[63] = uint8_t(20 + n);
    r[64] = 0x81;
    r[70] = 0x82;
    return r;
}

Bytes Areas(std::initializer_list<int> numbers) {
    std::vector<Bytes> records;
    for (int n : numbers) records.push_back(AreaBytes(n));
    return Join(records);
}

using AreaListData = Host;

TEST_F(AreaListData, MissingListNamesItsFullPath) {
    datafiles::AreaList list;
    const dos::Failure f = datafiles::OpenAreaList(list);
    EXPECT_EQ(dos::Describe(f), "opening C:\\QLM\\FILEAREA.QLM (2, file not found)");
    EXPECT_FALSE(datafiles::IsOpen(list));
}

TEST_F(AreaListData, AreasAreWholeRecordsByNumberAndAppendsGoAfterTheLast) {
    Bytes file = Areas({1, 2, 3});
    file.insert(file.end(), 20, 0x41); // a partial record is no area
    WriteBytes(home / "filearea.qlm", file);
    datafiles::AreaList list;
    ASSERT_FALSE(datafiles::OpenAreaList(list));
    int64_t areas = 0;
    ASSERT_FALSE(datafiles::CountAreas(list, areas));
    EXPECT_EQ(areas, 3);
    rec::AreaRecord second;
    ASSERT_FALSE(datafiles::ReadArea(list, 2, second));
    EXPECT_EQ(second.Description, "Area 2");
    EXPECT_EQ(second.AreaPath, "C:\\A2");
    EXPECT_EQ(second.UploadLevel, 12);
    EXPECT_EQ(second.AccessLevel, 22);
    EXPECT_EQ(second.LastFileDate, 1.0);
    EXPECT_EQ(second.LastFileTime, 2.0);
    rec::AreaRecord missing;
    EXPECT_EQ(datafiles::ReadArea(list, 4, missing).code, dos::kReadPastEnd);
    ASSERT_FALSE(datafiles::AppendArea(list, second));
    ASSERT_FALSE(datafiles::CloseAreaList(list));
    EXPECT_EQ(ReadBytes(home / "filearea.qlm"), Areas({1, 2, 3, 2}));
}

TEST_F(AreaListData, RemovalKeepsTheOldListFirstThenPutsTheNewOneInPlace) {
    WriteBytes(home / "FILEAREA.QLM", Areas({1, 2, 3}));
    WriteBytes(home / "FILEAREA.BAK", {'o', 'l', 'd'});
    static std::filesystem::path dir;
    static std::vector<std::pair<Bytes, Bytes>> seen; // the list and the backup at each step
    dir = home;
    seen.clear();
    datafiles::AreaList list;
    ASSERT_FALSE(datafiles::OpenAreaList(list));
    ASSERT_FALSE(datafiles::RemoveArea(list, 2, [](datafiles::RemovalStep) {
        seen.emplace_back(ReadBytes(dir / "FILEAREA.QLM"), ReadBytes(dir / "FILEAREA.BAK"));
    }));
    EXPECT_FALSE(datafiles::IsOpen(list));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Areas({1, 2, 3})); // the backup is made; the list still the old one
    EXPECT_EQ(seen[0].second, Areas({1, 2, 3}));
    EXPECT_EQ(seen[1].first, Areas({1, 3}));
    EXPECT_EQ(FilesIn(home), (std::vector<std::string>{"FILEAREA.BAK", "FILEAREA.QLM"}));
    EXPECT_EQ(ReadBytes(home / "FILEAREA.BAK"), Areas({1, 2, 3}));
}

TEST_F(AreaListData, RemovalOnAFullDiskNamesTheWorkFileAndLeavesTheListAlone) {
    const Bytes ten = Areas({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    WriteBytes(home / "FILEAREA.QLM", ten);
    datafiles::AreaList list;
    ASSERT_FALSE(datafiles::OpenAreaList(list));
    dos::Failure f;
    {
        testsupport::FileSizeLimit limit(300); // four records fit, the fifth does not
        ASSERT_TRUE(limit.Ok());
        f = datafiles::RemoveArea(list, 4);
    }
    EXPECT_EQ(dos::Describe(f), "writing C:\\QLM\\TEMPAREA.QLM (101, disk full)");
    (void)datafiles::CloseAreaList(list);
    EXPECT_EQ(ReadBytes(home / "FILEAREA.QLM"), ten);
    EXPECT_EQ(FilesIn(home), (std::vector<std::string>{"FILEAREA.QLM"}));
}

// Only a list missing beside a work file of whole records and a backup is a removal cut short.
TEST_F(AreaListData, RestoreFinishesOnlyARemovalCutShort) {
    struct Case {
        const char* what;
        size_t extraBytes;
        bool backup;
        bool restored;
    } cases[] = {{"whole work file and backup", 0, true, true},
                 {"torn work file", 10, true, false},
                 {"no backup", 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : FilesIn(home)) std::filesystem::remove(home / name);
        Bytes work = Areas({1, 3});
        work.insert(work.end(), c.extraBytes, 0x41);
        WriteBytes(home / "TEMPAREA.QLM", work);
        if (c.backup) WriteBytes(home / "filearea.bak", Areas({1, 2, 3}));
        const datafiles::ListRestore r = datafiles::RestoreAreaList();
        EXPECT_EQ(r.restored, c.restored);
        EXPECT_FALSE(r.failure);
        EXPECT_EQ(std::filesystem::exists(home / "TEMPAREA.QLM"), !c.restored);
        if (c.restored) {
            EXPECT_EQ(ReadBytes(home / "FILEAREA.QLM"), work);
        } else {
            EXPECT_FALSE(std::filesystem::exists(home / "FILEAREA.QLM"));
        }
    }
}

} // namespace
