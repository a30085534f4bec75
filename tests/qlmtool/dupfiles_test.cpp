// qlmtool dupfiles run as a separate process on a host laid out as real ones are (areas 1 to 3
// of the upkeep host, more added here), its output written out from the files made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/qlmtool/crc_forge.h"
#include "tests/qlmtool/upkeep_fixture.h"
#include "tests/support/full_disk.h"

namespace {

namespace fs = std::filesystem;
using namespace upkeeptest;

constexpr char kUsage[] = "qlmtool: usage: qlmtool dupfiles [--json]\n";

void ReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// 300 bytes of a game archive, and 64 bytes of data with a twin of its size and CRC-32.
const std::string kGame = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += char(i * 13 + i / 7);
    return s;
}();
const std::string kData(64, 'd');
const std::string kTwin = crcforge::WithCrc(std::string(60, 't'), crcforge::BitwiseCrc32(kData));

class DupFiles : public UpkeepHost {
protected:
    // Areas 1 Uploads, 2 Games (its DIR.QLM and files read-only), 3 Utilities; 4 on area 1's
    // directory spelt otherwise, 5 a library on D:, 6 a directory without DIR.QLM.
    void MakeAreas() {
        const fs::path up = Area(1), games = Area(2), util = Area(3);
        SetDirQlm(1, Join({Entry("readme.txt", 1), Entry("DELETED", 2), Entry("PAC.ZIP", 3),
                           Entry("MOVED", 4), Entry("GONE.TXT", 5), Entry("ten.bin", 6),
                           Entry("..\\UTIL\\X.Z", 7), Entry("TWIN.DAT", 8), Entry("README.txt", 9),
                           Entry("EMPTY.TXT", 10), Entry("CON", 11)}));
        WriteBytes(up / "README.TXT", "Uploads: read me\r\n");
        WriteBytes(up / "PAC.ZIP", kGame);
        WriteBytes(up / "TEN.BIN", "aaaaaaaaaa");
        WriteBytes(up / "TWIN.DAT", kTwin);
        WriteBytes(up / "EMPTY.TXT", "");

        SetDirQlm(2, Join({Entry("README.TXT", 1), Entry("pacman.zip", 2), Entry("DELETED", 3),
                           Entry("MOVED", 4), Entry("OTHER.BIN", 5), Entry("DATA.DAT", 6),
                           Entry("GONE.TXT", 7), Entry("EMPTY2.TXT", 8), Entry("..\\UTIL\\X.Z", 9),
                           Entry("con", 10)}));
        WriteBytes(games / "README.TXT", "Games: read me\r\n");
        WriteBytes(games / "PACMAN.ZIP", kGame);
        WriteBytes(games / "OTHER.BIN", "bbbbbbbbbb");
        WriteBytes(games / "DATA.DAT", kData);
        WriteBytes(games / "EMPTY2.TXT", "");
        for (const auto& e : fs::directory_iterator(games)) ReadOnly(e.path());

        SetDirQlm(3, Join({Entry("TOOL.EXE", 1), Entry("PACMAN.ZIP", 2)}));
        WriteBytes(util / "TOOL.EXE", kGame.substr(0, 250));
        WriteBytes(util / "PACMAN.ZIP", std::string(120, 'p'));
        WriteBytes(util / "UNLISTED.ZIP", kGame); // no entry names it
        WriteBytes(util / "X.Z", kGame);          // nor one of Utilities

        AddArea(AreaList(), "\\QLM\\UPLOADS", "New Uploads");
        AddArea(AreaList(), "D:\\LIBRARY", "CD-ROM Library");
        WriteBytes(host_.DriveD() / "LIBRARY" / "DIR.QLM",
                   Join({Entry("ARCADE.ZIP", 1), Entry("LIBRARY.TXT", 2)}));
        WriteBytes(host_.DriveD() / "LIBRARY" / "ARCADE.ZIP", kGame);
        WriteBytes(host_.DriveD() / "LIBRARY" / "LIBRARY.TXT", "the library");
        AddArea(AreaList(), "C:\\QLM\\OLD", "Old Files");
        fs::create_directories(Home() / "OLD");
        WriteBytes(Home() / "OLD" / "OLD.ZIP", kGame);
    }
};

const std::string kOldFiles =
    "qlmtool: area 6: C:\\QLM\\OLD\\DIR.QLM: not found; the area has no entries to compare\n";

