#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fileeditor/directory/open_directory.h"
#include "fileeditor/session/exit.h"
#include "fileeditor/shell/file_editor.h"
#include "records/file_record.h"
#include "screen/field_editor.h"
#include "tests/fileeditor/areas/area_test_support.h"
#include "tests/support/held_lock.h"
#include "tests/support/host_builder.h"

namespace {

using namespace areatest;

class FileEditor : public ScratchHost {
protected:
    // Runs the program to its end; returns how it ended.
    ProgramEnded Run(std::vector<std::string> args = {}) {
        std::vector<char*> argv;
        std::string name = "qlmfe";
        argv.push_back(name.data());
        for (auto& a : args) argv.push_back(a.data());
        try {
            fe::shell::RunFileEditor(static_cast<int>(argv.size()), argv.data());
        } catch (const ProgramEnded& e) {
            return e;
        }
        ADD_FAILURE() << "the program returned";
        return {-1, ""};
    }
    void RunUntilKeysRunOut(std::vector<std::string> args = {}) {
        std::vector<char*> argv;
        std::string name = "qlmfe";
        argv.push_back(name.data());
        for (auto& a : args) argv.push_back(a.data());
        EXPECT_THROW(fe::shell::RunFileEditor(static_cast<int>(argv.size()), argv.data()),
                     KeysUsedUp);
    }
};

TEST_F(FileEditor, OpeningScreen) {
    WriteList(NumberedAreas(2));
    RunUntilKeysRunOut();
    EXPECT_EQ(headless::RowText(1, 34, 14), "[ File Areas ]");
    EXPECT_EQ(headless::AttrAt(1, 34), 14);
    EXPECT_EQ(headless::CharAt(1, 1), 0xC9);
    EXPECT_EQ(headless::CharAt(25, 80), 0xBC);
    EXPECT_EQ(headless::RowText(3, 2, 12), "\xBA 1 - Area 1");
    EXPECT_EQ(headless::AttrAt(3, 8), 79); // the bar on area 1
    EXPECT_NE(headless::RowText(6).find("File Area 1"), std::string::npos);
    for (const auto& t : headless::Tones()) EXPECT_NE(t.hz, 2500u); // no argument, no beep
}

TEST_F(FileEditor, SpaceAfterTheWindowGivesBackTheSamePickerScreen) {
    WriteList({Area("Here", "C:\\HERE"), Area("Lost files", "C:\\LOST")});
    MakeAreaDir("HERE");
    Key(headless::kRight);
    RunUntilKeysRunOut();
    // Every cell but the free-space line (the disk is live).
    auto cells = [] {
        std::string out;
        for (int r = 1; r <= 25; ++r) {
            if (r == 8) continue;
            for (int c = 1; c <= 80; ++c) {
                out += static_cast<char>(headless::CharAt(r, c));
                out += static_cast<char>(headless::AttrAt(r, c));
            }
        }
        return out;
    };
    std::string before = cells();

    headless::Reset();
    fe::shell::ResetPicker();
    Key(headless::kRight);
    Type("\r ");
    RunUntilKeysRunOut();
    EXPECT_EQ(cells(), before) << headless::Dump();
    EXPECT_EQ(fe::areas::CurrentArea(), 2);
}

TEST_F(FileEditor, F10EndsWithTheFarewellLine) {
    WriteList(NumberedAreas(2));
    Key(headless::kF10);
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.text, "\nThanks for using QLMFE!\n");
    EXPECT_EQ(platform::CursorStart() & 0x20, 0); // the cursor is visible again
}

