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
#include "tests/support/host_builder.h"
#include "tests/support/scratch_host.h"

namespace {

using namespace datafiletest;

// Area n of the list: "Area n" at "C:\An", upload level 10 + n, access level 20 + n, last file
// date and time 1.0 and 2.0, and a stray byte behind the path's text (at 50, which the codec
// leaves alone) that must travel with the record.
std::string AreaBytes(int n) {
    std::string r =
        testsupport::RecordBytes(testsupport::AreaOf({.description = "Area " + std::to_string(n),
                                                      .path = "C:\\A" + std::to_string(n),
                                                      .upload = uint8_t(10 + n),
                                                      .access = uint8_t(20 + n),
                                                      .lastDate = 1.0,
                                                      .lastTime = 2.0}));
    r[50] = char(0xA0 + n);
    return r;
}

std::string Areas(std::initializer_list<int> numbers) {
    std::string all;
    for (int n : numbers) all += AreaBytes(n);
    return all;
}

using AreaListData = Host;

TEST_F(AreaListData, MissingListNamesItsFullPath) {
    datafiles::AreaList list;
    const dos::Failure f = datafiles::OpenAreaList(list);
    EXPECT_EQ(dos::Describe(f), "opening C:\\QLM\\FILEAREA.QLM (2, file not found)");
    EXPECT_FALSE(datafiles::IsOpen(list));
}

TEST_F(AreaListData, AreasAreWholeRecordsByNumberAndAppendsGoAfterTheLast) {
    // In lower case, as a DOS tool may leave it; a partial record is no area.
    Write("filearea.qlm", Areas({1, 2, 3}) + std::string(20, 'A'));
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
    EXPECT_EQ(Read("filearea.qlm"), Areas({1, 2, 3, 2}));
}

TEST_F(AreaListData, RemovalKeepsTheOldListFirstThenPutsTheNewOneInPlace) {
    Build().AreaList(Areas({1, 2, 3}));
    Write("FILEAREA.BAK", "old");
    static std::filesystem::path dir;
    static std::vector<std::pair<std::string, std::string>>
        seen; // the list and the backup at each step
    dir = home;
    seen.clear();
    datafiles::AreaList list;
    ASSERT_FALSE(datafiles::OpenAreaList(list));
    ASSERT_FALSE(datafiles::RemoveArea(list, 2, [](datafiles::RemovalStep) {
        seen.emplace_back(ReadFile(dir / "FILEAREA.QLM"), ReadFile(dir / "FILEAREA.BAK"));
    }));
    EXPECT_FALSE(datafiles::IsOpen(list));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Areas({1, 2, 3})); // the backup is made; the list still the old one
    EXPECT_EQ(seen[0].second, Areas({1, 2, 3}));
    EXPECT_EQ(seen[1].first, Areas({1, 3}));
    EXPECT_EQ(FilesIn(home), (std::vector<std::string>{"FILEAREA.BAK", "FILEAREA.QLM"}));
    EXPECT_EQ(Read("FILEAREA.BAK"), Areas({1, 2, 3}));
}

TEST_F(AreaListData, RemovalOnAFullDiskNamesTheWorkFileAndLeavesTheListAlone) {
    const std::string ten = Areas({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Build().AreaList(ten);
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
    EXPECT_EQ(Read("FILEAREA.QLM"), ten);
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
        const std::string work = Areas({1, 3}) + std::string(c.extraBytes, 'A');
        Write("TEMPAREA.QLM", work);
        if (c.backup) Write("filearea.bak", Areas({1, 2, 3}));
        const datafiles::ListRestore r = datafiles::RestoreAreaList();
        EXPECT_EQ(r.restored, c.restored);
        EXPECT_FALSE(r.failure);
        EXPECT_EQ(std::filesystem::exists(home / "TEMPAREA.QLM"), !c.restored);
        if (c.restored) {
            EXPECT_EQ(Read("FILEAREA.QLM"), work);
        } else {
            EXPECT_FALSE(std::filesystem::exists(home / "FILEAREA.QLM"));
        }
    }
}

} // namespace
