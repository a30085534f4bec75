#include "datafiles/directory_file.h"
#include "datafiles/directory_file_testing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/datafiles/host_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_lock.h"
#include "tests/support/host_builder.h"
#include "tests/support/scratch_host.h"

namespace {

using namespace datafiletest;
using testsupport::HeldLock;

// The entry for a name: described "about NAME", private, uploaded by SYSOP, added on 1.0 at 2.0,
// 7 downloads at cost 3, and a tag byte behind the description's text (at 60, which the codec
// leaves alone) that must be kept as it is.
std::string EntryBytes(const std::string& name, uint8_t tag = 0) {
    std::string r = testsupport::RecordBytes(testsupport::EntryOf({.name = name,
                                                                   .description = "about " + name,
                                                                   .downloads = 7,
                                                                   .cost = 3,
                                                                   .date = 1.0,
                                                                   .time = 2.0,
                                                                   .uploader = "SYSOP",
                                                                   .privateFlag = 1}));
    r[60] = char(tag);
    return r;
}

// One entry per name, tagged 0, 1, ... in order.
std::string Entries(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += EntryBytes(n, uint8_t(all.size() / 133));
    return all;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts) all += p;
    return all;
}

class DirectoryData : public Host {
protected:
    void TearDown() override {
        holder.Release();
        datafiles::OnRebuildStep(nullptr);
        Host::TearDown();
    }
    std::filesystem::path One() const { return c / "FILES" / "ONE"; }
    static constexpr const char* kOne = "C:\\FILES\\ONE";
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
    const std::string before = Entries({"A.TXT", "B.TXT"});
    const std::string added = EntryBytes("NEW.ARC", 0x5A);
    const rec::FileRecord record = testsupport::EntriesIn(added).at(0);
    for (const Append& a : kAppends) {
        for (bool letGo : {false, true}) {
            SCOPED_TRACE(std::string(a.what) + (letGo ? ", let go after 5 s" : ", held"));
            Build().Directory(kOne, before);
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
                EXPECT_EQ(ReadFile(One() / "DIR.QLM"), Join({before, added}));
            } else {
                EXPECT_GE(waited, 19000u);
                EXPECT_LT(waited, 21000u);
                EXPECT_EQ(ReadFile(One() / "DIR.QLM"), before);
            }
            ASSERT_FALSE(datafiles::CloseDirectory(open));
        }
    }
}

// Compaction drops the entries named "DELETED" or "MOVED" exactly, keeps the rest in order,
// keeps the old file as DIR.BAK before the new one takes DIR.QLM's place, and leaves no DIR.TMP.
TEST_F(DirectoryData, CompactionKeepsTheOldDirectoryFirstThenPutsTheNewOneInPlace) {
    const std::string before =
        Entries({"ONE.TXT", "DELETED", "MOVED", "Moved", "MOVED.TXT", "TWO.TXT"});
    Build().Directory(kOne, before);
    Write("C:\\FILES\\ONE\\DIR.BAK", "old");
    static std::filesystem::path dir;
    static std::vector<std::pair<std::string, std::string>>
        seen; // DIR.QLM and DIR.BAK at each step
    dir = One();
    seen.clear();
    datafiles::OnRebuildStep([](datafiles::RebuildStep step) {
        if (step != datafiles::RebuildStep::kWritten)
            seen.emplace_back(ReadFile(dir / "DIR.QLM"), ReadFile(dir / "DIR.BAK"));
    });
    datafiles::DirectoryFile open;
    ASSERT_FALSE(datafiles::OpenDirectory(open, "C:\\FILES\\ONE"));
    const datafiles::Locked r = datafiles::CompactDirectory(open);
    EXPECT_TRUE(r.ok());
    std::string after;
    for (int kept : {0, 3, 4, 5}) after += before.substr(size_t(kept) * 133, 133);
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
    EXPECT_EQ(ReadFile(One() / "DIR.BAK"), before);
}

