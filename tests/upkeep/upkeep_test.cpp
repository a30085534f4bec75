// The directory's upkeep on a handle: pack, the compaction's keep rule, sort, upper, and whether
// a file of an area is present.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/directory_file.h"
#include "tests/datafiles/host_fixture.h"
#include "tests/support/host_builder.h"
#include "tests/support/scratch_host.h"
#include "upkeep/area_files.h"
#include "upkeep/directory_sort.h"
#include "upkeep/pack.h"

namespace {

using namespace datafiletest;
namespace fs = std::filesystem;

// The entry for a name, described "about NAME"; a tag byte behind the uploader's text (at 100,
// which the codec leaves alone) tells the records apart.
std::string EntryBytes(const std::string& name, uint8_t tag) {
    // The record starts with the name's length byte and then its text, which is what the tests
    // below rely on when they look at raw bytes.
    std::string r = testsupport::RecordBytes(
        testsupport::EntryOf({.name = name, .description = "about " + name}));
    r[100] = char(tag);
    return r;
}

// Records lie back to back in DIR.QLM with nothing between them, so plain joining gives the exact
// bytes expected of the file.
std::string Join(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts) all += p;
    return all;
}

// Tests write the directory first and then call Open, since the handle opens what is already on
// disk. The records WriteDirectory returns are the reference: a test states the expected file as a
// selection or reordering of them.
class DirectoryUpkeep : public Host {
protected:
    const std::string area = "C:\\QLM\\AREA";
    fs::path Dir() const { return home / "AREA"; }

    // Writes DIR.QLM with one record per name, tagged 0, 1, ... in order; answers the records.
    std::vector<std::string> WriteDirectory(const std::vector<std::string>& names) {
        std::vector<std::string> records;
        // The tag is the number of records made so far, so it equals the index in the returned
        // vector and two entries of the same name still differ.
        for (const std::string& n : names)
            records.push_back(EntryBytes(n, uint8_t(records.size())));
        Build().Directory(area, Join(records));
        return records;
    }
    // OpenDirectory answers something true on failure, hence ASSERT_FALSE.
    void Open() { ASSERT_FALSE(datafiles::OpenDirectory(dir, area)); }
    void TearDown() override {
        (void)datafiles::CloseDirectory(dir);
        // The handle is closed before the base class takes the host down, so that no directory
        // file is still open at that point.
        Host::TearDown();
    }
    std::string DirQlm() const { return ReadFile(Dir() / "DIR.QLM"); }

    datafiles::DirectoryFile dir;
};

// A mark is the whole name DELETED or MOVED in capitals. Moved and MOVED.TXT are ordinary names
// and stay, so of seven records numbers 1 and 3 go and five are kept in their old order.
TEST_F(DirectoryUpkeep, PackDropsTheMarkedEntriesInOrderAndKeepsTheOldAsBak) {
    const std::vector<std::string> r =
        WriteDirectory({"A.TXT", "DELETED", "C.TXT", "MOVED", "E.TXT", "Moved", "MOVED.TXT"});
    const std::string before = DirQlm();
    Open();
    const upkeep::PackResult p = upkeep::PackDirectory(dir);
    EXPECT_FALSE(p.failure);
    EXPECT_EQ(p.outcome, upkeep::PackOutcome::kPacked);
    EXPECT_EQ(p.dropped, 2);
    EXPECT_EQ(p.kept, 5);
    EXPECT_EQ(upkeep::PackedText(p),
              ": 2 entries marked and dropped, 5 kept (the old directory is DIR.BAK)");
    EXPECT_EQ(DirQlm(), Join({r[0], r[2], r[4], r[5], r[6]}));
    EXPECT_EQ(ReadFile(Dir() / "DIR.BAK"), before);
    EXPECT_FALSE(fs::exists(Dir() / "DIR.TMP"));
}

// The lower-case deleted is not a mark, so nothing is dropped. In that case neither DIR.QLM is
// rewritten nor a DIR.BAK made.
TEST_F(DirectoryUpkeep, PackWithNothingMarkedWritesNothing) {
    WriteDirectory({"A.TXT", "deleted", "B.TXT"});
    const std::string before = DirQlm();
    Open();
    const upkeep::PackResult p = upkeep::PackDirectory(dir);
    EXPECT_FALSE(p.failure);
    EXPECT_EQ(p.outcome, upkeep::PackOutcome::kNothing);
    EXPECT_EQ(p.dropped, 0);
    EXPECT_EQ(upkeep::PackedText(p), ": nothing marked; not changed");
    EXPECT_EQ(DirQlm(), before);
    EXPECT_FALSE(fs::exists(Dir() / "DIR.BAK"));
}