// Names alike without regard to case in two directories; the bytes of the game under three
// names. Left out: the marked entries, the second area on Uploads' directory, the name that is
// a path and the device name, the missing files (from the contents), the empty files, the files
// of ten bytes (read, but with other CRCs), the CRC-32 twin (compared byte by byte) and the
// file that no entry names.
TEST_F(DupFiles, ListsSharedNamesAndSharedContents) {
    MakeAreas();
    const std::string games = DirQlm(2);
    Result r = Tool("dupfiles");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, kOldFiles);
    EXPECT_EQ(r.out, "same name GONE.TXT\n"
                     "  1  Uploads                         GONE.TXT         missing\n"
                     "  2  Games                           GONE.TXT         missing\n"
                     "same name PACMAN.ZIP\n"
                     "  2  Games                           pacman.zip           300\n"
                     "  3  Utilities                       PACMAN.ZIP           120\n"
                     "same name README.TXT\n"
                     "  1  Uploads                         readme.txt            18\n"
                     "  2  Games                           README.TXT            16\n"
                     "same contents\n"
                     "  1  Uploads                         PAC.ZIP              300\n"
                     "  2  Games                           pacman.zip           300\n"
                     "  5  CD-ROM Library                  ARCADE.ZIP           300\n");

    r = Tool("dupfiles --json");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, kOldFiles);
    EXPECT_EQ(
        r.out,
        R"({"Same":"name","Name":"GONE.TXT","Files":[)"
        R"({"Area":1,"AreaName":"Uploads","Entry":5,"FileName":"GONE.TXT","Size":null},)"
        R"({"Area":2,"AreaName":"Games","Entry":7,"FileName":"GONE.TXT","Size":null}]})"
        "\n"
        R"({"Same":"name","Name":"PACMAN.ZIP","Files":[)"
        R"({"Area":2,"AreaName":"Games","Entry":2,"FileName":"pacman.zip","Size":300},)"
        R"({"Area":3,"AreaName":"Utilities","Entry":2,"FileName":"PACMAN.ZIP","Size":120}]})"
        "\n"
        R"({"Same":"name","Name":"README.TXT","Files":[)"
        R"({"Area":1,"AreaName":"Uploads","Entry":1,"FileName":"readme.txt","Size":18},)"
        R"({"Area":2,"AreaName":"Games","Entry":1,"FileName":"README.TXT","Size":16}]})"
        "\n"
        R"({"Same":"contents","Files":[)"
        R"({"Area":1,"AreaName":"Uploads","Entry":3,"FileName":"PAC.ZIP","Size":300},)"
        R"({"Area":2,"AreaName":"Games","Entry":2,"FileName":"pacman.zip","Size":300},)"
        R"({"Area":5,"AreaName":"CD-ROM Library","Entry":1,"FileName":"ARCADE.ZIP","Size":300}]})"
        "\n");
    // Nothing changed, nothing left behind.
    EXPECT_TRUE(DirQlm(2) == games);
    EXPECT_FALSE(fs::exists(Area(2) / "DIR.BAK"));
}

// Files of one size with other bytes, a CRC-32 twin, marked entries and empty files in two
// areas, and two areas on one directory are no duplicates: exit status 0, nothing printed.
TEST_F(DupFiles, NothingFoundIsStatusZero) {
    SetDirQlm(1, Join({Entry("DELETED", 1), Entry("ten.bin", 2), Entry("TWIN.DAT", 3),
                       Entry("MOVED", 4), Entry("EMPTY.TXT", 5)}));
    WriteBytes(Area(1) / "TEN.BIN", "aaaaaaaaaa");
    WriteBytes(Area(1) / "TWIN.DAT", kTwin);
    WriteBytes(Area(1) / "EMPTY.TXT", "");
    SetDirQlm(2, Join({Entry("DELETED", 1), Entry("OTHER.BIN", 2), Entry("DATA.DAT", 3),
                       Entry("MOVED", 4), Entry("EMPTY2.TXT", 5)}));
    WriteBytes(Area(2) / "OTHER.BIN", "bbbbbbbbbb");
    WriteBytes(Area(2) / "DATA.DAT", kData);
    WriteBytes(Area(2) / "EMPTY2.TXT", "");
    AddArea(AreaList(), "C:\\QLM\\UPLOADS", "Uploads again");
    for (const char* args : {"dupfiles", "dupfiles --json"}) {
        Result r = Tool(args);
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, "") << args;
    }
}

TEST_F(DupFiles, UsageAndFailures) {
    for (const char* args : {"dupfiles --jsn", "dupfiles all", "dupfiles --json 1"}) {
        Result r = Tool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, kUsage) << args;
    }

    // A DIR.QLM that cannot be read is a failure, though nothing else is found.
    fs::remove(Area(2) / "DIR.QLM");
    fs::create_directories(Area(2) / "DIR.QLM");
    Result r = Tool("dupfiles");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: area 2: C:\\QLM\\GAMES\\DIR.QLM: is a directory, not a file; area "
                     "left out\n");

    fs::remove(AreaList());
    r = Tool("dupfiles --json");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qlmtool: FILEAREA.QLM: not found in the current directory C:\\QLM\n");
}

// An area on a read-only drive, as a CD-ROM, is read as any other.
TEST_F(DupFiles, AReadOnlyDriveCounts) {
    testsupport::TinyDisk cd;
    if (!cd.Mount(host_.DriveD(), 256)) GTEST_SKIP() << "no tmpfs here (not root)";
    SetDirQlm(1, Entry("SHARE.ZIP", 1));
    WriteBytes(Area(1) / "SHARE.ZIP", kGame);
    WriteBytes(host_.DriveD() / "CD" / "DIR.QLM", Entry("share.zip", 1) + Entry("GAME.ZIP", 2));
    WriteBytes(host_.DriveD() / "CD" / "SHARE.ZIP", "on the disc");
    WriteBytes(host_.DriveD() / "CD" / "GAME.ZIP", kGame);
    ASSERT_TRUE(cd.ReadOnly());
    AddArea(AreaList(), "D:\\CD", "Disc");
    Result r = Tool("dupfiles");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "same name SHARE.ZIP\n"
                     "  1  Uploads                         SHARE.ZIP            300\n"
                     "  4  Disc                            share.zip             11\n"
                     "same contents\n"
                     "  1  Uploads                         SHARE.ZIP            300\n"
                     "  4  Disc                            GAME.ZIP             300\n");
}

} // namespace
