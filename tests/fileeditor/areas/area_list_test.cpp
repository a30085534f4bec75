/*
 * Puts a FILEAREA.QLM of known bytes on a scratch host, runs the fe::areas calls on it and
 * compares the files left on disk. The list is a plain run of 76-byte records with no header, so
 * record k starts at byte (k - 1) * 76 and the tests cut and compare by that arithmetic.
 * RemoveArea works on a list opened just before and leaves it closed, so a second removal opens it
 * again. Answers to prompts are queued before the call that asks, and the program's end arrives as
 * a ProgramEnded exception.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "screen/field_editor.h"
#include "tests/fileeditor/areas/area_test_support.h"
#include "tests/support/full_disk.h"

namespace {

using namespace areatest;
using rec::AreaRecord;

using AreaListFile = ScratchHost;

TEST_F(AreaListFile, LoadsWholeRecordsOnlyAndAtMostFifty) {
    struct Case {
        int records;
        int extraBytes;
        int expectedCount;
    };
    // Only whole records count: 3 records and 20 bytes make 248 bytes, which still hold 3, and 75
    // bytes are one short of a first record. With 55 records the count stops at 50.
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
        // One past the count reads as empty text even when the file goes on: with 55 records, area
        // 51 is on disk but not in the table.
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
        // The pause total runs on from round to round, so each round measures the difference.
        uint64_t pausedBefore = headless::PausedMillis();
        fe::areas::OpenAreaList();
        fe::areas::RemoveArea(c.remove);
        EXPECT_EQ(headless::PausedMillis() - pausedBefore, 1000u); // two 500 ms pauses
        EXPECT_FALSE(fe::areas::AreaListOpen());
        std::vector<uint8_t> expected;
        for (int k : c.left) {
            // Record k is copied raw from the old list, so stray bytes count too: k = 3 gives
            // bytes 152 to 228.
            expected.insert(expected.end(), before.begin() + (k - 1) * 76, before.begin() + k * 76);
        }
        EXPECT_EQ(ReadBytes(ListFile()), expected);
        EXPECT_EQ(ReadBytes(home / "FILEAREA.BAK"), before);
        EXPECT_FALSE(std::filesystem::exists(home / "TEMPAREA.QLM"));
    }
}

TEST_F(AreaListFile, SecondRemovalReplacesTheBackup) {
    WriteList(NumberedAreas(3));
    fe::areas::OpenAreaList();
    fe::areas::RemoveArea(1);
    // Areas 2 and 3 remain here. The next removal takes the new number 1, which is area 2, so the
    // backup must hold these two records and not the first three.
    auto middle = ReadBytes(ListFile());
    fe::areas::OpenAreaList();
    fe::areas::RemoveArea(1);
    EXPECT_EQ(ReadBytes(home / "FILEAREA.BAK"), middle);
    EXPECT_EQ(ReadBytes(ListFile()), ListBytes({NumberedAreas(3)[2]}));
}

TEST_F(AreaListFile, RemovingKeepsAreasPastTheFiftieth) {
    // Three more than the table takes. The removal has to carry over records from the file that
    // were never loaded, or areas 51 to 53 would be lost with area 2.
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
    // Year, month, day and weekday (0 for Sunday) are run together as the stored date: 1987, 03,
    // 15, 0 gives 198703150.
    platform::ClockReading sunday{1987, 3, 15, 0, 14, 5, 9, 0};
    headless::FixClock(&sunday);
    fe::areas::StampLastFileDate(2);
    // The reading is a local of this test and ScratchHost's TearDown does not release the clock,
    // so it is released here.
    headless::FixClock(nullptr);
    auto after = ReadBytes(ListFile());
    ASSERT_EQ(after.size(), before.size());
    AreaRecord stamped = rec::DecodeAreaRecord(after.data() + 76);
    EXPECT_EQ(stamped.LastFileDate, 198703150);
    for (size_t i = 0; i < after.size(); ++i) {
        // The second record's date field: offsets 64 to 69 of a record that starts at byte 76, so
        // bytes 140 to 145 of the file.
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
        // The round before created the list, and with it in place no prompt would come up.
        std::filesystem::remove(ListFile());
        headless::Reset();
        Type(key);
        fe::areas::OpenAreaList();
        EXPECT_TRUE(fe::areas::AreaListOpen());
        fe::areas::CloseAreaList();
        // A list without areas is an empty file.
        EXPECT_EQ(std::filesystem::file_size(ListFile()), 0u);
        EXPECT_NE(headless::Dump().find("Quillmere | 'FILEAREA.QLM'  not available."),
                  std::string::npos);
        EXPECT_NE(headless::Dump().find("Create New FILEAREA.QLM ? [Y/N]"), std::string::npos);
    }
}

// Names of everything directly in dir, sorted because a directory iterator gives no fixed order
// and the callers compare with a literal list.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Killed at either step of a removal, the host finds a whole list as FILEAREA.QLM: the old one
// while the backup is made, the new one once it has taken the old one's place.
TEST_F(AreaListFile, RemovalStoppedAtEitherStepLeavesAWholeList) {
    for (int killAt : {1, 2}) {
        SCOPED_TRACE("killed after step " + std::to_string(killAt));
        // The first round leaves a backup with the very bytes the second expects, which would hide
        // a backup that was never made.
        for (const char* name : {"FILEAREA.QLM", "FILEAREA.BAK", "TEMPAREA.QLM"})
            std::filesystem::remove(home / name);
        WriteList(NumberedAreas(3));
        const auto before = ReadBytes(ListFile());
        const auto after = ListBytes({NumberedAreas(3)[0], NumberedAreas(3)[2]});
        // Static so that the step callback, which captures nothing, can reach them. They outlive a
        // round and are set afresh in each.
        static int steps, stopAt;
        steps = 0;
        stopAt = killAt;
        // SIGKILL cannot be caught, so the removal runs in a child and the parent looks at the
        // disk afterwards.
        pid_t pid = fork();
        if (pid == 0) {
            fe::areas::OpenAreaList();
            fe::areas::RemoveArea(2, [] {
                if (++steps == stopAt) raise(SIGKILL);
            });
            // Reached only if the kill never came. It skips exit handlers and the fixture's
            // TearDown, which would remove the host under the parent; the parent then fails on the
            // missing signal.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(ReadBytes(ListFile()), killAt == 1 ? before : after);
        EXPECT_EQ(ReadBytes(home / "FILEAREA.BAK"), before);
        if (killAt == 1) {
            // The new list is complete in the work file before the old one is touched.
            EXPECT_EQ(ReadBytes(home / "TEMPAREA.QLM"), after);
        } else {
            EXPECT_EQ(FilesIn(home), (std::vector<std::string>{"FILEAREA.BAK", "FILEAREA.QLM"}));
        }
    }
}

// A removal that cannot write its new list whole leaves the list and the backup as they were,
// and no temparea.qlm for the next start to take for a removal cut short.
TEST_F(AreaListFile, RemovalOnAFullDiskKeepsTheListAndLeavesNoWorkFile) {
    WriteList(NumberedAreas(10));
    WriteBytes(home / "FILEAREA.BAK", {'o', 'l', 'd'});
    const auto before = ReadBytes(ListFile());
    fe::areas::OpenAreaList();
    {
        // Nine remaining records need 684 bytes, so the write breaks off partway. The limit is
        // confined to this block, and the checks run after it.
        testsupport::FileSizeLimit limit(300);
        ASSERT_TRUE(limit.Ok());
        try {
            fe::areas::RemoveArea(4);
            ADD_FAILURE() << "the removal did not fail";
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.code, 101);
            EXPECT_EQ(e.text,
                      "Runtime error 101 at writing C:\\QLM\\TEMPAREA.QLM (101, disk full).");
        }
    }
    EXPECT_EQ(ReadBytes(ListFile()), before);
    EXPECT_EQ(ReadBytes(home / "FILEAREA.BAK"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FilesIn(home), (std::vector<std::string>{"FILEAREA.BAK", "FILEAREA.QLM"}));
}

// A removal cut short between the old program's two renames left temparea.qlm and filearea.bak
// and no list: the next start puts the new list in place and says so in one line.
TEST_F(AreaListFile, ListMissingBesideWholeWorkFileAndBackupIsRestored) {
    const auto newList = ListBytes(NumberedAreas(2));
    WriteBytes(home / "TEMPAREA.QLM", newList);
    // A lower-case name on the host's disk: the backup must be recognised whatever its case, and
    // it keeps this name.
    WriteBytes(home / "filearea.bak", ListBytes(NumberedAreas(3)));
    std::vector<std::string> boxes;
    // The text is taken during the 3000 ms pause, while the message is still on the screen.
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000) boxes.push_back(scr::TrimBlanks(headless::RowText(16, 5, 70)));
    });
    fe::areas::ReloadAreaTable();
    // The hook refers to a local vector, so it is taken out before the test ends.
    headless::OnPause(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"FILEAREA.QLM restored from TEMPAREA.QLM"}));
    // Two areas, as in the work file; the backup has three.
    EXPECT_EQ(fe::areas::AreaCount(), 2);
    EXPECT_EQ(ReadBytes(ListFile()), newList);
    EXPECT_EQ(ReadBytes(home / "filearea.bak"), ListBytes(NumberedAreas(3)));
    EXPECT_FALSE(std::filesystem::exists(home / "TEMPAREA.QLM"));
    EXPECT_EQ(headless::Dump().find("not available"), std::string::npos);
}

// A torn work file, or no backup beside it, is no removal cut short: the list is offered for
// creation as when it is simply missing, and nothing is renamed.
TEST_F(AreaListFile, TornWorkFileIsNotRestored) {
    // 162 bytes are two records and 10 bytes of a third, so the work file is torn although a
    // backup exists. 152 bytes are two whole records, but there the backup is absent.
    struct Case {
        size_t workBytes;
        bool backup;
    } cases[] = {{2 * 76 + 10, true}, {2 * 76, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workBytes);
        for (const char* name : {"FILEAREA.QLM", "FILEAREA.BAK", "TEMPAREA.QLM"})
            std::filesystem::remove(home / name);
        headless::Reset();
        WriteBytes(home / "TEMPAREA.QLM", std::vector<uint8_t>(c.workBytes, 0x41));
        if (c.backup) WriteBytes(home / "FILEAREA.BAK", ListBytes(NumberedAreas(3)));
        Type("N"); // declines the creation prompt
        try {
            fe::areas::OpenAreaList();
            ADD_FAILURE() << "the program should have ended";
        } catch (const ProgramEnded& e) {
            EXPECT_NE(e.text.find("Thanks for using QLMFE!"), std::string::npos);
        }
        // The N was consumed, so the creation prompt did come up.
        EXPECT_EQ(headless::KeysLeft(), 0u);
        EXPECT_FALSE(std::filesystem::exists(ListFile()));
        EXPECT_EQ(ReadBytes(home / "TEMPAREA.QLM").size(), c.workBytes);
    }
}

TEST_F(AreaListFile, DecliningTheNewListEndsTheProgram) {
    // Anything but Y or y declines, Enter included.
    for (const char* key : {"N", "x", "\r"}) {
        headless::Reset();
        Type(key);
        try {
            fe::areas::OpenAreaList();
            FAIL() << "the program should have ended";
        } catch (const ProgramEnded& e) {
            // Code 0 marks an ordinary end, unlike the 101 of a failed write.
            EXPECT_EQ(e.code, 0);
            EXPECT_NE(e.text.find("Thanks for using QLMFE!"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(ListFile()));
    }
}

} // namespace
