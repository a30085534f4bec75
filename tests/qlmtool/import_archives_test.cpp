// qlmtool import on archives of other formats than ARC, made at run time by zip, 7z and arc or
// written here byte by byte (LZH): the descriptions it adds and the one line for each archive
// whose description it could not read, written out here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "records/file_record.h"
#include "tests/arc/foreign_test_archives.h"
#include "tests/qlmtool/upkeep_fixture.h"
#include "tests/support/scratch_host.h"

namespace {

namespace fs = std::filesystem;
using namespace upkeeptest;

class ImportArchives : public UpkeepHost {
protected:
    // An archive made by a program run in a scratch folder holding the members (MAKER OUT.PAK
    // NAMES...), moved into dir as name. OUT has an extension, so that no maker adds one.
    void Make(const fs::path& dir, const std::string& name, const std::string& maker,
              const std::vector<std::pair<std::string, std::string>>& members) const {
        const fs::path work = root_ / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        std::string names;
        for (const auto& [member, content] : members) {
            WriteBytes(work / member, content);
            names += " '" + member + "'";
        }
        const std::string cmd =
            "cd '" + work.string() + "' && " + maker + " OUT.PAK" + names + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        fs::rename(work / "OUT.PAK", dir / name);
        fs::remove_all(work);
    }
};

const std::string kDiz = "  SUPER ZIP v2.0  \r\n\r\n  The finest packer\r\n  for the sysop.\r\n";

TEST_F(ImportArchives, DescriptionsFromEveryFormat) {
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    if (!HaveTool("arc")) GTEST_SKIP() << "arc is not installed";
    const std::string sevenZip = arctest::SevenZipProgram();
    if (sevenZip.empty()) GTEST_SKIP() << "7z is not installed";
    const std::string seven = sevenZip + " a -bso0 -bsp0 -t7z";
    const fs::path a = Area(1);
    Make(a, "MULTI.ZIP", "zip -q -X", {{"TOOL.EXE", "MZ tool"}, {"FILE_ID.DIZ", kDiz}});
    Make(a, "LONG.7Z", seven, {{"FILE_ID.DIZ", arctest::LongDescription()}});
    Make(a, "CTRL.ZIP", "zip -q -X",
         {{"FILE_ID.DIZ", "Bell\a and\x1b[1m escape\f feed\tTab\x1a end\r\n"}});
    Make(a, "NODIZ.ZIP", "zip -q -X", {{"README.TXT", "no description inside"}});
    Make(a, "SDI.7Z", seven, {{"DESC.SDI", "A description from DESC.SDI\r\n"}, {"X.EXE", "x"}});
    WriteBytes(a / "TOOLS.LZH", arctest::LzhStoredMember("TOOLS.EXE", "MZ tools") +
                                    arctest::LzhStoredMember("FILE_ID.DIZ", "LZH tools\r\n") +
                                    arctest::LzhEnd());
    // An ARC archive by another name goes to the ARC reader.
    Make(a, "OLDSTYLE.PAK", "arc a", {{"FILE_ID.DIZ", "From an ARC archive\r\n"}});
    WriteBytes(a / "README.TXT", "Not an archive at all.\r\n");

    // Those whose description cannot be read.
    WriteBytes(a / "BAD.ARC", std::string(64, 'x'));
    WriteBytes(a / "BAD.ZIP", std::string(64, 'x'));
    Make(a, "SECRET.ZIP", "zip -q -X -P secret", {{"FILE_ID.DIZ", kDiz}});
    Make(a, "SOLID.7Z", seven,
         {{"A.BIN", std::string(2 << 20, '\0')}, {"FILE_ID.DIZ", "behind two megabytes\r\n"}});
    Make(a, "CUT.7Z", seven, {{"FILE_ID.DIZ", kDiz}, {"Z.TXT", arctest::LongDescription()}});
    const std::string cut = ReadBytes(a / "CUT.7Z");
    WriteBytes(a / "CUT.7Z", cut.substr(0, cut.size() / 2));
    // A stored FILE_ID.DIZ whose sizes in its header (at 18 and 22) claim 4 GB.
    Make(a, "CLAIM.ZIP", "zip -q -X -0", {{"FILE_ID.DIZ", kDiz}});
    std::string claim = ReadBytes(a / "CLAIM.ZIP");
    ASSERT_EQ(claim.compare(0, 4, "PK\x03\x04"), 0);
    for (size_t at : {18, 22}) claim.replace(at, 4, "\xfe\xff\xff\xff");
    WriteBytes(a / "CLAIM.ZIP", claim);
    // A stored FILE_ID.DIZ with a byte of its text flipped fails its CRC.
    Make(a, "FLIP.ZIP", "zip -q -X -0", {{"FILE_ID.DIZ", kDiz}});
    std::string flip = ReadBytes(a / "FLIP.ZIP");
    flip[flip.find("finest")] = 'F';
    WriteBytes(a / "FLIP.ZIP", flip);

    Result r = Tool("import 1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "added BAD.ARC without a description\n"
              "added BAD.ZIP without a description\n"
              "added CLAIM.ZIP without a description\n"
              "added CTRL.ZIP from FILE_ID.DIZ: Bell and[1m escape feed Tab end\n"
              "added CUT.7Z without a description\n"
              "added FLIP.ZIP without a description\n"
              "added LONG.7Z from FILE_ID.DIZ: Line 01 of a long description. Line 02 of a long "
              "description. Line 03 of\n"
              "added MULTI.ZIP from FILE_ID.DIZ: SUPER ZIP v2.0 The finest packer for the sysop.\n"
              "added NODIZ.ZIP without a description\n"
              "added OLDSTYLE.PAK from FILE_ID.DIZ: From an ARC archive\n"
              "added README.TXT without a description\n"
              "added SDI.7Z from DESC.SDI: A description from DESC.SDI\n"
              "added SECRET.ZIP without a description\n"
              "added SOLID.7Z without a description\n"
              "added TOOLS.LZH from FILE_ID.DIZ: LZH tools\n"
              "15 files added to C:\\QLM\\UPLOADS\n");
    EXPECT_EQ(r.err,
              "qlmtool: C:\\QLM\\UPLOADS\\BAD.ARC: damaged archive; FILE_ID.DIZ not read\n"
              "qlmtool: C:\\QLM\\UPLOADS\\BAD.ZIP: damaged archive; FILE_ID.DIZ not read\n"
              "qlmtool: C:\\QLM\\UPLOADS\\CLAIM.ZIP: over 1 MB long; FILE_ID.DIZ not read\n"
              "qlmtool: C:\\QLM\\UPLOADS\\CUT.7Z: damaged archive; FILE_ID.DIZ not read\n"
              "qlmtool: C:\\QLM\\UPLOADS\\FLIP.ZIP: damaged archive; FILE_ID.DIZ not read\n"
              "qlmtool: C:\\QLM\\UPLOADS\\SECRET.ZIP: encrypted archive; FILE_ID.DIZ not read\n"
              "qlmtool: C:\\QLM\\UPLOADS\\SOLID.7Z: over 1 MB to decode; FILE_ID.DIZ not read\n");
    // The descriptions as stored, the 72 characters of the long one whole.
    const std::vector<std::string> entries = Split(DirQlm(1));
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(
        rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(entries[6].data())).Description,
        "Line 01 of a long description. Line 02 of a long description. Line 03 of");
}