// A rebuild that cannot write DIR.TMP whole names it, removes it, leaves DIR.QLM as it was and
// lets go of the lock.
TEST_F(DirectoryData, RebuildOnAFullDiskNamesTheWorkFile) {
    std::vector<std::string> names = {"DELETED"};
    for (int i = 1; i <= 9; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
    const std::string before = Entries(names);
    Build().Directory(kOne, before);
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
    EXPECT_EQ(ReadFile(One() / "DIR.QLM"), before);
    EXPECT_EQ(FilesIn(One()), (std::vector<std::string>{"DIR.QLM"}));
}

// A host that takes no lock at all: it opens DIR.QLM, appends, closes it.
void AppendWithoutALock(const std::filesystem::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// The rebuilds F10 and F7 make: compaction, and one that writes the entries in another order.
struct Rebuild {
    const char* what;
    datafiles::Locked (*run)(datafiles::DirectoryFile& open);
    std::vector<int> rebuilt; // the entries of kRebuildInput it keeps, in its order
};
const std::vector<std::string> kRebuildInput = {"ONE.TXT", "DELETED", "TWO.TXT"};
const Rebuild kRebuilds[] = {
    {"compaction",
     [](datafiles::DirectoryFile& open) { return datafiles::CompactDirectory(open); },
     {0, 2}},
    {"a rebuild in reverse order",
     [](datafiles::DirectoryFile& open) {
         datafiles::DirectoryRebuild r;
         datafiles::Locked l = datafiles::BeginRebuild(open, r);
         if (!l.ok()) return l;
         uint8_t raw[3 * 133];
         if ((l.failure = datafiles::ReadRawEntries(open, 1, 3, raw))) {
             datafiles::AbandonRebuild(open, r);
             return l;
         }
         for (int k = 2; k >= 0 && !l.failure; --k)
             l.failure = datafiles::RebuildWrite(open, r, raw + k * 133, 1);
         if (!l.failure) l.failure = datafiles::RotateDirectory(open, r);
         return l;
     },
     {2, 1, 0}},
};

// A host that takes no lock appends at a step of a rebuild: every record it appended before
// the rebuild's last look at the old file is in the new DIR.QLM, after the rebuilt entries.
// At kWritten it is carried over with the rest, at kBackupKept only the last look finds it in
// the old file, at kReplaced it goes into the new file itself.
TEST_F(DirectoryData, RecordsAppendedWithoutALockAtEachStepOfARebuildAreKept) {
    using Step = datafiles::RebuildStep;
    const std::string up1 = EntryBytes("UP1.ZIP", 0x31), up2 = EntryBytes("UP2.ZIP", 0x32),
                      up3 = EntryBytes("UP3.ZIP", 0x33);
    const std::string cutShort = up3.substr(0, 60); // a host stopped inside its write
    struct Case {
        const char* what;
        std::vector<std::pair<Step, std::string>> appends;
        std::string kept; // what follows the rebuilt entries in the new DIR.QLM
    } cases[] = {
        {"after the reading", {{Step::kWritten, up1}}, up1},
        {"after the backup", {{Step::kBackupKept, up2}}, up2},
        {"after the replace", {{Step::kReplaced, up3}}, up3},
        {"at every step",
         {{Step::kWritten, up1}, {Step::kBackupKept, up2}, {Step::kReplaced, up3}},
         Join({up1, up3, up2})},
        {"a whole record and part of one", {{Step::kBackupKept, Join({up2, cutShort})}}, up2},
    };
    static std::filesystem::path file;
    static const std::vector<std::pair<Step, std::string>>* appends;
    file = One() / "DIR.QLM";
    datafiles::OnRebuildStep([](Step step) {
        for (const auto& [at, bytes] : *appends)
            if (at == step) AppendWithoutALock(file, bytes);
    });
    const std::string input = Entries(kRebuildInput);
    for (const Rebuild& rebuild : kRebuilds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(rebuild.what) + ", " + c.what);
            std::filesystem::remove_all(One());
            Build().Directory(kOne, input);
            appends = &c.appends;
            datafiles::DirectoryFile open;
            ASSERT_FALSE(datafiles::OpenDirectory(open, "C:\\FILES\\ONE"));
            const datafiles::Locked r = rebuild.run(open);
            EXPECT_TRUE(r.ok()) << dos::Describe(r.failure);
            std::vector<std::string> expected;
            for (int k : rebuild.rebuilt)
                expected.push_back(EntryBytes(kRebuildInput[size_t(k)], uint8_t(k)));
            expected.push_back(c.kept);
            EXPECT_EQ(ReadFile(file), Join(expected));
            EXPECT_EQ(FilesIn(One()), (std::vector<std::string>{"DIR.BAK", "DIR.QLM"}));
            // The new file is the open one, and no lock is left behind.
            int64_t entries = 0;
            ASSERT_FALSE(datafiles::CountEntries(open, entries));
            EXPECT_EQ(entries, int64_t(Join(expected).size() / 133));
            EXPECT_EQ(testsupport::TryLock(file.string(), testsupport::LockKind::kPrograms), 0);
            ASSERT_FALSE(datafiles::CloseDirectory(open));
        }
    }
}

