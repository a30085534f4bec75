// An area whose DIR.QLM cannot be written (a read-only file, or a CD-ROM drive): the file list
// shows it and its read-only files, every key that would write says so, copies out of it work,
// and moves and copies into it are refused as read-only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/file_list_screen.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/headless.h"
#include "screen/field_editor.h"
#include "tests/support/full_disk.h"
#include "tests/support/headless_session.h"

namespace {

namespace fs = std::filesystem;
using namespace dirtest;
using namespace fe::dir;
using headless::RowText;
using Strings = std::vector<std::string>;

std::string Ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
const std::string kF10 = Ext(headless::kF10);
constexpr char kNotice[] = "This area is read-only";
const std::string kMissing = " Missing!          \"not found on disk\"";

void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Area 1 C:\FILES\RO: its DIR.QLM and files read-only, one entry's file gone, one a link to
// another file of the area. Area 2 C:\FILES\UP, writable, with one entry and its file.
class ReadOnlyArea : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        WriteFile("c/FILES/RO/README.TXT", "read me first");   // 13 bytes
        WriteFile("c/FILES/RO/TOOLS.ZIP", std::string(300, 'z'));
        fs::create_symlink("README.TXT", Native("c/FILES/RO/LINK.TXT"));
        WriteDir("c/FILES/RO", {Entry("README.TXT"), Entry("TOOLS.ZIP"), Entry("GONE.TXT"),
                                Entry("LINK.TXT")});
        for (const char* f : {"README.TXT", "TOOLS.ZIP", "DIR.QLM"})
            MakeReadOnly(Native(std::string("c/FILES/RO/") + f));
        WriteFile("c/FILES/UP/NEW.TXT", "a new upload");
        WriteDir("c/FILES/UP", {Entry("NEW.TXT")});
        WriteAreas({{"Library", "C:\\FILES\\RO"}, {"Uploads", "C:\\FILES\\UP"}});
        readOnlyBytes_ = DirBytes("c/FILES/RO");
        uploadBytes_ = DirBytes("c/FILES/UP");
    }
    // Opens area n as the main loop does.
    void Open(int n) {
        fe::areas::SetCurrentArea(n);
        ASSERT_EQ(OpenDirectoryOrReadOnly(fe::areas::AreaPath(n)), 0);
    }
    Strings FilesOf(const std::string& relativeDir) const {
        Strings names;
        for (const auto& e : fs::directory_iterator(Native(relativeDir)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string readOnlyBytes_, uploadBytes_;
};

TEST_F(ReadOnlyArea, OpensReadOnlyOnlyWhenWritingIsRefused) {
    Open(1);
    EXPECT_TRUE(DirectoryReadOnly());
    EXPECT_EQ(EntryCount(), 4);
    Open(2);
    EXPECT_FALSE(DirectoryReadOnly());
    // The plain open the upkeep uses stays refused.
    EXPECT_EQ(OpenDirectory("C:\\FILES\\RO"), 5);
    EXPECT_FALSE(DirectoryOpen());
}

TEST_F(ReadOnlyArea, ListShowsTheTitleAndTheReadOnlyFiles) {
    Open(1);
    headless::Keys("");
    EXPECT_THROW(FileListScreen(), testsupport::KeysUsedUp);
    EXPECT_EQ(scr::TrimBlanks(RowText(1)), "Library  File Area Contains [  4] Files");
    // " Read-only " in the middle of the frame's top line (columns 1-79), in its colour.
    EXPECT_EQ(RowText(2, 35, 11), " Read-only ");
    EXPECT_EQ(RowText(2, 1, 34), "\xC9" + std::string(33, '\xCD'));
    EXPECT_EQ(RowText(2, 46, 34), std::string(33, '\xCD') + "\xBB");
    EXPECT_EQ(headless::AttrAt(2, 40), 13);
    // The read-only files show their sizes and descriptions.
    EXPECT_EQ(RowText(5, 19, 8), "      13");
    EXPECT_EQ(RowText(6, 5, 16), "about README.TXT");
    EXPECT_EQ(RowText(7, 19, 8), "     300");
    // A file that is not there, and a link, are still missing.
    for (int row : {9, 11}) {
        EXPECT_EQ(RowText(row, 19, static_cast<int>(kMissing.size())), kMissing) << row;
        EXPECT_EQ(RowText(row + 1), std::string(80, ' ')) << row;
    }
}

// Each key that would write the directory or a file answers with the box, and the next key is
// the list's own again; leaving writes nothing.
TEST_F(ReadOnlyArea, KeysThatWriteOnlySayTheAreaIsReadOnly) {
    const struct {
        const char* name;
        std::string key;
    } keys[] = {
        {"F2 move", Ext(headless::kF2)},   {"F4 add", Ext(headless::kF4)},
        {"F5 delete", Ext(headless::kF5)}, {"F6 modify", Ext(headless::kF6)},
        {"F7 sort", Ext(headless::kF7)},   {"F8 cost", Ext(headless::kF8)},
        {"C upper case", "C"},             {"c upper case", "c"},
    };
    const Strings before = FilesOf("c/FILES/RO");
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        headless::Reset();
        Open(1);
        testsupport::PauseTexts boxes({testsupport::kErrorBoxText});
        headless::Keys(k.key + kF10);
        FileListScreen();
        EXPECT_EQ(headless::KeysLeft(), 0u);
        EXPECT_EQ(boxes.texts, Strings{kNotice});
        EXPECT_EQ(RowText(2, 35, 11), " Read-only ");
        EXPECT_EQ(DirBytes("c/FILES/RO"), readOnlyBytes_);
        EXPECT_EQ(FilesOf("c/FILES/RO"), before);
        EXPECT_FALSE(DirectoryChanged());
    }
}

TEST_F(ReadOnlyArea, CopyOutReadsTheReadOnlyFile) {
    Open(1);
    headless::Keys("1\r2\rY");
    CopyEntry();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("c/FILES/UP/README.TXT"), "read me first");
    EXPECT_EQ(DirBytes("c/FILES/UP"), uploadBytes_ + readOnlyBytes_.substr(0, 133));
    EXPECT_EQ(DirBytes("c/FILES/RO"), readOnlyBytes_);
    EXPECT_EQ(ReadFile("c/FILES/RO/README.TXT"), "read me first");
}