// The exit closes the directory file the main loop keeps open, as start-up told it to.
TEST_F(FileEditor, ExitWithADirectoryOpenSaysNothing) {
    WriteList(NumberedAreas(2));
    Key(headless::kF10);
    EXPECT_EQ(Run().text, "\nThanks for using QLMFE!\n");
    MakeAreaDir("A1");
    ASSERT_EQ(fe::dir::OpenDirectory("C:\\A1"), 0);
    bool ended = false;
    try {
        fe::session::ExitFileEditor();
    } catch (const ProgramEnded& e) {
        ended = true;
        EXPECT_EQ(e.code, 0);
        EXPECT_EQ(e.text, "");
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(fe::dir::DirectoryOpen());
}

TEST_F(FileEditor, MissingDirectoryFileWindow) {
    WriteList({Area("Lost files", "C:\\LOST"), Area("Other", "C:\\OTHER")});
    Key(headless::kRight);
    Key(headless::kLeft);
    Type("\r");
    RunUntilKeysRunOut();
    EXPECT_NE(headless::RowText(14).find("C:\\LOST\\DIR.QLM"), std::string::npos);
    EXPECT_NE(headless::RowText(15).find("not found in Lost files directory"), std::string::npos);
    EXPECT_NE(headless::RowText(16).find("press any key to continue."), std::string::npos);
    EXPECT_EQ(headless::CharAt(12, 6), 0xC9);
    EXPECT_EQ(headless::CharAt(17, 74), 0xBC);
    EXPECT_EQ(headless::AttrAt(14, 40), 33);
}

// A DIR.QLM that cannot be written is no missing one: the area opens read-only, and leaving it
// writes nothing.
TEST_F(FileEditor, ReadOnlyDirectoryFileOpensTheAreaReadOnly) {
    namespace fs = std::filesystem;
    const std::vector<uint8_t> dirQlm = testsupport::AsBytes(testsupport::RecordBytes(
        testsupport::EntryOf({.name = "DISC.TXT",
                              .description = "What is on the disc",
                              .cost = 0,
                              .date = 0,
                              .time = 0,
                              .uploader = ""})));
    WriteList({Area("Library", "C:\\LIB")});
    const fs::path lib = MakeAreaDir("LIB", dirQlm);
    fs::permissions(lib / "DIR.QLM", fs::perms::owner_read);
    Type("\r");
    RunUntilKeysRunOut();
    EXPECT_EQ(headless::RowText(1, 21, 39), "Library  File Area Contains [  1] Files");
    EXPECT_EQ(headless::RowText(2, 35, 11), " Read-only ");
    EXPECT_EQ(headless::RowText(5, 5, 12), "DISC     TXT");

    headless::Reset();
    fe::shell::ResetPicker();
    Type("\r");
    Key(headless::kF10);
    Key(headless::kF10);
    EXPECT_EQ(Run().text, "\nThanks for using QLMFE!\n");
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_TRUE(testsupport::ReadBytes(lib / "DIR.QLM") == dirQlm);
    EXPECT_FALSE(fs::exists(lib / "DIR.BAK"));
}

TEST_F(FileEditor, KeyAfterTheMissingDirectoryWindowGoesToThePicker) {
    // The key that closes the window is the picker's first key.
    struct Case {
        const char* name;
        std::vector<uint8_t> keys; // after the Enter that opened the window; 0 x = extended x
    };
    const Case cases[] = {
        {"Space, then F10", {' ', 0, headless::kF10}},
        {"F10 at once", {0, headless::kF10}},
        {"Enter tries again", {'\r', ' ', 0, headless::kF10}},
        {"F2 opens the menu", {0, headless::kF2, '\r', 0, headless::kF10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        fe::shell::ResetPicker();
        WriteList({Area("Lost files", "C:\\LOST"), Area("Other", "C:\\OTHER")});
        Type("\r");
        headless::Keys(std::string(c.keys.begin(), c.keys.end()));
        ProgramEnded end = Run();
        EXPECT_EQ(end.text, "\nThanks for using QLMFE!\n");
        EXPECT_EQ(headless::KeysLeft(), 0u);
        EXPECT_EQ(fe::areas::CurrentArea(), 1);
    }
}

TEST_F(FileEditor, NewListAtStartUpGetsItsFirstArea) {
    Type("Y");
    Type("Uploads\rC:\\UP\r10\r20\r");
    Key(headless::kF10);
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    auto bytes = ReadBytes(ListFile());
    ASSERT_EQ(bytes.size(), 76u);
    auto r = rec::DecodeAreaRecord(bytes.data());
    EXPECT_EQ(r.Description, "Uploads");
    EXPECT_EQ(r.AreaPath, "C:\\UP");
    EXPECT_TRUE(std::filesystem::exists(root / "UP" / "DIR.QLM"));
}

TEST_F(FileEditor, NewListLeftEmptyStillRuns) {
    Type("y\r"); // an empty description adds nothing
    Key(headless::kF10);
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(std::filesystem::file_size(ListFile()), 0u);
}

TEST_F(FileEditor, DecliningTheNewListEnds) {
    Type("n");
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.text, "\nThanks for using QLMFE!\n");
    EXPECT_FALSE(std::filesystem::exists(ListFile()));
}

TEST_F(FileEditor, ArgumentOpensTheAreaAtOnce) {
    WriteList({Area("Uploads", "C:\\FILES\\UPLOADS"), Area("CD", "D:\\UPLOADS")});
    RunUntilKeysRunOut({"\\UPLOADS"}); // area 2: its drive does not exist
    EXPECT_NE(headless::RowText(14).find("D:\\UPLOADS\\DIR.QLM"), std::string::npos);
    for (const auto& t : headless::Tones()) EXPECT_NE(t.hz, 2500u);
}

// A rebuild cut short by the old renames left DIR.BAK and a whole DIR.TMP but no DIR.QLM: opening
// the area puts DIR.TMP in place, says so in one line, and shows its entries.
TEST_F(FileEditor, OpeningAnAreaFinishesARebuildCutShort) {
    WriteList({Area("Uploads", "C:\\FILES\\UP")});
    std::vector<uint8_t> entries(2 * 133, 0);
    entries[0] = 5;
    std::copy_n("A.TXT", 5, entries.begin() + 1);
    entries[133] = 5;
    std::copy_n("B.TXT", 5, entries.begin() + 134);
    auto dir = MakeAreaDir("FILES/UP");
    std::filesystem::remove(dir / "DIR.QLM");
    WriteBytes(dir / "DIR.TMP", entries);
    WriteBytes(dir / "DIR.BAK", std::vector<uint8_t>(3 * 133, 0));
    std::vector<std::string> boxes;
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000) boxes.push_back(scr::TrimBlanks(headless::RowText(16, 5, 70)));
    });
    Type("\r");
    RunUntilKeysRunOut();
    headless::OnPause(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"C:\\FILES\\UP\\DIR.QLM restored from DIR.TMP"}));
    EXPECT_EQ(ReadBytes(dir / "DIR.QLM"), entries);
    EXPECT_FALSE(std::filesystem::exists(dir / "DIR.TMP"));
    EXPECT_EQ(ReadBytes(dir / "DIR.BAK").size(), 3u * 133);
    EXPECT_NE(headless::RowText(1).find("File Area Contains [  2] Files"), std::string::npos);
}

