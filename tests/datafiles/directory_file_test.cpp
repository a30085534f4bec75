#include "datafiles/directory_file.h"

#include <gtest/gtest.h>

#include "tests/datafiles/host_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"

namespace {

using namespace datafiletest;
using testsupport::HeldLock;

// A FileRecord as DIR.QLM stores it: FileName LenString[12] at 0, Description LenString[72] at
// 13, Private at 86, Uploader LenString[30] at 87, DateAdded and TimeAdded Real6 at 118 and 124,
// DownloadCount 16-bit at 130, Cost at 132.
Bytes EntryBytes(const std::string& name, uint8_t tag = 0) {
    Bytes r(133, 0);
    PutText(r, 0, name);
    PutText(r, 13, "about " + name);
    r[60] = tag; // behind the description's text: kept as it is
    r[86] = 1;
    PutText(r, 87, "SYSOP");
    r[118] = 0x81;
    r[124] = 0x82;
    r[130] = 7;
    r[132] = 3;
    return r;
}

Bytes Entries(const std::vector<std::string>& names) {
    std::vector<Bytes> records;
    for (const std::string& n : names) records.push_back(EntryBytes(n, uint8_t(records.size())));
    return Join(records);
}

class DirectoryData : public Host {
protected:
    void TearDown() override {
        holder.Release();
        datafiles::OnRebuildStep(nullptr);
        Host::TearDown();
    }
    std::filesystem::path One() const { return c / "FILES" / "ONE"; }
    HeldLock holder;
};

struct Append {
    const char* what;
    datafiles::Locked (*run)(datafiles::DirectoryFile& open, const rec::FileRecord& r);
};
const Append kAppends[] = {
    {"to the open directory",
     [](datafiles::DirectoryFile& open, const rec::FileRecord& r) {
         return datafiles::AppendEntry(open, r);
     }},
    {"to another area's",
     [](datafiles::DirectoryFile&, const rec::FileRecord& r) {
         datafiles::DirectoryFile other;
         datafiles::Locked l = datafiles::OpenForAppend(other, "C:\\FILES\\ONE");
         if (l.ok()) l.failure = datafiles::AppendAndClose(other, r);
         EXPECT_FALSE(datafiles::IsOpen(other));
         return l;
     }},
};

// Another process holds DIR.QLM's lock: an append waits the 20 seconds and changes nothing, or
// goes through once the holder lets go during the wait.
TEST_F(DirectoryData, AppendWaitsOnALockHeldByAnotherProcess) {
    const Bytes before = Entries({"A.TXT", "B.TXT"});
    const Bytes added = EntryBytes("NEW.ARC", 0x5A);
    const rec::FileRecord record = rec::DecodeFileRecord(added.data());
    for (const Append& a : kAppends) {
        for (bool letGo : {false, true}) {
            SCOPED_TRACE(std::string(a.what) + (letGo ? ", let go after 5 s" : ", held"));
            WriteBytes(One() / "DIR.QLM", before);
            datafiles::DirectoryFile open;
            ASSERT_FALSE(datafiles::OpenDirectory(open, "C:\\FILES\\ONE"));
            ASSERT_TRUE(holder.Start((One() / "DIR.QLM").string()));
            const uint64_t start = headless::PausedMillis();
            headless::OnPause([&](unsigned) {
                if (letGo && headless::PausedMillis() - start >= 5000) holder.Release();
            });
            const datafiles::Locked r = a.run(open, record);
            const uint64_t waited = headless::PausedMillis() - start;
            headless::OnPause(nullptr);
            holder.Release();
            EXPECT_FALSE(r.failure);
            EXPECT_EQ(r.inUse, !letGo);
            if (letGo) {
                EXPECT_GE(waited, 5000u);
                EXPECT_LT(waited, 6000u);
                EXPECT_EQ(ReadBytes(One() / "DIR.QLM"), Join({before, added}));
            } else {
                EXPECT_GE(waited, 19000u);
                EXPECT_LT(waited, 21000u);
                EXPECT_EQ(ReadBytes(One() / "DIR.QLM"), before);
            }
            ASSERT_FALSE(datafiles::CloseDirectory(open));
        }
    }
}

// Compaction drops the entries named "DELETED" or "MOVED" exactly, keeps the rest in order,
// keeps the old file as DIR.BAK before the new one takes DIR.QLM's place, and leaves no DIR.TMP.
TEST_F(DirectoryData, CompactionKeepsTheOldDirectoryFirstThenPutsTheNewOneInPlace) {
    const Bytes before = Entries({"ONE.TXT", "DELETED", "MOVED", "Moved", "MOVED.TXT", "TWO.TXT"});
    WriteBytes(One() / "DIR.QLM", before);
    WriteBytes(One() / "DIR.BAK", {'o', 'l', 'd'});
    static std::filesystem::path dir;
    static std::vector<std::pair<Bytes, Bytes>> seen; // DIR.QLM and DIR.BAK at each step
    dir = One();
    seen.clear();
    datafiles::OnRebuildStep([](datafiles::RebuildStep step) {
        if (step != datafiles::RebuildStep::kWritten)
            seen.emplace_back(ReadBytes(dir / "DIR.QLM"), ReadBytes(dir / "DIR.BAK"));
    });
    datafiles::DirectoryFile open;
    ASSERT_FALSE(datafiles::OpenDirectory(open, "C:\\FILES\\ONE"));
    const datafiles::Locked r = datafiles::CompactDirectory(open);
    EXPECT_TRUE(r.ok());
    Bytes after;
    for (int kept : {0, 3, 4, 5})
        after.insert(after.end(), before.begin() + kept * 133, before.begin() + (kept + 1) * 133);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, before);
    EXPECT_EQ(seen[0].second, before);
    EXPECT_EQ(seen[1].first, after);
    EXPECT_EQ(FilesIn(One()), (std::vector<std::string>{"DIR.BAK", "DIR.QLM"}));
    // The new file is the open one now.
    int64_t entries = 0;
    ASSERT_FALSE(datafiles::CountEntries(open, entries));
    EXPECT_EQ(entries, 4);
    ASSERT_FALSE(datafiles::CloseDirectory(open));
    EXPECT_EQ(ReadBytes(One() / "DIR.BAK"), before);
}