// The last look's append finds the disk full: the rebuild says so, the new DIR.QLM holds the
// rebuilt entries whole, and the host's record is still in DIR.BAK, the old file.
TEST_F(DirectoryData, LastLookOnAFullDiskSaysSoAndLeavesWholeRecords) {
    using Step = datafiles::RebuildStep;
    static std::filesystem::path file;
    static std::unique_ptr<testsupport::FileSizeLimit> limit;
    file = One() / "DIR.QLM";
    const std::string input = Entries(kRebuildInput), up = EntryBytes("UP.ZIP", 0x55);
    Build().Directory(kOne, input);
    static const std::string* host;
    host = &up;
    datafiles::OnRebuildStep([](Step step) {
        if (step == Step::kBackupKept) AppendWithoutALock(file, *host);
        // Room for the two rebuilt entries, none for a third.
        if (step == Step::kReplaced) limit = std::make_unique<testsupport::FileSizeLimit>(266);
    });
    datafiles::DirectoryFile open;
    ASSERT_FALSE(datafiles::OpenDirectory(open, "C:\\FILES\\ONE"));
    const datafiles::Locked r = datafiles::CompactDirectory(open);
    ASSERT_TRUE(limit && limit->Ok());
    limit.reset();
    EXPECT_EQ(dos::Describe(r.failure), "writing C:\\FILES\\ONE\\DIR.QLM (101, disk full)");
    EXPECT_EQ(ReadFile(file), Join({EntryBytes("ONE.TXT", 0), EntryBytes("TWO.TXT", 2)}));
    EXPECT_EQ(ReadFile(One() / "DIR.BAK"), Join({input, up}));
    EXPECT_TRUE(datafiles::IsOpen(open));
    EXPECT_EQ(testsupport::TryLock(file.string(), testsupport::LockKind::kPrograms), 0);
    ASSERT_FALSE(datafiles::CloseDirectory(open));
}

TEST_F(DirectoryData, MissingDirectoryFileNamesItsPath) {
    std::filesystem::create_directories(d / "CDROM");
    datafiles::DirectoryFile open;
    EXPECT_EQ(dos::Describe(datafiles::OpenDirectory(open, "D:\\CDROM")),
              "opening D:\\CDROM\\DIR.QLM (2, file not found)");
    EXPECT_FALSE(datafiles::IsOpen(open));
    EXPECT_EQ(dos::Describe(datafiles::OpenDirectoryReadOnly(open, "D:\\CDROM")),
              "opening D:\\CDROM\\DIR.QLM (2, file not found)");
    EXPECT_FALSE(datafiles::IsOpen(open));
}

// A read-only DIR.QLM (a CD-ROM's): the read-write open is refused, the read-only one reads
// every entry and writes nothing.
TEST_F(DirectoryData, ReadOnlyOpenReadsAReadOnlyFileAndWritesNothing) {
    const std::string before = Entries({"A.TXT", "B.TXT"});
    Build().Directory(kOne, before);
    std::filesystem::permissions(One() / "DIR.QLM", std::filesystem::perms::owner_read);
    datafiles::DirectoryFile open;
    EXPECT_EQ(dos::Describe(datafiles::OpenDirectory(open, "C:\\FILES\\ONE")),
              "opening C:\\FILES\\ONE\\DIR.QLM (5, access denied)");
    ASSERT_FALSE(datafiles::OpenDirectoryReadOnly(open, "C:\\FILES\\ONE"));
    EXPECT_TRUE(datafiles::OpenedReadOnly(open));
    int64_t entries = 0;
    ASSERT_FALSE(datafiles::CountEntries(open, entries));
    EXPECT_EQ(entries, 2);
    rec::FileRecord second;
    ASSERT_FALSE(datafiles::ReadEntry(open, 2, second));
    EXPECT_EQ(second.FileName, "B.TXT");
    EXPECT_EQ(second.Description, "about B.TXT");
    EXPECT_EQ(datafiles::WriteEntry(open, 1, second).code, dos::kNotOpenForOutput);
    ASSERT_FALSE(datafiles::CloseDirectory(open));
    EXPECT_EQ(ReadFile(One() / "DIR.QLM"), before);
}

