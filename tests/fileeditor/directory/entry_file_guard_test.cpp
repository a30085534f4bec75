// The files F4, F2, F3 and F5 never offer, move, copy or erase: the host's own files in an area
// whose directory is the home, and names no DOS program can open; and the new files F4 refuses
// because, upper-cased, they would read as a mark.
#include <gtest/gtest.h>

#include <algorithm>

#include "dir_fixture.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/entry_edit.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/headless.h"
#include "tests/support/home_files.h"

namespace {

using namespace dirtest;
using namespace fe::dir;
using Strings = std::vector<std::string>;
using testsupport::kHomeFiles;

constexpr char kHostFileSkipped[] = "Entry skipped: it names one of the host's own files.";
// The operations' 2-second line on row 5 of their window (SkipNotice).
constexpr testsupport::PauseWatch kNotice{2000, 5, 5, 72};

class Guard : public DirFixture {
protected:
    void Move(const std::string& keys) {
        headless::Keys(keys);
        MoveEntries();
        EXPECT_EQ(headless::KeysLeft(), 0u) << keys;
    }
    void Copy(const std::string& keys) {
        headless::Keys(keys);
        CopyEntry();
        EXPECT_EQ(headless::KeysLeft(), 0u) << keys;
    }
    void Delete(const std::string& keys) {
        headless::Keys(keys);
        DeleteEntry();
        EXPECT_EQ(headless::KeysLeft(), 0u) << keys;
    }
    // The names F4's picker offers in the open area, read from its box (one column).
    Strings Offered() {
        headless::Keys("");
        EXPECT_THROW(AddEntry(), testsupport::KeysUsedUp); // the picker waits for a key
        Strings names;
        for (int row = 5; row < 22; ++row) {
            std::string cell = headless::RowText(row, 5, 12);
            if (cell[0] == ' ' || uint8_t(cell[0]) >= 0x80) break; // the box's bottom line
            cell.erase(cell.find_last_not_of(' ') + 1);
            names.push_back(cell);
        }
        return names;
    }
    // "1,2,...,n"
    static std::string All(size_t n) {
        std::string line;
        for (size_t i = 1; i <= n; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
        return line;
    }
};

// Area 1 is the home, added as C:\QLM, with the host's files, the catalog, a bulletin and a
// plain file; area 2, C:\FILES\TWO, holds the same names; area 3 is D:\THREE. Each directory
// lists its files in the table's order.
class HomeArea : public Guard {
protected:
    void SetUp() override {
        Guard::SetUp();
        WriteAreas({{"Home", "C:\\QLM"}, {"Two", "C:\\FILES\\TWO"}, {"Three", "D:\\THREE"}});
        areaList_ = ReadFile("c/QLM/FILEAREA.QLM");
        ASSERT_EQ(areaList_.size(), 3u * 76);
        std::vector<rec::FileRecord> entries;
        for (const auto& f : kHomeFiles) {
            entries.push_back(Entry(f.name));
            // The home's FILEAREA.QLM is the area list itself.
            if (std::string(f.name) != "FILEAREA.QLM") WriteFile(HomeFile(f.name), Body(f.name));
            WriteFile(TwoFile(f.name), Body(f.name));
        }
        WriteDir("c/QLM", entries);
        WriteDir("c/FILES/TWO", entries);
        listed_ = DirBytes("c/QLM");
        FixClock1987();
    }
    static std::string HomeFile(const std::string& name) { return "c/QLM/" + name; }
    static std::string TwoFile(const std::string& name) { return "c/FILES/TWO/" + name; }
    static std::string Body(const std::string& name) { return "the bytes of " + name; }
    std::string Record(size_t n) const { return listed_.substr((n - 1) * 133, 133); }
    // The home's files as they must stay.
    void ExpectHostFilesKept() const {
        for (const auto& f : kHomeFiles) {
            if (!f.hostOwn) continue;
            if (std::string(f.name) == "FILEAREA.QLM") {
                EXPECT_EQ(ReadFile(HomeFile(f.name)).size(), 3u * 76); // still the area list
            } else {
                EXPECT_EQ(ReadFile(HomeFile(f.name)), Body(f.name)) << f.name;
            }
        }
    }
    std::string areaList_, listed_;
};

TEST_F(HomeArea, AddOffersNoHostFileOfTheHome) {
    WriteDir("c/QLM", {});
    WriteDir("c/FILES/TWO", {});
    OpenArea(1);
    EXPECT_EQ(Offered(), (Strings{"CATALOG.NEW", "POSTERS.TXT", "README.TXT"}));

    // The same names in another area are files like any other.
    CloseDirectory();
    OpenArea(2);
    Strings all;
    for (const auto& f : kHomeFiles) all.push_back(f.name);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Offered(), all);
}

TEST_F(HomeArea, MoveAndCopyFromTheHomeSkipTheHostFiles) {
    OpenArea(1);
    testsupport::PauseTexts notices({kNotice});
    Copy("4\r3\rY\r"); // USERLIST.QLM
    Copy("11\r3\rY");  // POSTERS.TXT
    // The catalog, the bulletin (over the copy, agreed) and README.TXT go; nothing else.
    Move(All(12) + "\r3\rYY");
    EXPECT_EQ(notices.texts, Strings(10, kHostFileSkipped));
    ExpectHostFilesKept();
    for (const auto& f : kHomeFiles) {
        EXPECT_EQ(Exists(HomeFile(f.name)), f.hostOwn) << f.name;
        EXPECT_EQ(Exists("d/THREE/" + std::string(f.name)), !f.hostOwn) << f.name;
    }
    EXPECT_EQ(ReadFile("d/THREE/CATALOG.NEW"), Body("CATALOG.NEW"));
    EXPECT_EQ(DirBytes("d/THREE"), Record(11) + Record(10) + Record(11) + Record(12));
    std::vector<rec::FileRecord> home = ReadDir("c/QLM");
    ASSERT_EQ(home.size(), 12u);
    for (size_t i = 0; i < home.size(); ++i)
        EXPECT_EQ(home[i].FileName, kHomeFiles[i].hostOwn ? kHomeFiles[i].name : "MOVED");
    EXPECT_EQ(AreaLastFileDate(3), 198712211);
}

TEST_F(HomeArea, MoveAndCopyFromAnotherAreaTakeTheSameNames) {
    const std::string two = DirBytes("c/FILES/TWO");
    OpenArea(2);
    testsupport::PauseTexts notices({kNotice});
    Copy("4\r3\rY"); // USERLIST.QLM
    Move(All(12) + "\r3\rYY");
    EXPECT_TRUE(notices.texts.empty());
    for (const auto& f : kHomeFiles) {
        EXPECT_FALSE(Exists(TwoFile(f.name))) << f.name;
        EXPECT_EQ(ReadFile("d/THREE/" + std::string(f.name)), Body(f.name)) << f.name;
    }
    EXPECT_EQ(DirBytes("d/THREE"), two.substr(3 * 133, 133) + two);
    EXPECT_EQ(Names(ReadDir("c/FILES/TWO")), Strings(12, "MOVED"));
    EXPECT_EQ(ReadFile("c/QLM/USERLIST.QLM"), Body("USERLIST.QLM"));
}

TEST_F(HomeArea, DeleteMarksButErasesNoHostFileOfTheHome) {
    OpenArea(1);
    testsupport::PauseTexts notices({kNotice});
    for (size_t n = 1; n <= 12; ++n) Delete(std::to_string(n) + "\rYY");
    EXPECT_EQ(notices.texts, Strings(9, "The file stays: it is one of the host's own files."));
    EXPECT_EQ(Names(ReadDir("c/QLM")), Strings(12, "DELETED"));
    ExpectHostFilesKept();
    EXPECT_EQ(ReadFile("c/QLM/FILEAREA.QLM"), areaList_);
    for (const auto& f : kHomeFiles) EXPECT_EQ(Exists(HomeFile(f.name)), f.hostOwn) << f.name;

    CloseDirectory();
    OpenArea(2);
    for (size_t n = 1; n <= 12; ++n) Delete(std::to_string(n) + "\rYY");
    EXPECT_EQ(notices.texts.size(), 9u);
    for (const auto& f : kHomeFiles) EXPECT_FALSE(Exists(TwoFile(f.name))) << f.name;
}

// Area 1, C:\FILES\ONE, lists a file of each name, area 2 is D:\TWO.
class UnsafeNames : public Guard {
protected:
    struct Name {
        const char* name;
        bool opens; // a name DOS can open as a file
    };
    static constexpr Name kNames[] = {
        {"CON", false},      {"nul.txt", false},  {"COM1.ARC", false}, {"LPT9", false},
        {"Aux.Doc", false},  {"A<B>.TXT", false}, {"A|B.TXT", false},  {"Q?.TXT", false},
        {"*.TXT", false},    {"A\"B.TXT", false}, {"   ", false},      {"CONFIG.SYS", true},
        {"COM10.TXT", true}, {"LPT.TXT", true},   {"a-b_c.txt", true},
    };
    void SetUp() override {
        Guard::SetUp();
        WriteAreas({{"One", "C:\\FILES\\ONE"}, {"Two", "D:\\TWO"}});
        std::vector<rec::FileRecord> entries;
        for (const Name& n : kNames) {
            entries.push_back(Entry(n.name));
            WriteFile(File(n.name), "bytes of a file");
        }
        WriteDir("c/FILES/ONE", entries);
        listed_ = DirBytes("c/FILES/ONE");
        OpenArea(1);
    }
    static std::string File(const std::string& name) { return "c/FILES/ONE/" + name; }
    static std::string Upper(std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return s;
    }
    std::string listed_;
};

TEST_F(UnsafeNames, MoveAndCopySkipNamesDosCannotOpen) {
    testsupport::PauseTexts notices({kNotice});
    Copy("1\r2\rY\r");
    Copy("6\r2\rY\r");
    Move(All(std::size(kNames)) + "\r2\rY");
    Strings expected = {"Entry skipped: CON is not a name DOS can open.",
                        "Entry skipped: A<B>.TXT is not a name DOS can open."};
    std::string moved;
    for (size_t i = 0; i < std::size(kNames); ++i) {
        const Name& n = kNames[i];
        if (n.opens) {
            moved += listed_.substr(i * 133, 133);
        } else {
            expected.push_back("Entry skipped: " + Upper(n.name) + " is not a name DOS can open.");
        }
        EXPECT_EQ(Exists(File(n.name)), !n.opens) << n.name;
        EXPECT_EQ(Exists("d/TWO/" + Upper(n.name)), n.opens) << n.name;
    }
    EXPECT_EQ(notices.texts, expected);
    EXPECT_EQ(DirBytes("d/TWO"), moved);
}

TEST_F(UnsafeNames, DeleteMarksButLeavesTheFile) {
    testsupport::PauseTexts notices({kNotice});
    for (int n : {1, 2, 6, 12}) Delete(std::to_string(n) + "\rYY");
    EXPECT_EQ(notices.texts, (Strings{"The file stays: CON is not a name DOS can open.",
                                      "The file stays: NUL.TXT is not a name DOS can open.",
                                      "The file stays: A<B>.TXT is not a name DOS can open."}));
    for (const char* name : {"CON", "nul.txt", "A<B>.TXT"}) EXPECT_TRUE(Exists(File(name)));
    EXPECT_FALSE(Exists(File("CONFIG.SYS")));
    std::vector<rec::FileRecord> after = ReadDir("c/FILES/ONE");
    for (size_t i : {0, 1, 5, 11}) EXPECT_EQ(after[i].FileName, "DELETED") << i;
}

// The directory search shows no name with a character DOS forbids; F4 leaves out the devices.
TEST_F(UnsafeNames, AddOffersNoDeviceName) {
    CloseDirectory();
    WriteDir("c/FILES/ONE", {});
    OpenArea(1);
    EXPECT_EQ(Offered(), (Strings{"A-B_C.TXT", "COM10.TXT", "CONFIG.SYS", "LPT.TXT"}));
}

// F4 upper-cases a new file's name: a file named deleted or moved would enter as a mark, and
// leave with the next compaction.
TEST_F(Guard, AddRefusesANameThatWouldReadAsAMark) {
    WriteAreas({{"One", "C:\\FILES\\ONE"}});
    WriteFile("c/FILES/ONE/deleted", "a caller's upload");
    WriteFile("c/FILES/ONE/Moved", "another");
    WriteFile("c/FILES/ONE/moved.txt", "a third");
    FixClock1987();
    OpenArea(1);
    EXPECT_EQ(Offered(), (Strings{"DELETED", "MOVED", "MOVED.TXT"}));
    testsupport::PauseTexts boxes({testsupport::kErrorBoxText});
    const std::string down(std::string(1, '\0') + char(headless::kDown));
    headless::Keys("\r");
    AddEntry();
    headless::Keys(down + "\r");
    AddEntry();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(boxes.texts, (Strings{"DELETED would read as a mark: not added.",
                                    "MOVED would read as a mark: not added."}));
    EXPECT_EQ(DirBytes("c/FILES/ONE"), "");
    EXPECT_FALSE(DirectoryChanged());
    // Other names that hold the words are added as ever.
    headless::Keys(down + down + "\rthird\rY");
    AddEntry();
    EXPECT_EQ(Names(ReadDir("c/FILES/ONE")), (Strings{"MOVED.TXT"}));
}

} // namespace