// Into the read-only area: refused before anything goes, with the area named.
TEST_F(ReadOnlyArea, MoveOrCopyIntoItSaysItIsReadOnly) {
    Open(2);
    testsupport::PauseTexts notices({{2000, 5, 5, 72}});
    headless::Keys("1\r1\rY");
    MoveEntries();
    headless::Keys("1\r1\rY\r");
    CopyEntry();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(notices.texts, (Strings{"C:\\FILES\\RO is read-only: nothing moved.",
                                      "C:\\FILES\\RO is read-only: nothing copied."}));
    EXPECT_EQ(DirBytes("c/FILES/UP"), uploadBytes_);
    EXPECT_EQ(ReadFile("c/FILES/UP/NEW.TXT"), "a new upload");
    EXPECT_FALSE(Exists("c/FILES/RO/NEW.TXT"));
    EXPECT_EQ(DirBytes("c/FILES/RO"), readOnlyBytes_);
    EXPECT_FALSE(DirectoryChanged());
}

// An empty read-only directory offers no add: it says why and leaves.
TEST_F(ReadOnlyArea, EmptyDirectorySaysItIsReadOnlyAndLeaves) {
    fs::permissions(Native("c/FILES/RO/DIR.QLM"), fs::perms::owner_write, fs::perm_options::add);
    WriteDir("c/FILES/RO", {});
    MakeReadOnly(Native("c/FILES/RO/DIR.QLM"));
    Open(1);
    testsupport::PauseTexts boxes({testsupport::kErrorBoxText});
    headless::Keys("");
    FileListScreen();
    EXPECT_EQ(boxes.texts, (Strings{"", kNotice})); // the 3-second wait on the message first
    EXPECT_EQ(RowText(7, 2, 26), "No Files Found In DIR.QLM!");
    EXPECT_EQ(headless::Bells(), 0); // the add question's bell
    EXPECT_EQ(DirBytes("c/FILES/RO"), "");
}

// A CD-ROM: DIR.QLM and files with every permission, on a drive mounted read-only.
TEST_F(ReadOnlyArea, OnAReadOnlyDrive) {
    testsupport::TinyDisk cd;
    if (!cd.Mount(Native("d"), 256))
        GTEST_SKIP() << "this process may not mount a tmpfs (needs root)";
    WriteFile("d/LIBRARY/DISC.TXT", "on the disc");
    WriteDir("d/LIBRARY", {Entry("DISC.TXT")});
    const std::string discBytes = DirBytes("d/LIBRARY");
    WriteAreas({{"Library", "C:\\FILES\\RO"}, {"Uploads", "C:\\FILES\\UP"},
                {"CD-ROM", "D:\\LIBRARY"}});
    ASSERT_TRUE(cd.ReadOnly());

    Open(3);
    EXPECT_TRUE(DirectoryReadOnly());
    {
        testsupport::PauseTexts boxes({testsupport::kErrorBoxText});
        headless::Keys(Ext(headless::kF5) + Ext(headless::kF3) + "1\r2\rY" + kF10);
        FileListScreen();
        EXPECT_EQ(headless::KeysLeft(), 0u);
        EXPECT_EQ(boxes.texts, Strings{kNotice});
    }
    EXPECT_EQ(RowText(2, 35, 11), " Read-only ");
    EXPECT_EQ(RowText(5, 19, 8), "      11");
    EXPECT_EQ(ReadFile("c/FILES/UP/DISC.TXT"), "on the disc");
    EXPECT_EQ(DirBytes("c/FILES/UP"), uploadBytes_ + discBytes);
    CloseDirectory();

    // Into it from a writable area.
    Open(2);
    testsupport::PauseTexts notices({{2000, 5, 5, 72}});
    headless::Keys("1\r3\rY");
    MoveEntries();
    EXPECT_EQ(notices.texts, Strings{"D:\\LIBRARY is read-only: nothing moved."});
    EXPECT_EQ(ReadFile("c/FILES/UP/NEW.TXT"), "a new upload");
    EXPECT_EQ(DirBytes("c/FILES/UP"), uploadBytes_ + discBytes);
}

} // namespace