// While the file list shows an area, the editor holds the area's directory, so qlmtool's
// upkeep (a real second process asking here) cannot renumber its entries; leaving lets go.
TEST_F(FileEditor, AShownAreaIsHeldUntilLeft) {
    WriteList({Area("Here", "C:\\HERE")});
    const std::string dir = MakeAreaDir("HERE").string();
    std::vector<int> tries;
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000 && headless::RowText(7, 2, 26) == "No Files Found In DIR.QLM!")
            tries.push_back(testsupport::TryLock(dir, testsupport::LockKind::kAreaExclusive));
    });
    Type("\rN"); // the area, then no add on the empty directory: the list is left
    RunUntilKeysRunOut();
    headless::OnPause(nullptr);
    EXPECT_EQ(tries, (std::vector<int>{5}));
    EXPECT_EQ(testsupport::TryLock(dir, testsupport::LockKind::kAreaExclusive), 0);
    // Two editors may show one area.
    testsupport::HeldLock other;
    ASSERT_TRUE(other.Start(dir, testsupport::LockKind::kArea));
    tries.clear();
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000 && headless::RowText(7, 2, 26) == "No Files Found In DIR.QLM!")
            tries.push_back(0);
    });
    Type("\rN");
    RunUntilKeysRunOut();
    headless::OnPause(nullptr);
    EXPECT_EQ(tries, (std::vector<int>{0}));
}

// qlmtool works on the area: the editor waits as for DIR.QLM's own lock, then says so and goes
// back to the picker; once qlmtool is done, the area opens.
TEST_F(FileEditor, AnAreaInUpkeepIsNotShown) {
    WriteList({Area("Here", "C:\\HERE")});
    const std::string dir = MakeAreaDir("HERE").string();
    testsupport::HeldLock tool;
    ASSERT_TRUE(tool.Start(dir, testsupport::LockKind::kAreaExclusive));
    std::vector<std::string> seen, lists;
    uint64_t releaseAt = 0;
    headless::OnPause([&](unsigned ms) {
        if (ms == 3000) seen.push_back(scr::TrimBlanks(headless::RowText(16, 5, 70)));
        if (ms == 3000) lists.push_back(headless::RowText(7, 2, 26));
        if (releaseAt && headless::PausedMillis() >= releaseAt) {
            tool.Release();
            releaseAt = 0;
        }
    });
    Type("\r");
    RunUntilKeysRunOut();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"The area is in use by another program; try again later"}));
    EXPECT_GE(headless::PausedMillis(), 20000u);
    EXPECT_EQ(headless::RowText(1).find("File Area Contains"), std::string::npos);

    // Let go during the wait: the list comes up (its empty-directory question here).
    seen.clear();
    lists.clear();
    releaseAt = headless::PausedMillis() + 2000;
    Type("\rN");
    RunUntilKeysRunOut();
    headless::OnPause(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{""}));
    EXPECT_EQ(lists, (std::vector<std::string>{"No Files Found In DIR.QLM!"}));
}

TEST_F(FileEditor, AreaMenuRoundTrip) {
    WriteList(NumberedAreas(3));
    Key(headless::kF2);
    Key(headless::kDown); // from Exit - Quit to Add an Area
    Type("\r");
    Type("Fourth\rC:\\A4\r1\r1\r");
    Type("\r"); // the bar stays on Add an Area: add again
    Type("\r"); // empty description: nothing
    Key(headless::kUp);
    Type("\r"); // Exit - Quit
    Key(headless::kF10);
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(ReadBytes(ListFile()).size(), 4u * 76);
    EXPECT_EQ(fe::areas::AreaCount(), 4);
}

