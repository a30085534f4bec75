/*
 * Builds a small DOS-style host in a scratch folder, runs catalog::BuildCatalog on it and compares
 * the CATALOG.NEW it leaves, line by line, with text written out by hand. The fixture supplies the
 * input: an area list, the DIR.QLM files the areas point at, and a fixed clock that makes the date
 * in the heading predictable. A test may replace the list or add a directory before it builds. The
 * expected text is the fixed heading followed by the lines of each area let in. Other tests make
 * the build fail part way and check that the older catalog survives, and one calls the name
 * formatter directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "platform/headless.h"
#include "records/file_record.h"
#include "tests/support/full_disk.h"
#include "tests/support/host_builder.h"
#include "tests/support/open_files.h"
#include "tests/support/scratch_host.h"

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Gives the bytes as a vector rather than as records, so that a test can append hand-made records
// behind them before they are written.
std::vector<uint8_t> Entries(const std::vector<rec::FileRecord>& records) {
    return testsupport::AsBytes(testsupport::DirectoryBytes(records));
}

// The date is one number read from the right: a weekday digit, two digits of day, two of month,
// and the year in front. 198706151 is thus weekday 1 (Monday), day 15, month 06, year 1987.
rec::FileRecord Entry(const std::string& name, const std::string& description, int16_t downloads,
                      double date) {
    return testsupport::EntryOf({.name = name,
                                 .description = description,
                                 .downloads = downloads,
                                 .cost = 1,
                                 .date = date,
                                 .time = 120000,
                                 .uploader = "SYSOP"});
}

// Of these values, access decides whether an area is listed: BuildCatalog's argument has to be
// greater than it.
rec::AreaRecord Area(const std::string& description, const std::string& path, uint8_t upload,
                     uint8_t access) {
    return testsupport::AreaOf({.description = description,
                                .path = path,
                                .upload = upload,
                                .access = access,
                                .lastDate = 198703150,
                                .lastTime = 140509});
}

// The catalog split at CRLF; fails on a bare LF or a missing final CRLF.
std::vector<std::string> CatalogLines(const std::filesystem::path& p) {
    auto bytes = ReadBytes(p);
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    size_t start = 0;
    // An empty catalog line gives an empty string, so "a", CRLF, CRLF comes back as "a" and "".
    // Callers rely on this, since blank lines are part of the expected text.
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "unterminated last line";
        // EXPECT_NE does not stop the function, so the loop has to end here. With end at npos, end
        // + 2 would wrap round to 1 and the scan would start again near the front, without end.
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// A host whose areas lie on C:'s root, the home C:\QLM below it, no other drive.
class Catalog : public ::testing::Test {
protected:
    // A member rather than a local of SetUp, because FixClock is given its address and the reading
    // has to outlive SetUp. TearDown passes nullptr before the fixture goes away.
    platform::ClockReading monday{1987, 12, 21, 1, 9, 30, 0, 0};
    testsupport::ScratchHost host;
    std::filesystem::path root; // C:\, where the areas lie
    std::filesystem::path home; // C:\QLM, where the area list lies

    void SetUp() override {
        // A fatal failure inside Make returns only from Make. The macro ends SetUp as well, and
        // gtest then skips the test body but still runs TearDown.
        ASSERT_NO_FATAL_FAILURE(host.Make({.prefix = "qlm-catalog", .cdrom = false}));
        root = host.DriveC();
        home = host.Home();
        headless::Reset();
        headless::FixClock(&monday);
        // The three entries cover a lower-case name with a short stem, a name without a dot and
        // with no description, and a negative download count, which is printed with its sign.
        MakeAreaDir("UP", Entries({Entry("read.me", "Read me first", 5, 198706151),
                                   Entry("DELETED", "", 0, 198706151),
                                   Entry("GAMES123.ZIP", "Twelve games", -3, 198712211)}));
        MakeAreaDir("SYS", Entries({Entry("SECRET.TXT", "Not for callers", 0, 198701014)}));
        MakeAreaDir("EMPTY", std::vector<uint8_t>(50, 0x41)); // a partial record: no entry
        // An area's number is its place in this list, counted from 1, and stays the same when
        // areas before it are left out. Area 3 has no directory on disk and gives one "not
        // available" line; area 4 shares area 1's directory, so the same entries appear under both
        // numbers; area 5 holds no entry and adds no line at all.
        WriteList({Area("Uploads", "C:\\UP", 1, 10), Area("Sysop", "C:\\SYS", 1, 200),
                   Area("Gone", "C:\\GONE", 1, 0), Area("Shared", "C:\\UP", 1, 5),
                   Area("Empty", "C:\\EMPTY", 1, 1)});
    }
    void TearDown() override {
        headless::FixClock(nullptr);
        host.Remove();
    }
    // Tests call this again to replace the list that SetUp wrote.
    void WriteList(const std::vector<rec::AreaRecord>& areas) {
        testsupport::HostBuilder(host).AreaList(areas);
    }
    // The directory of a path on C: with a DIR.QLM of the given bytes.
    void MakeAreaDir(const std::string& relative, const std::vector<uint8_t>& dirQlm) {
        // The size is passed along because records hold zero bytes, at which a plain C string
        // would end.
        testsupport::HostBuilder(host).Directory(
            "C:\\" + relative, std::string_view(reinterpret_cast<const char*>(dirQlm.data()),
                                                 dirQlm.size()));
    }
    std::filesystem::path CatalogFile() const { return home / "CATALOG.NEW"; }
    // The catalog opens the area list for itself and closes it again.
    int ListDescriptors() const { return testsupport::OpenDescriptorsOn(home / "FILEAREA.QLM"); }
};

// The 15 lines that come before the first area. The date in the last line of text comes from the
// fixture's fixed clock, so changing that reading means changing this too.
const std::vector<std::string> kHeader = {
    "                               << Quillmere >>",
    "                    Host Computer Communications Software",
    "",
    "     SysOp: Halden Marsh                     Co-SysOp: Ivy Tremaine   ",
    "     Voice: (555) 014-2290                   Voice: (555) 017-8813",
    "",
    "",
    "Transfer protocols Xmodem{sum}{crc}{1k}, True-Ymodem, Modem7, Telink",
    "Extended support for Windowed-Xmodem, MegaLink, SeaLink, Kermit",
    "Special command support for Omen Tech's ProYam ZCOMM DSZ Zmodem",
    "",
    "",
    "File Catalog Listing: CURRENT AS OF [ Mon. Dec. 21, 1987 ]",
    "",
    "",
};

// An entry takes three lines: number, name and date; then the description; then a blank. An empty
// description keeps its line, so entry 2 ends in two blank ones. Tests count on three lines per
// entry to find their place.
std::vector<std::string> UpEntries(int area) {
    std::string a = "Area #: " + std::to_string(area) + "  File #: ";
    return {a + "1  << READ    .ME >>  Dloads: 5  Date: Mon. June 15, 1987",
            "Read me first",
            "",
            a + "2  << DELETED >>  Dloads: 0  Date: Mon. June 15, 1987",
            "",
            "",
            a + "3  << GAMES123.ZIP >>  Dloads: -3  Date: Mon. Dec. 21, 1987",
            "Twelve games",
            ""};
}

TEST_F(Catalog, ListsTheIncludedAreasLineByLine) {
    // A level of 100 lets in the areas with access 10, 0, 5 and 1 and leaves out area 2 with its
    // 200.
    EXPECT_EQ(catalog::BuildCatalog(100), 0);
    std::vector<std::string> expected = kHeader;
    for (const auto& l : UpEntries(1)) expected.push_back(l);
    expected.push_back("Area #: 3  C:\\GONE\\DIR.QLM not available");
    for (const auto& l : UpEntries(4)) expected.push_back(l);
    auto lines = CatalogLines(CatalogFile());
    // Must be fatal, since the loop below indexes both vectors by the same number.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // These widths are stated apart from kHeader, so trailing blanks lost from the expected text
    // itself would show here too. The first of the two lines ends in three blanks.
    EXPECT_EQ(lines[3].size(), 70u);
    EXPECT_EQ(lines[4].size(), 66u);
}

// The catalog changes no DIR.QLM, so one it may not write is listed as any other.
TEST_F(Catalog, ReadOnlyDirectoryFileIsListed) {
    // Without a further option, permissions replaces the whole mode, so owner read is the one
    // right left.
    std::filesystem::permissions(root / "UP" / "DIR.QLM", std::filesystem::perms::owner_read);
    EXPECT_EQ(catalog::BuildCatalog(100), 0);
    std::vector<std::string> expected = kHeader;
    for (const auto& l : UpEntries(1)) expected.push_back(l);
    expected.push_back("Area #: 3  C:\\GONE\\DIR.QLM not available");
    for (const auto& l : UpEntries(4)) expected.push_back(l);
    EXPECT_EQ(CatalogLines(CatalogFile()), expected);
}

TEST_F(Catalog, AreaOnAReadOnlyDriveIsListed) {
    testsupport::TinyDisk cd;
    // The mount has to come before the directory is made, or DIR.QLM would lie on the host's own
    // disk beneath the mount point.
    if (!cd.Mount(root / "CD", 256))
        GTEST_SKIP() << "this process may not mount a tmpfs (needs root)";
    MakeAreaDir("CD", Entries({Entry("disc.txt", "On the disc", 7, 198712211)}));
    // Only now, with DIR.QLM written, can the disk turn read-only. The area list and the catalog
    // lie in the home directory, outside the mount, and can still be written.
    ASSERT_TRUE(cd.ReadOnly());
    WriteList({Area("CD-ROM", "C:\\CD", 1, 1)});
    EXPECT_EQ(catalog::BuildCatalog(100), 0);
    std::vector<std::string> expected = kHeader;
    expected.insert(expected.end(),
                    {"Area #: 1  File #: 1  << DISC    .TXT >>  Dloads: 7  Date: Mon. Dec. 21, 1987",
                     "On the disc", ""});
    EXPECT_EQ(CatalogLines(CatalogFile()), expected);
}

// An area is listed when its access level is below the lock-out level. Area 4, with access 5, is
// left out at 5 and let in at 6; the pairs 10 and 11, and 200 and 201, test the same edge for
// areas 1 and 2. Area 5 is let in from 2 upward but has no entry to show it.
TEST_F(Catalog, LockOutLevelChoosesTheAreas) {
    struct Case {
        int lockOut;
        std::vector<std::string> firstLines; // the first line of each included area
    };
    const std::string up1 = UpEntries(1)[0], up4 = UpEntries(4)[0];
    const std::string gone = "Area #: 3  C:\\GONE\\DIR.QLM not available";
    const std::string sys =
        "Area #: 2  File #: 1  << SECRET  .TXT >>  Dloads: 0  Date: Thr. Jan. 1, 1987";
    const Case cases[] = {
        {-5, {}},
        {0, {}},
        {1, {gone}},
        {5, {gone}},
        {6, {gone, up4}},
        {10, {gone, up4}},
        {11, {up1, gone, up4}},
        {200, {up1, gone, up4}},
        {201, {up1, sys, gone, up4}},
        {32767, {up1, sys, gone, up4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lock out " + std::to_string(c.lockOut));
        EXPECT_EQ(catalog::BuildCatalog(c.lockOut), 0);
        auto lines = CatalogLines(CatalogFile());
        ASSERT_GE(lines.size(), kHeader.size());
        std::vector<std::string> firsts;
        for (size_t i = kHeader.size(); i < lines.size(); ++i) {
            const std::string& l = lines[i];
            bool areaLine = l.rfind("Area #: ", 0) == 0;
            // The blank after the 1 keeps numbers such as 10 from matching. An area without a
            // directory file has no file number and is found by its message instead.
            bool first = l.find("File #: 1 ") != std::string::npos;
            bool missing = l.find("not available") != std::string::npos;
            if (areaLine && (first || missing)) firsts.push_back(l);
        }
        EXPECT_EQ(firsts, c.firstLines);
    }
}

TEST_F(Catalog, EmptyListWritesNothing) {
    WriteList({});
    WriteBytes(CatalogFile(), {'o', 'l', 'd'});
    // Access levels are one byte, so 256 is above the highest possible one and no area could be
    // left out because of its level.
    EXPECT_EQ(catalog::BuildCatalog(256), 0);
    EXPECT_EQ(ReadBytes(CatalogFile()), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ListDescriptors(), 0);
}

TEST_F(Catalog, ReplacesAnOlderCatalog) {
    WriteBytes(CatalogFile(), std::vector<uint8_t>(100000, 'x'));
    // Level 0 lets in no area, yet the list is not empty, so the heading is still written, unlike
    // with an empty list. The older file is far longer than the heading, so any of it left behind
    // would show up as extra text.
    EXPECT_EQ(catalog::BuildCatalog(0), 0);
    EXPECT_EQ(CatalogLines(CatalogFile()), kHeader);
}

// A catalog that cannot be written whole (a full disk) leaves the older one as it was and no
// work file beside it, and says which DOS error stopped it.
TEST_F(Catalog, FullDiskKeepsTheOlderCatalog) {
    const std::vector<uint8_t> older(3000, 'o');
    WriteBytes(CatalogFile(), older);
    {
        // The inner block ends the limit before the checks that follow.
        testsupport::FileSizeLimit limit(500); // the catalog needs more than 500 bytes
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(catalog::BuildCatalog(256), 101);
    }
    EXPECT_EQ(ReadBytes(CatalogFile()), older);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CATALOG.NEW", "FILEAREA.QLM"}));
    EXPECT_EQ(ListDescriptors(), 0);
}

// An area whose lines take several of the catalog's writes (nearly 1 MB for 7,000 entries):
// every line comes once, in order, across the points where one write ends and the next begins;
// and a disk that fills after the first writes keeps the older catalog.
TEST_F(Catalog, ManyWritesKeepEveryLineInOrder) {
    constexpr int kEntries = 7000;
    std::vector<rec::FileRecord> records;
    std::vector<std::string> expected = kHeader;
    for (int k = 1; k <= kEntries; ++k) {
        char name[16];
        // Gives stems of five characters, such as F0001, which the catalog pads with three blanks
        // to eight before the dot.
        std::snprintf(name, sizeof name, "f%04d.zip", k);
        // The length changes from entry to entry, so the ends of the writes do not keep falling at
        // the same place within a line.
        const std::string description =
            "File " + std::to_string(k) + std::string(size_t(30 + k % 33), '.'); // at most 72
        records.push_back(Entry(name, description, int16_t(k % 300), 198706151));
        char upper[16];
        std::snprintf(upper, sizeof upper, "F%04d", k);
        expected.push_back("Area #: 1  File #: " + std::to_string(k) + "  << " + upper +
                           "   .ZIP >>  Dloads: " + std::to_string(k % 300) +
                           "  Date: Mon. June 15, 1987");
        expected.push_back(description);
        expected.push_back("");
    }
    MakeAreaDir("BIG", Entries(records));
    WriteList({Area("Big", "C:\\BIG", 1, 1)});
    EXPECT_EQ(catalog::BuildCatalog(100), 0);
    ASSERT_GT(std::filesystem::file_size(CatalogFile()), 900000u); // three whole writes and more
    const std::vector<std::string> lines = CatalogLines(CatalogFile());
    ASSERT_EQ(lines.size(), expected.size());
    // Fatal on purpose: one lost line would shift the rest, and there are 21,015 to report.
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // The second build has the same input, so a finished catalog would equal the older one. It is
    // the return code and the missing work file that show it failed, and the comparison that shows
    // nothing was cut short.
    const std::vector<uint8_t> older = ReadBytes(CatalogFile());
    {
        testsupport::FileSizeLimit limit(600000); // past the first two writes of the catalog
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(catalog::BuildCatalog(100), 101);
    }
    EXPECT_EQ(ReadBytes(CatalogFile()), older);
    EXPECT_FALSE(std::filesystem::exists(home / "CATALOG.$$$"));
}

// A name with a dot has its stem padded to eight and is 12 characters at most; the brackets and
// blanks add six, which makes 18. A name without a dot is not padded, and a stem of nine, as in
// ABCDEFGHI.TX, is kept whole.
TEST(CatalogNames, NameFieldIsUpperCasedAndAtMostEighteenCharacters) {
    struct Case {
        const char* name;
        const char* field;
    };
    const Case cases[] = {
        {"READ.ME", "<< READ    .ME >>"},
        {"read.me", "<< READ    .ME >>"},
        {"ABCDEFGH.TXT", "<< ABCDEFGH.TXT >>"},
        {"abcdefgh.txt", "<< ABCDEFGH.TXT >>"},
        {"A.B", "<< A       .B >>"},
        {"README", "<< README >>"},
        {"MOVED", "<< MOVED >>"},
        {"ABCDEFGHI.TX", "<< ABCDEFGHI.TX >>"},
        {"a.txt", "<< A       .TXT >>"},
        {"", "<<  >>"},
    };
    for (const Case& c : cases) {
        std::string field = catalog::CatalogNameField(c.name);
        EXPECT_EQ(field, c.field) << c.name;
        EXPECT_LE(field.size(), 18u) << c.name;
    }
}

} // namespace

// The name field and date of each entry as stored: names of any case and stray bytes behind
// their length, dates of every shape a record can hold, each against the text the rules give.
TEST_F(Catalog, StoredNamesAndDatesAsTheirRulesGive) {
    struct Case {
        // Only a to z are raised: the characters just outside that range, ` and {, and bytes above
        // 0x7F stay as they are. A name that starts with a dot gets a stem of eight blanks, and
        // its extension is cut to three characters.
        std::string name;
        double date;
        const char* field;
        const char* dateText;
    };
    // The literal with \x81 is split because a hex escape takes in every hex digit after it, and
    // the b and e of "ber" are hex digits.
    const std::vector<Case> cases = {
        {"read.me", 198706151, "<< READ    .ME >>", "Mon. June 15, 1987"},
        {"abcdefgh.txt", 198705074, "<< ABCDEFGH.TXT >>", "Thr. May 7, 1987"},
        {"\x81"
         "ber.doc",
         198712314,
         "<< \x81"
         "BER    .DOC >>",
         "Thr. Dec. 31, 1987"},
        {"a`{z.b~", 200001016, "<< A`{Z    .B~ >>", "Sat. Jan. 1, 2000"},
        {"\xE1\xFAz.z", 200001016, "<< \xE1\xFAZ     .Z >>", "Sat. Jan. 1, 2000"},
        {"ABCDEFGHI.TX", 0, "<< ABCDEFGHI.TX >>", "Sun. ??? 0, 0"},
        {"readme", 198713151, "<< README >>", "Mon. ??? 15, 1987"},
        {"X.", 198706157, "<< X       . >>", "??? June 15, 1987"},
        {".profile", 198706151.75, "<<         .PRO >>", "Mon. June 15, 1987"},
        {"A.B", -198706151, "<< A       .B >>", "??? ??? -15, -1987"},
        {"A.B", 1e15, "<< A       .B >>", "Sun. ??? 0, 10000000000"},
        {"A.B", 1e16, "<< A       .B >>", "Sun. ??? 0, 0"},
        {"A.B", 9999906151, "<< A       .B >>", "Mon. June 15, 99999"},
        {"A.B", 99906151, "<< A       .B >>", "Mon. June 15, 999"},
        {"A.B", 0.5, "<< A       .B >>", "Sun. ??? 0, 0"},
    };
    std::vector<rec::FileRecord> records;
    for (const Case& c : cases) records.push_back(Entry(c.name, "d", 1, c.date));
    std::vector<uint8_t> bytes = Entries(records);
    // Two more by hand: a length byte above the capacity reads as 12; bytes behind a length
    // of 6 (".TXT") are not part of the name.
    uint8_t extra[2][rec::kFileRecordSize] = {};
    extra[0][0] = 40;
    std::memcpy(extra[0] + 1, "longname.txtXYZ", 15);
    extra[1][0] = 6;
    std::memcpy(extra[1] + 1, "ABCDEF.TXT", 10);
    // The reference keeps the array type, so sizeof e is the size of a whole record and not of a
    // pointer.
    for (auto& e : extra) bytes.insert(bytes.end(), e, e + sizeof e);
    MakeAreaDir("NAMES", bytes);
    WriteList({Area("Names", "C:\\NAMES", 1, 0)});
    ASSERT_EQ(catalog::BuildCatalog(1), 0);
    auto lines = CatalogLines(CatalogFile());
    // 15 cases and the two made by hand give 17 entries, so 15 + 3 * 17 = 66 lines.
    ASSERT_EQ(lines.size(), kHeader.size() + 3 * (cases.size() + 2));
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string expected = "Area #: 1  File #: " + std::to_string(k + 1) + "  " +
                                     cases[k].field + "  Dloads: 1  Date: " + cases[k].dateText;
        EXPECT_EQ(lines[kHeader.size() + 3 * k], expected) << "entry " << k + 1;
    }
    // The line of entry 16, at index 15 + 3 * 15 = 60; entry 17 follows three lines later.
    const size_t last = kHeader.size() + 3 * cases.size();
    EXPECT_EQ(lines[last], "Area #: 1  File #: 16  << LONGNAME.TXT >>  Dloads: 0  Date: Sun. ??? "
                           "0, 0");
    EXPECT_EQ(lines[last + 3], "Area #: 1  File #: 17  << ABCDEF >>  Dloads: 0  Date: Sun. ??? "
                               "0, 0");
}