// The read-write open refused for lack of write access falls back to a read-only open, and
// only then: what is not there, a link and a directory stay refused. A read-only directory
// reads as it is and takes no write.
TEST_F(DirectoryData, ReadOnlyFallbackOnlyForADirQlmWithoutWriteAccess) {
    namespace fs = std::filesystem;
    const std::string two = Entries({"A.TXT", "B.TXT"});
    struct Case {
        const char* what;
        void (*make)(const fs::path& area, const std::string& bytes);
        int code;      // of OpenDirectoryOrReadOnly
        bool readOnly; // opened read-only
    } cases[] = {
        {"a writable DIR.QLM",
         [](const fs::path& a, const std::string& b) { testsupport::WriteFile(a / "DIR.QLM", b); },
         0, false},
        {"a read-only DIR.QLM",
         [](const fs::path& a, const std::string& b) {
             testsupport::WriteFile(a / "DIR.QLM", b);
             fs::permissions(a / "DIR.QLM", fs::perms::owner_read | fs::perms::group_read |
                                                fs::perms::others_read);
         },
         0, true},
        {"no DIR.QLM", [](const fs::path&, const std::string&) {}, 2, false},
        {"a link to a read-only file",
         [](const fs::path& a, const std::string& b) {
             testsupport::WriteFile(a / "REAL.QLM", b);
             fs::permissions(a / "REAL.QLM", fs::perms::owner_read);
             fs::create_symlink("REAL.QLM", a / "DIR.QLM");
         },
         5, false},
        {"a directory named DIR.QLM",
         [](const fs::path& a, const std::string&) { fs::create_directories(a / "DIR.QLM"); }, 5,
         false},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string area = "C:\\FILES\\CASE" + std::to_string(++n);
        const fs::path native = c / "FILES" / ("CASE" + std::to_string(n));
        fs::create_directories(native);
        k.make(native, two);
        datafiles::DirectoryFile open;
        EXPECT_EQ(datafiles::OpenDirectoryOrReadOnly(open, area).code, k.code);
        EXPECT_EQ(datafiles::IsOpen(open), k.code == 0);
        EXPECT_EQ(datafiles::OpenedReadOnly(open), k.readOnly);
        if (k.code != 0) continue;
        int64_t entries = 0;
        ASSERT_FALSE(datafiles::CountEntries(open, entries));
        EXPECT_EQ(entries, 2);
        if (k.readOnly) {
            EXPECT_FALSE(datafiles::AppendEntry(open, rec::FileRecord{}).ok());
            EXPECT_TRUE(ReadFile(native / "DIR.QLM") == two);
        }
        ASSERT_FALSE(datafiles::CloseDirectory(open));
    }
}

// A CD-ROM: a DIR.QLM with every permission, on a drive mounted read-only.
TEST_F(DirectoryData, DirQlmOnAReadOnlyDriveOpensReadOnly) {
    testsupport::TinyDisk cd;
    if (!cd.Mount(d, 256)) GTEST_SKIP() << "this process may not mount a tmpfs (needs root)";
    Build().Directory("D:\\LIBRARY", Entries({"A.TXT", "B.TXT"}));
    ASSERT_TRUE(cd.ReadOnly());
    datafiles::DirectoryFile open;
    EXPECT_EQ(datafiles::OpenDirectory(open, "D:\\LIBRARY").code, dos::kAccessDenied);
    ASSERT_FALSE(datafiles::OpenDirectoryOrReadOnly(open, "D:\\LIBRARY"));
    EXPECT_TRUE(datafiles::OpenedReadOnly(open));
    int64_t entries = 0;
    ASSERT_FALSE(datafiles::CountEntries(open, entries));
    EXPECT_EQ(entries, 2);
    ASSERT_FALSE(datafiles::CloseDirectory(open));
}

} // namespace