TEST_F(FileEditor, DamagedListStillRuns) {
    std::vector<uint8_t> bytes(76 * 3, 0);
    bytes[0] = 200; // overlong lengths read as 30
    bytes[31] = 255;
    for (int i = 1; i < 62; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    // record 2 all zero: empty description and path
    bytes[152] = 4;
    std::copy_n("\x01\x07\x1b\xff", 4, bytes.begin() + 153);
    bytes.insert(bytes.end(), 30, 0xEE); // and a partial record
    WriteBytes(ListFile(), bytes);
    Type("\r ");
    Key(headless::kRight);
    Type("\r ");
    Key(headless::kRight);
    Type("\r ");
    Key(headless::kF10);
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(ReadBytes(ListFile()), bytes);
    EXPECT_EQ(fe::areas::AreaCount(), 3);
}

TEST_F(FileEditor, EscapeInTheMenuDoesNothing) {
    WriteList(NumberedAreas(3));
    auto before = ReadBytes(ListFile());
    Key(headless::kF2);
    Type("\x1b\r"); // Escape, then Enter on the unchanged bar: Exit - Quit
    Key(headless::kF10);
    ProgramEnded end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(ReadBytes(ListFile()), before);
}

} // namespace

namespace {

// Damaged lists and random keys: the program never crashes and never ends with an error, and the
// list stays a list of whole records or the bytes it was.
TEST_F(FileEditor, RandomListsAndKeysNeverBreakIt) {
    using H = headless::Scan;
    const std::string f2 = std::string("\0", 1) + char(H::kF2);
    const std::string up = std::string("\0", 1) + char(H::kUp);
    const std::string f10 = std::string("\0", 1) + char(H::kF10);
    // Whole dialogs of the area menu, so that each one is reached often.
    const std::vector<std::string> dialogs = {
        f2 + up + up + up + "\rNew area\rC:\\FILES\\NEW\\\r5\r300\r",
        f2 + up + up + up + "\rBad path\rNOPATH\r",
        f2 + up + up + "\r1\r",
        f2 + up + up + "\r2\r",
        f2 + up + "\r1\r1Renamed\r2C:\\..\\..\\X\r3999\r4-1\r" + f10,
        f2 + up + "\r2\r" + f10,
    };
    std::vector<std::string> keys = {std::string("\0", 1) + char(H::kUp),
                                     std::string("\0", 1) + char(H::kDown),
                                     std::string("\0", 1) + char(H::kLeft),
                                     std::string("\0", 1) + char(H::kRight),
                                     std::string("\0", 1) + char(H::kF1),
                                     std::string("\0", 1) + char(H::kF2),
                                     std::string("\0", 1) + char(H::kF3),
                                     std::string("\0", 1) + char(H::kF4),
                                     std::string("\0", 1) + char(H::kF10),
                                     "\r",
                                     " ",
                                     "\x1b",
                                     "1",
                                     "2",
                                     "9",
                                     "-1",
                                     "300",
                                     "x",
                                     "C:\\R",
                                     "\\",
                                     "$FF"};
    keys.insert(keys.end(), dialogs.begin(), dialogs.end());
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int run = 0; run < 150; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        headless::Reset();
        fe::shell::ResetPicker();
        std::vector<uint8_t> bytes(next() % (76 * 8 + 40));
        for (auto& b : bytes) b = static_cast<uint8_t>(next() % 4 == 0 ? next() : next() % 40);
        WriteBytes(ListFile(), bytes);
        std::string script;
        int n = 5 + next() % 40;
        for (int k = 0; k < n; ++k) script += keys[next() % keys.size()];
        headless::Keys(script);
        for (int k = 0; k < 8; ++k) headless::Keys("\r\x1b"); // out of any dialog
        for (int k = 0; k < 4; ++k) Key(headless::kF10);
        try {
            fe::shell::RunFileEditor(1, nullptr);
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.code, 0) << e.text;
        } catch (const KeysUsedUp&) {
        }
        fe::areas::CloseAreaList();
        if (std::filesystem::exists(ListFile())) {
            auto after = ReadBytes(ListFile());
            // Whole records, or a trailing partial record kept as it was (a rewrite in place).
            const size_t tail = bytes.size() % 76;
            EXPECT_TRUE(
                after == bytes || after.size() % 76 == 0 ||
                (after.size() % 76 == tail && after.size() >= bytes.size() &&
                 std::equal(bytes.end() - long(tail), bytes.end(), after.end() - long(tail))))
                << after.size() << " bytes after " << bytes.size();
        }
    }
}

} // namespace
