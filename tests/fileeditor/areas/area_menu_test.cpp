/*
 * Plays scripted keys into the add, delete and modify dialogs and checks the records, directories
 * and screen they leave. A dialog runs to its end inside one call, so its whole script is queued
 * beforehand, and KeysLeft() == 0 afterwards shows that it read every answer. The delete and
 * modify tests load the table and draw the list first, while the add tests need only the file on
 * disk. Results are read back from the file itself, and messages are recognised by their tones or
 * by the text shown during a pause.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileeditor/areas/area_menu.h"
#include "fileeditor/session/area_list_image.h"
#include "screen/field_editor.h"
#include "tests/fileeditor/areas/area_test_support.h"
#include "tests/support/headless_session.h"

namespace {

using namespace areatest;
using rec::AreaRecord;

// A scratch host with the clock held at Sunday, 15 March 1987, 14:05:09, so that stamped dates and
// times can be compared exactly. The base is set up before the clock is fixed, and the clock is
// released before the base is taken down.
class AreaDialogs : public ScratchHost {
protected:
    // A member and not a local of SetUp, because FixClock is given its address and the clock is
    // used all through the test.
    platform::ClockReading sunday{1987, 3, 15, 0, 14, 5, 9, 0};

    void SetUp() override {
        ScratchHost::SetUp();
        headless::FixClock(&sunday);
    }
    void TearDown() override {
        headless::FixClock(nullptr);
        ScratchHost::TearDown();
    }
    // Decodes the file directly, past the program's own table, so it shows what was really
    // written. A tail shorter than 76 bytes is dropped.
    std::vector<AreaRecord> ListOnDisk() {
        auto bytes = ReadBytes(ListFile());
        std::vector<AreaRecord> out;
        for (size_t i = 0; i + 76 <= bytes.size(); i += 76)
            out.push_back(rec::DecodeAreaRecord(bytes.data() + i));
        return out;
    }
    // Whether the pitch occurs anywhere among the recorded tones: 2500 stands for a refused
    // number, 3500 for an alert box.
    bool Toned(unsigned hz) {
        const auto& t = headless::Tones();
        return std::any_of(t.begin(), t.end(), [&](const auto& e) { return e.hz == hz; });
    }
    // Run before a delete or modify dialog. The table is loaded first, as the list is drawn from
    // it, and the delete prompt is placed by the last row of that list.
    void LoadAndDraw() {
        fe::areas::ReloadAreaTable();
        fe::shell::DrawAreaList();
    }
};

// Values above 255 are capped, while negative ones keep their low byte: -1 gives 255, -256 gives 0
// and -300 gives -300 + 512 = 212.
TEST(AreaLevels, LevelRule) {
    struct Case {
        int typed;
        int level;
    };
    const Case cases[] = {{300, 255}, {256, 255}, {255, 255},  {1, 1},      {0, 0},
                          {-1, 255},  {-256, 0},  {-300, 212}, {32767, 255}};
    for (const Case& c : cases) EXPECT_EQ(fe::areas::LevelOf(c.typed), c.level) << c.typed;
}

TEST_F(AreaDialogs, ReadLevelAsksAgainUntilANumber) {
    struct Case {
        std::string keys;
        int level;
        bool complained;
    };
    // $1F is read as hexadecimal and leading blanks are skipped. 300 is a valid number and becomes
    // 255, but 40000 lies beyond the 16-bit limit of 32767 and is asked for again, as are letters
    // and an empty answer.
    const Case cases[] = {{"300\r", 255, false}, {"0\r", 0, false},           {"-1\r", 255, false},
                          {"$1F\r", 31, false},  {"  12\r", 12, false},       {"abc\r9\r", 9, true},
                          {"\r5\r", 5, true},    {"12x\r40000\r7\r", 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        headless::Reset();
        Type(c.keys);
        scr::MoveCursor(5, 13);
        EXPECT_EQ(fe::areas::ReadLevel(), c.level);
        EXPECT_EQ(headless::KeysLeft(), 0u);
        EXPECT_EQ(Toned(2500), c.complained); // the beep of "Number not valid!"
    }
}

TEST_F(AreaDialogs, AddMakesTheDirectoryAndAnEmptyDirectoryFile) {
    WriteList(NumberedAreas(1));
    // The answers in the order asked: description, path, upload level, access level. The backslash
    // that ends the path is not stored.
    Type("New Uploads\rC:\\NEWAREA\\\r20\r30\r");
    fe::areas::AddArea();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    auto list = ListOnDisk();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Description, "New Uploads");
    EXPECT_EQ(list[1].AreaPath, "C:\\NEWAREA");
    EXPECT_EQ(list[1].UploadLevel, 20);
    EXPECT_EQ(list[1].AccessLevel, 30);
    EXPECT_EQ(list[1].LastFileDate, 198703150);
    EXPECT_EQ(list[1].LastFileTime, 140510); // taken after the one-second message
    EXPECT_TRUE(std::filesystem::is_directory(root / "NEWAREA"));
    EXPECT_EQ(std::filesystem::file_size(root / "NEWAREA" / "DIR.QLM"), 0u);
    // Two records of 76 bytes.
    EXPECT_EQ(ReadBytes(ListFile()).size(), 152u);
    EXPECT_FALSE(fe::areas::AreaListOpen());
}

TEST_F(AreaDialogs, AddIntoAnExistingDirectoryCreatesOnlyTheDirectoryFile) {
    WriteList({});
    std::filesystem::create_directories(root / "OLD");
    WriteBytes(root / "OLD" / "KEEP.TXT", {1, 2, 3});
    // The path in lower case must lead to the existing OLD and not make a second directory beside
    // it.
    Type("Old files\rC:\\old\r1\r1\r");
    fe::areas::AddArea();
    EXPECT_EQ(ListOnDisk().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(root / "OLD" / "DIR.QLM"), 0u);
    EXPECT_EQ(ReadBytes(root / "OLD" / "KEEP.TXT"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(AreaDialogs, AddSharingADirectoryFileWarnsAndAddsAllTheSame) {
    std::vector<uint8_t> entries(133 * 2, 0x42);
    MakeAreaDir("SHARED", entries);
    WriteList({Area("First", "C:\\SHARED")});
    uint64_t before = headless::PausedMillis();
    Type("Second\rC:\\SHARED\r5\r5\r");
    fe::areas::AddArea();
    // The warning stays up for five seconds, and the add then goes on to the end without a further
    // question.
    EXPECT_GE(headless::PausedMillis() - before, 5000u);
    auto list = ListOnDisk();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].AreaPath, "C:\\SHARED");
    EXPECT_EQ(ReadBytes(root / "SHARED" / "DIR.QLM"), entries); // never truncated
}

// Any path will do, the home's too: the file operations keep the host's own files out of such
// an area.
TEST_F(AreaDialogs, AddAndModifyAcceptTheHome) {
    WriteList(NumberedAreas(2));
    Type("The home\rC:\\QLM\r10\r10\r");
    fe::areas::AddArea();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    auto list = ListOnDisk();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].AreaPath, "C:\\QLM");
    EXPECT_EQ(std::filesystem::file_size(home / "DIR.QLM"), 0u);

    LoadAndDraw();
    headless::Reset();
    Type("1\r");
    // The 2 picks the path field and the rest is its new text, stored in the case it was typed in.
    Type("2c:\\qlm\r");
    Key(headless::kF10);
    fe::areas::ModifyArea();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    list = ListOnDisk();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].AreaPath, "c:\\qlm");
}

TEST_F(AreaDialogs, AddWritesNothingOnAnEmptyDescriptionOrABadPath) {
    struct Case {
        std::string keys;
        bool alert;
    };
    // A blank description counts as empty and ends the dialog quietly. The scripts with a bad path
    // stop right after it: the dialog must give up there, since a question about levels would find
    // no key left.
    const Case cases[] = {
        {"\r", false},
        {" \r", false},
        {"Games\rGAMES\r", true},        // neither colon nor backslash
        {"Games\rC:GAMES\r", true},      // no backslash
        {"Games\r\\GAMES\r", true},      // no colon
        {"Games\rQ:\\GAMES\r", true},    // a drive that does not exist
        {"Games\rC:\\NO\\SUCH\r", true}, // a parent that does not exist
    };
    WriteList(NumberedAreas(2));
    auto before = ReadBytes(ListFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        headless::Reset();
        Type(c.keys);
        fe::areas::AddArea();
        EXPECT_EQ(headless::KeysLeft(), 0u);
        EXPECT_EQ(ReadBytes(ListFile()), before);
        EXPECT_EQ(Toned(3500), c.alert); // the alert box's three tones
        EXPECT_FALSE(fe::areas::AreaListOpen());
    }
    // A refused path must not leave a directory behind either.
    EXPECT_FALSE(std::filesystem::exists(root / "GAMES"));
    EXPECT_FALSE(std::filesystem::exists(root / "NO"));
}

// A DIR.QLM that can be read but not written (a CD-ROM's) makes a read-only area, added as it
// is with a note; one that cannot be opened at all (a directory of that name) refuses the area.
// Neither is ever truncated.
TEST_F(AreaDialogs, AddNeverTruncatesADirectoryFileItCannotOpen) {
    std::vector<uint8_t> entries(133, 0x42);
    auto dir = MakeAreaDir("LOCKED", entries);
    chmod((dir / "DIR.QLM").c_str(), 0444);
    // A directory under the file's name, so that opening DIR.QLM as a file fails altogether.
    std::filesystem::create_directories(root / "ODD" / "DIR.QLM");
    WriteList(NumberedAreas(1));
    auto before = ReadBytes(ListFile());
    // No levels are typed, as the area is refused straight after its path.
    Type("Odd\rC:\\ODD\r");
    fe::areas::AddArea();
    EXPECT_EQ(ReadBytes(ListFile()), before);
    EXPECT_TRUE(Toned(3500)); // the alert box

    std::vector<std::string> notes;
    // Collects the note while its five-second pause is running.
    headless::OnPause([&](unsigned ms) {
        if (ms == 5000) notes.push_back(scr::TrimBlanks(headless::RowText(11, 5, 49)));
    });
    Type("Locked\rC:\\LOCKED\r5\r5\r");
    fe::areas::AddArea();
    headless::OnPause(nullptr);
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(notes, std::vector<std::string>{"DIR.QLM there is read-only: so is the File Area."});
    // The read-only file keeps its 133 bytes although the area was added.
    EXPECT_EQ(ReadBytes(dir / "DIR.QLM"), entries);
    auto list = ListOnDisk();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].AreaPath, "C:\\LOCKED");
    chmod((dir / "DIR.QLM").c_str(), 0644);
}

TEST_F(AreaDialogs, AddRefusesAFiftyFirstArea) {
    // The table holds fifty areas, so one more could be written but never loaded.
    WriteList(NumberedAreas(50));
    auto before = ReadBytes(ListFile());
    fe::areas::AddArea(); // asks nothing: no key is read
    EXPECT_EQ(ReadBytes(ListFile()), before);
    EXPECT_TRUE(Toned(3500));
}

TEST_F(AreaDialogs, DeleteAsksUntilAnAreaNumberAndRemovesIt) {
    WriteList(NumberedAreas(3));
    auto before = ReadBytes(ListFile());
    LoadAndDraw();
    // With three areas, 0 and 4 are out of range and ab is no number. Each is asked for again
    // until 1 is accepted.
    Type("0\r4\rab\r1\r");
    fe::areas::DeleteArea();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    auto list = ListOnDisk();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Description, "Area 2");
    EXPECT_EQ(list[1].Description, "Area 3");
    EXPECT_EQ(ReadBytes(home / "FILEAREA.BAK"), before);
    // Still the last row of the three-area list drawn before the removal; the prompt and message
    // rows are counted from it.
    int last = fe::session::LastListRow();
    EXPECT_EQ(last, 4); // three areas: rows 3 and 4
    EXPECT_EQ(headless::RowText(last + 3, 5, 27), "Enter Area Number To Delete");
    // "Removing Area 1 from your FILEAREA.QML file" was blanked after the renames.
    EXPECT_EQ(headless::RowText(last + 5, 5, 49), std::string(49, ' '));
    EXPECT_EQ(headless::AttrAt(last + 5, 5), 15);
}

TEST_F(AreaDialogs, DeleteWithAnEmptyAnswerRemovesNothing) {
    WriteList(NumberedAreas(3));
    auto before = ReadBytes(ListFile());
    LoadAndDraw();
    // Enter alone calls the deletion off. The absence of a backup shows that no removal was even
    // begun.
    Type("\r");
    fe::areas::DeleteArea();
    EXPECT_EQ(ReadBytes(ListFile()), before);
    EXPECT_FALSE(std::filesystem::exists(home / "FILEAREA.BAK"));
}

TEST_F(AreaDialogs, ModifyChangesTheEditedFieldsOnly) {
    auto areas = NumberedAreas(3);
    areas[1].bytes[50] = 0x77; // behind the path's length: must survive
    WriteList(areas);
    LoadAndDraw();
    headless::Reset();
    // Fixed again after the Reset, so the dialog runs at the time the checks below expect.
    headless::FixClock(&sunday);
    Type("2\r");
    Type("1New name\r");
    // This host has no drive D:. Unlike adding, modifying takes the path without looking for it.
    Type("2D:\\ELSEWHERE\r");
    Type("3300"); // three digits fill the field and end it
    // ab is refused and the field asks again; -1 then becomes level 255, just as the 300 above
    // does by the cap.
    Type("4ab\r-1\r");
    Type("9"); // any other key does nothing
    Key(headless::kF10);
    fe::areas::ModifyArea();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    auto list = ListOnDisk();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].Description, "New name");
    EXPECT_EQ(list[1].AreaPath, "D:\\ELSEWHERE");
    EXPECT_EQ(list[1].UploadLevel, 255);
    EXPECT_EQ(list[1].AccessLevel, 255);
    EXPECT_EQ(list[1].LastFileDate, 198703150);
    EXPECT_EQ(list[1].LastFileTime, 140509);
    // The neighbours are compared as encoded bytes, which also covers what lies behind their
    // strings.
    EXPECT_EQ(Encode(list[0]), Encode(areas[0]));
    EXPECT_EQ(Encode(list[2]), Encode(areas[2]));
    EXPECT_EQ(list[1].bytes[50], 0x77);
    EXPECT_FALSE(std::filesystem::exists(root / "ELSEWHERE")); // nothing is created
}

TEST_F(AreaDialogs, ModifyWithEmptyEntriesWritesTheRecordBackUnchanged) {
    auto areas = NumberedAreas(2);
    // A stray byte inside the record: it survives only if untouched fields go back as they were
    // read.
    areas[0].bytes[20] = 0x11;
    WriteList(areas);
    auto before = ReadBytes(ListFile());
    LoadAndDraw();
    // x is no area number, so the question is repeated and 1 answers it.
    Type("x\r1\r");
    // Each field is picked and left with Enter alone, which keeps its old value and does not clear
    // it.
    Type("1\r2\r3\r4\r");
    Key(headless::kF10);
    fe::areas::ModifyArea();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(ReadBytes(ListFile()), before);
}

TEST_F(AreaDialogs, ModifyShowsTheRecord) {
    // The date's last digit is the weekday: 1987, 06, 15, 1 is shown as Mon. June 15, 1987. The
    // time 150742 is 15:07:42, shown on a twelve-hour clock without its seconds.
    WriteList({Area("Utilities", "C:\\UTIL", 15, 25, 198706151, 150742)});
    LoadAndDraw();
    Type("1\r");
    Key(headless::kF10);
    fe::areas::ModifyArea();
    testsupport::ExpectRows({{11, 21, "1:Description: Utilities"},
                             {12, 21, "2:Area Path: C:\\UTIL"},
                             {13, 21, "3:Upload Level: 15"},
                             {14, 21, "4:Access Level: 25"},
                             {15, 21, "Last File Date: Mon. June 15, 1987"},
                             {16, 21, "Last File Time: 3:07 P.M."},
                             {19, 16, "[ Press Number Key of Field to Modify f10=exit ]"}});
}

} // namespace