// A rebuild that cannot write DIR.TMP whole names it, removes it, leaves DIR.QLM as it was and
// lets go of the lock.
TEST_F(DirectoryData, RebuildOnAFullDiskNamesTheWorkFile) {
    std::vector<std::string> names = {"DELETED"};
    for (int i = 1; i <= 9; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
    const Bytes before = Entries(names);
    WriteBytes(One() / "DIR.QLM", before);
    datafiles::DirectoryFile open;
    ASSERT_FALSE(datafiles::OpenDirectory(open, "C:\\FILES\\ONE"));
    datafiles::Locked r;
    {
        testsupport::FileSizeLimit limit(300); // two entries fit, not nine
        ASSERT_TRUE(limit.Ok());
        r = datafiles::CompactDirectory(open);
    }
    EXPECT_FALSE(r.inUse);
    EXPECT_EQ(dos::Describe(r.failure), "writing C:\\FILES\\ONE\\DIR.TMP (101, disk full)");
    EXPECT_TRUE(datafiles::IsOpen(open));
    EXPECT_EQ(testsupport::TryLock((One() / "DIR.QLM").string(), testsupport::LockKind::kPrograms),
              0);
    ASSERT_FALSE(datafiles::CloseDirectory(open));
    EXPECT_EQ(ReadBytes(One() / "DIR.QLM"), before);
    EXPECT_EQ(FilesIn(One()), (std::vector<std::string>{"DIR.QLM"}));
}

TEST_F(DirectoryData, MissingDirectoryFileNamesItsPath) {
    std::filesystem::create_directories(d / "CDROM");
    datafiles::DirectoryFile open;
    EXPECT_EQ(dos::Describe(datafiles::OpenDirectory(open, "D:\\CDROM")),
              "opening D:\\CDROM\\DIR.QLM (2, file not found)");
    EXPECT_FALSE(datafiles::IsOpen(open));
    EXPECT_EQ(dos::Describe(datafiles::OpenDirectoryToRead(open, "D:\\CDROM")),
              "opening D:\\CDROM\\DIR.QLM (2, file not found)");
    EXPECT_FALSE(datafiles::IsOpen(open));
}

// A read-only DIR.QLM: the editor's open is refused, the reading open reads every entry, and
// nothing is written through it.
TEST_F(DirectoryData, ReadOnlyDirectoryOpensToRead) {
    const Bytes start = Entries({"A.TXT", "b.txt"});
    WriteBytes(One() / "DIR.QLM", start);
    std::filesystem::permissions(One() / "DIR.QLM", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read);
    datafiles::DirectoryFile open;
    EXPECT_EQ(datafiles::OpenDirectory(open, "C:\\FILES\\ONE").code, dos::kAccessDenied);
    ASSERT_FALSE(datafiles::OpenDirectoryToRead(open, "C:\\FILES\\ONE"));
    int64_t entries = 0;
    ASSERT_FALSE(datafiles::CountEntries(open, entries));
    EXPECT_EQ(entries, 2);
    rec::FileRecord second;
    ASSERT_FALSE(datafiles::ReadEntry(open, 2, second));
    EXPECT_EQ(second.FileName, "b.txt");
    EXPECT_EQ(second.Description, "about b.txt");
    EXPECT_TRUE(datafiles::WriteEntry(open, 1, second));
    EXPECT_FALSE(datafiles::AppendEntry(open, second).ok());
    EXPECT_FALSE(datafiles::CloseDirectory(open));
    EXPECT_EQ(ReadBytes(One() / "DIR.QLM"), start);
}

} // namespace
