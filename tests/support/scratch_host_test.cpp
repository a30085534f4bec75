// The shared scratch host is the layout the tests claim: C:\QLM the working directory, D:
// beside C:, and nothing of it left (nor of its settings) once it is removed.
#include "tests/support/scratch_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"

namespace {

namespace fs = std::filesystem;

// Three files go in by full DOS path or bare name, and must be found both by the native path they
// map to and by other DOS spellings of the same place.
TEST(ScratchHost, IsLaidOutAsARealHost) {
    testsupport::ScratchHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make());
    // Drives count from A: as 1, so 3 is C: and the 4 below is D:.
    EXPECT_EQ(dos::CurrentDrive(), 3);
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\QLM");
    EXPECT_TRUE(dos::DriveExists(4));
    EXPECT_EQ(fs::current_path(), host.Root() / "c" / "QLM");
    // Files put by their DOS paths are the files the programs find by those paths.
    host.Put("C:\\FILES\\UP\\A.TXT", "on c");
    host.Put("D:\\CD.TXT", "on d");
    host.Put("USERLIST.QLM", "in the home");
    EXPECT_EQ(dos::NativePath("C:\\FILES\\UP\\A.TXT"), (host.Root() / "c/FILES/UP/A.TXT").string());
    EXPECT_EQ(dos::NativePath("D:\\CD.TXT"), (host.Root() / "d/CD.TXT").string());
    EXPECT_EQ(dos::NativePath("USERLIST.QLM"), (host.Root() / "c/QLM/USERLIST.QLM").string());
    // These reads use shorter spellings than the writes: no drive letter means the current drive
    // C:, and a drive without a backslash means that drive's own current directory. So D:CD.TXT is
    // in D:'s root, while C:USERLIST.QLM is in C:\QLM.
    EXPECT_EQ(host.Read("\\FILES\\UP\\A.TXT"), "on c");
    EXPECT_EQ(host.Read("D:CD.TXT"), "on d");
    EXPECT_EQ(host.Read("C:USERLIST.QLM"), "in the home");
}

TEST(ScratchHost, OptionsKeepTheOlderLayouts) {
    struct Case {
        testsupport::HostLayout layout;
        const char* home;
        bool haveD;
    } cases[] = {
        {{.homeAtDriveRoot = true}, "C:\\", true},
        {{.homeAtDriveRoot = true, .cdrom = false}, "C:\\", false},
        {{.driveTable = false}, "C:\\", false},
    };
    // A field a case leaves out keeps HostLayout's default. The last case sets neither the home
    // nor the CD-ROM, yet expects the root of C: and no D:, because both follow from having no
    // drive table.
    for (const Case& c : cases) {
        testsupport::ScratchHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make(c.layout));
        EXPECT_EQ(dos::CurrentDirectory(), c.home);
        EXPECT_EQ(dos::DriveExists(4), c.haveD);
        EXPECT_EQ(getenv("QLM_DRIVES") != nullptr, c.layout.driveTable);
        EXPECT_EQ(fs::current_path(), host.Root() / "c");
    }
}

TEST(ScratchHost, RemovalTakesReadOnlyEntriesAndPutsTheSettingsBack) {
    const fs::path before = fs::current_path();
    // A value set beforehand tells putting the old setting back apart from merely unsetting it.
    setenv("QLM_DRIVES", ("C=" + before.string()).c_str(), 1);
    fs::path root;
    {
        // The inner block ends the host's life, so its destructor does the removal; the root is
        // copied out first to be looked up afterwards.
        testsupport::ScratchHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make());
        root = host.Root();
        host.Put("C:\\LOCKED\\INNER\\RO.DAT", "x");
        // Permissions go from the innermost entry outwards: once C:\LOCKED is closed, the paths
        // below it can no longer be reached to change them.
        fs::permissions(host.Native("C:\\LOCKED\\INNER\\RO.DAT"), fs::perms::owner_read);
        fs::permissions(host.Native("C:\\LOCKED\\INNER"), fs::perms::owner_read);
        fs::permissions(host.Native("C:\\LOCKED"), fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_NE(getenv("QLM_DRIVES"), nullptr);
    EXPECT_EQ(std::string(getenv("QLM_DRIVES")), "C=" + before.string());
    unsetenv("QLM_DRIVES");
    (void)dos::ReloadDrives();
}

} // namespace