// The compaction keeps what it is told to keep: a pack rule of its own reaches DIR.QLM.
TEST_F(DirectoryUpkeep, CompactionKeepsWhatItsRuleKeeps) {
    const std::vector<std::string> r = WriteDirectory({"A.TXT", "B.TXT", "DELETED", "A2.TXT"});
    Open();
    // Byte 0 is the name's length, so record[1] is its first letter. A.TXT and A2.TXT pass;
    // DELETED goes because it starts with D, not because it is a mark.
    const datafiles::Locked locked =
        datafiles::CompactDirectory(dir, [](const uint8_t* record) { return record[1] == 'A'; });
    EXPECT_TRUE(locked.ok());
    EXPECT_EQ(DirQlm(), Join({r[0], r[3]}));
}

TEST_F(DirectoryUpkeep, SortFoldsLettersAndKeepsTheUnsortedAsBak) {
    const std::vector<std::string> r = WriteDirectory({"zip.arc", "ABC.ARC", "Abc.txt"});
    const std::string before = DirQlm();
    Open();
    // InNameOrder returns a failure and puts its answer in the argument. Starting from true, the
    // opposite of what is expected, shows that the answer was really written; the second call
    // below starts from false for the same effect.
    bool ordered = true;
    EXPECT_FALSE(upkeep::InNameOrder(dir, ordered));
    EXPECT_FALSE(ordered);
    const upkeep::Sorted s = upkeep::SortByName(dir);
    EXPECT_FALSE(s.failure);
    EXPECT_EQ(s.result, upkeep::SortResult::kSorted);
    // ABC.ARC, Abc.txt, zip.arc: whole records move, so tags and descriptions must travel with
    // their names.
    EXPECT_EQ(DirQlm(), Join({r[1], r[2], r[0]}));
    EXPECT_EQ(ReadFile(Dir() / "DIR.BAK"), before);
    EXPECT_FALSE(upkeep::InNameOrder(dir, ordered));
    EXPECT_TRUE(ordered);
}

// Capitals would turn moved and Deleted into marks, and a later pack would drop those entries.
// They stay as typed and are counted in kept; OK.TXT is already in capitals and counts in neither
// number, which leaves readme.txt as the one change.
TEST_F(DirectoryUpkeep, UpperCaseKeepsNamesThatWouldReadAsAMark) {
    WriteDirectory({"readme.txt", "moved", "OK.TXT", "Deleted"});
    Open();
    const upkeep::UpperCaseResult u = upkeep::UpperCaseNames(dir);
    EXPECT_FALSE(u.failure);
    EXPECT_EQ(u.changed, 1);
    EXPECT_EQ(u.kept, 2);
    EXPECT_EQ(upkeep::KeptInLowerCaseNotice(u.kept),
              "2 names kept in lower case: in capitals they would read as a mark");
    const std::string after = DirQlm();
    // Records are 133 bytes. Record 2 starts at 266: the length is there and the text begins at
    // 267.
    auto name = [&](size_t i) { return after.substr(i * 133 + 1, uint8_t(after[i * 133])); };
    EXPECT_EQ(name(0), "README.TXT");
    EXPECT_EQ(name(1), "moved");
    EXPECT_EQ(name(2), "OK.TXT");
    EXPECT_EQ(name(3), "Deleted");
}

// This test never opens the directory handle, so TearDown here closes one that was not opened.
TEST_F(DirectoryUpkeep, AFileOfAnAreaIsPresentWhenItOpensAsTheAreaAllows) {
    WriteDirectory({});
    Write(area + "\\PLAIN.TXT", "x");
    Write(area + "\\LOCKED.TXT", "x");
    // Without write permission the file is present for an area that only reads and absent for one
    // that opens for reading and writing.
    fs::permissions(Dir() / "LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(Dir() / "SUB");
    fs::create_symlink(Dir() / "PLAIN.TXT", Dir() / "LINK.TXT");
    struct Case {
        const char* name;
        bool readWrite, read;
    } cases[] = {
        {"PLAIN.TXT", true, true},  {"plain.txt", true, true}, {"LOCKED.TXT", false, true},
        {"GONE.TXT", false, false}, {"SUB", false, false},     {"LINK.TXT", false, false},
    };
    // The directory SUB and the link LINK.TXT count as absent under both kinds of access, even
    // though the link leads to a plain file that is present.
    for (const Case& c : cases) {
        const std::string path = area + "\\" + c.name;
        EXPECT_EQ(upkeep::AreaFilePresent(path, dos::Access::kReadWrite), c.readWrite) << c.name;
        EXPECT_EQ(upkeep::AreaFilePresent(path, dos::Access::kRead), c.read) << c.name;
    }
}

} // namespace