// The demo's Utilities area holds a ZIP and a compressed tar that no entry names yet.
TEST(ImportOnTheDemo, ZipAndCompressedTar) {
    testsupport::ScratchDir scratch("qlm-import-demo");
    const fs::path demo = scratch.Path() / "demo";
    const std::string make = "QLM_BUILD='" + std::string(std::getenv("QLM_BINARY_DIR")) +
                             "' bash '" + std::getenv("QLM_SOURCE_DIR") + "/tools/make-demo.sh' '" +
                             demo.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const fs::path err = scratch.Path() / "stderr.txt";
    const std::string cmd = "cd '" + testsupport::HostHome(demo).string() + "' && QLM_DRIVES='" +
                            testsupport::HostDrives(demo) + "' '" + std::getenv("QLM_BINARY_DIR") +
                            "/qlmtool/qlmtool' import 3 2>'" + err.string() + "' </dev/null";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(out, "added HEXVIEW.ZIP from FILE_ID.DIZ: HEXVIEW 1.2 Shows any file in hex and "
                   "ASCII, a page at a time.\n"
                   "added TIMER.TGZ from DESC.SDI: TIMER counts down the minutes of a call\n"
                   "2 files added to C:\\QLM\\FILES\\UTIL\n");
    EXPECT_EQ(ReadBytes(err), "");
}

} // namespace
