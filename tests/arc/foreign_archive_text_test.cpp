// Description members of archives in other formats than ARC: archives made at run time by zip,
// 7z and tar, an LZH archive written here byte by byte, damaged ones, bombs, and members that
// claim far more than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "arc/foreign_archive_text.h"
#include "arc/foreign_archive_text_testing.h"
#include "tests/arc/arc_test_util.h"
#include "tests/arc/foreign_test_archives.h"
#include "tests/support/resident_size.h"

using namespace arctest;
using arc::ForeignText;
using arc::ForeignTextLimits;
using arc::ForeignTextStatus;
using arc::ReadForeignText;
using testsupport::ResetPeak;
using testsupport::StatusKb;

namespace {

// The order is a preference: FILE_ID.DIZ wins over DESC.SDI wherever the two stand in the archive,
// as BOTH.ZIP and BOTH2.ZIP check. The first name is also the one told when no list of members
// could be read, as with HIDDEN.7Z.
const std::vector<std::string> kNames = {"FILE_ID.DIZ", "DESC.SDI"};

// The names go into a shell command between single quotes, so a name must hold no single quote.
// Their order in a vector is the order on the maker's command line, which the tests on what lies
// before the description rely on.
struct Member {
    std::string name; // may hold a folder: "DOCS/FILE_ID.DIZ"
    std::string content;
};

// Makers see the scratch directory by its host path, the reader sees it as drive C:. The fixture
// keeps both views on one directory, so an archive written as s_.Path("T.LZH") is read as
// C:\T.LZH.
class ForeignArchive : public ::testing::Test {
protected:
    // The members as files of a fresh folder W, for a maker to pack in this order.
    std::string Files(const std::vector<Member>& members) {
        // Make runs many times in one test, so W is emptied first; files or folders of an earlier
        // case could otherwise get in the way of this one's names.
        RunIn(s_.root, "rm -rf W && mkdir W");
        std::string list;
        for (const Member& m : members) {
            const size_t slash = m.name.rfind('/');
            // Only the part before the last slash becomes a folder: "DOCS/FILE_ID.DIZ" needs
            // W/DOCS to exist before the file can be written.
            if (slash != std::string::npos) MakeDirs(s_.Path("W/" + m.name.substr(0, slash)));
            WriteFile(s_.Path("W/" + m.name), m.content);
            list += " '" + m.name + "'";
        }
        return list;
    }
    // An archive made by a program run in W ("zip -q -X OUT", "7z a -bso0 OUT"): OUT is replaced
    // by the archive's path, the member names follow.
    void Make(const std::string& archive, const std::string& maker,
              const std::vector<Member>& members) {
        // Files has to run before the command, since it creates W, the folder the command runs in.
        const std::string list = Files(members);
        std::string command = maker;
        // The command runs one level down in W, hence the "../". Only the first OUT is replaced,
        // and a maker without one makes replace throw, because find then returns npos.
        command.replace(command.find("OUT"), 3, "'../" + archive + "'");
        // zip and 7z add to an archive that already exists, so a leftover of the same name would
        // bring its old members into the new one.
        std::remove(s_.Path(archive).c_str());
        // A failed ASSERT leaves only this function, not the test that called it. Callers
        // therefore wrap Make in ASSERT_NO_FATAL_FAILURE, and Make has to return void.
        ASSERT_EQ(RunIn(s_.Path("W"), command + list + " >/dev/null"), 0) << command;
    }
    ForeignText Read(const std::string& archive, const ForeignTextLimits& limits = {}) {
        return ReadForeignText("C:\\" + archive, kNames, limits);
    }
    Scratch s_;
};

// Blanks at both ends of the first line, an empty line and indented lines are there on purpose:
// the reader must hand the text back byte for byte, with nothing trimmed or joined.
const std::string kDiz = "  SUPER ZIP v2.0  \r\n\r\n  The finest packer\r\n  for the sysop.\r\n";
// The first bytes of LongDescription() up to the 72nd character that is no blank, where the
// description is full: 25 + 25 and 22 of the third line.
const std::string kLongStart =
    "Line 01 of a long description.\r\nLine 02 of a long description.\r\n"
    "Line 03 of a long descripti";

// The maker is a key for Maker, which knows more kinds than the three named here. The member is
// expected as kNames spells it, so file_id.diz in LOWER.ZIP is told as FILE_ID.DIZ. The bytes are
// empty for a status other than kRead, and also for a description that is itself empty.
struct Case {
    const char* what;
    const char* archive;
    const char* maker; // "zip", "7z", "tar"
    std::vector<Member> members;
    ForeignTextStatus status;
    const char* member; // the name told
    std::string bytes;
    bool cut;
};

std::string Maker(const std::string& kind, const std::string& sevenZip) {
    if (kind == "zip") return "zip -q -X OUT";
    if (kind == "zip0") return "zip -q -X -0 OUT";
    if (kind == "zipP") return "zip -q -X -P secret OUT";
    if (kind == "7z") return sevenZip + " a -bso0 -bsp0 OUT";
    if (kind == "7zP") return sevenZip + " a -bso0 -bsp0 -psecret OUT";
    // With -mhe=on the list of names is encrypted too, so the reader cannot see that a FILE_ID.DIZ
    // is there. With -psecret alone the name is readable and only the data is closed.
    if (kind == "7zPH") return sevenZip + " a -bso0 -bsp0 -psecret -mhe=on OUT";
    if (kind == "tgz") return "tar -czf OUT";
    // binutils' ar: with D (Debian's default) a member's mode holds no file type, with U it does.
    if (kind == "arD") return "ar rcD OUT";
    if (kind == "arU") return "ar rcU OUT";
    // This serves "tar" and also any kind not listed above, so a mistyped kind yields a plain tar
    // instead of an error.
    return "tar -cf OUT";
}

TEST_F(ForeignArchive, ArchivesMadeByZip7zAndTar) {
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    const std::string sevenZip = SevenZipProgram();
    if (sevenZip.empty()) GTEST_SKIP() << "7z is not installed";
    // These bytes must come back unchanged. The 0x1A in the middle is the DOS end-of-file mark,
    // and the text after it has to survive as well.
    const std::string ctrl = "Bell\a and\x1b[1m escape\f feed\tTab\x1a end\r\n";
    // The sizes are set around a bound of 1 MiB, 1,048,576 bytes. HUGE.ZIP holds one byte more and
    // is too large. In a solid 7-Zip block or a compressed tar the members before the description
    // must be decoded to reach it, so 512 KiB passes and 2 MiB is over the limit. A plain tar has
    // nothing to decode, so the same 2 MiB does no harm there.
    const std::vector<Case> cases = {
        {"multi-line, behind another member",
         "MULTI.ZIP",
         "zip",
         {{"TOOL.EXE", "MZ tool"}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"stored",
         "STORED.ZIP",
         "zip0",
         {{"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"name in lower case",
         "LOWER.ZIP",
         "zip",
         {{"file_id.diz", "lower\r\n"}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         "lower\r\n",
         false},
        {"over-long",
         "LONG.ZIP",
         "zip",
         {{"FILE_ID.DIZ", LongDescription()}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kLongStart,
         true},
        {"control bytes",
         "CTRL.ZIP",
         "zip",
         {{"FILE_ID.DIZ", ctrl}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         ctrl,
         false},
        {"DESC.SDI alone",
         "SDI.ZIP",
         "zip",
         {{"DESC.SDI", "from the sdi\r\n"}},
         ForeignTextStatus::kRead,
         "DESC.SDI",
         "from the sdi\r\n",
         false},
        {"DESC.SDI first, FILE_ID.DIZ after it",
         "BOTH.ZIP",
         "zip",
         {{"DESC.SDI", "sdi\r\n"}, {"X.TXT", "x"}, {"FILE_ID.DIZ", "diz\r\n"}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         "diz\r\n",
         false},
        {"FILE_ID.DIZ first, DESC.SDI after it",
         "BOTH2.ZIP",
         "zip",
         {{"FILE_ID.DIZ", "diz\r\n"}, {"DESC.SDI", "sdi\r\n"}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         "diz\r\n",
         false},
        {"empty FILE_ID.DIZ",
         "EMPTY.ZIP",
         "zip",
         {{"FILE_ID.DIZ", ""}, {"X.TXT", "x"}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         "",
         false},
        {"none",
         "NONE.ZIP",
         "zip",
         {{"README.TXT", "read me"}},
         ForeignTextStatus::kNoMember,
         "",
         "",
         false},
        {"only in a folder",
         "FOLDER.ZIP",
         "zip",
         {{"DOCS/FILE_ID.DIZ", "in docs\r\n"}},
         ForeignTextStatus::kNoMember,
         "",
         "",
         false},
        {"encrypted",
         "SECRET.ZIP",
         "zipP",
         {{"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kEncrypted,
         "FILE_ID.DIZ",
         "",
         false},
        {"over 1 MB",
         "HUGE.ZIP",
         "zip",
         {{"FILE_ID.DIZ", std::string((1 << 20) + 1, 'A')}},
         ForeignTextStatus::kTooLarge,
         "FILE_ID.DIZ",
         "",
         false},
        {"7-Zip, solid",
         "MULTI.7Z",
         "7z",
         {{"A.TXT", "first"}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"7-Zip, over-long",
         "LONG.7Z",
         "7z",
         {{"FILE_ID.DIZ", LongDescription()}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kLongStart,
         true},
        // The size the library fails to move past (see the second walk).
        {"7-Zip, 128 KiB before it",
         "EVEN.7Z",
         "7z",
         {{"A.BIN", std::string(128 << 10, '\0')}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"7-Zip, half a megabyte before it",
         "HALF.7Z",
         "7z",
         {{"A.BIN", std::string(512 << 10, '\0')}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"7-Zip, 2 MB to decode before it",
         "SOLID.7Z",
         "7z",
         {{"A.BIN", std::string(2 << 20, '\0')}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kOverLimit,
         "FILE_ID.DIZ",
         "",
         false},
        {"7-Zip, 2 MB and no description",
         "BIG.7Z",
         "7z",
         {{"A.BIN", std::string(2 << 20, '\0')}, {"B.TXT", "b"}},
         ForeignTextStatus::kNoMember,
         "",
         "",
         false},
        {"7-Zip, encrypted member",
         "SECRET.7Z",
         "7zP",
         {{"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kEncrypted,
         "FILE_ID.DIZ",
         "",
         false},
        {"7-Zip, encrypted list",
         "HIDDEN.7Z",
         "7zPH",
         {{"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kEncrypted,
         "FILE_ID.DIZ",
         "",
         false},
        {"tar",
         "PLAIN.TAR",
         "tar",
         {{"A.BIN", std::string(2 << 20, 'x')}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"compressed tar",
         "SMALL.TGZ",
         "tgz",
         {{"A.TXT", "a"}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"ar, deterministic",
         "DET.A",
         "arD",
         {{"TOOL.EXE", "MZ tool"}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"ar, with modes",
         "MODES.A",
         "arU",
         {{"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kRead,
         "FILE_ID.DIZ",
         kDiz,
         false},
        {"compressed tar, 2 MB before it",
         "BIG.TGZ",
         "tgz",
         {{"A.BIN", std::string(2 << 20, '\0')}, {"FILE_ID.DIZ", kDiz}},
         ForeignTextStatus::kOverLimit,
         "FILE_ID.DIZ",
         "",
         false},
    };
    for (const Case& c : cases) {
        // An archive that cannot be made ends the whole test, while a wrong reading below is only
        // recorded, so one run shows the failures of the remaining cases too.
        ASSERT_NO_FATAL_FAILURE(Make(c.archive, Maker(c.maker, sevenZip), c.members)) << c.what;
        ForeignText t = Read(c.archive);
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_EQ(t.member, c.member) << c.what;
        EXPECT_EQ(t.bytes, c.bytes) << c.what;
        EXPECT_EQ(t.cut, c.cut) << c.what;
        // The bound holds whatever the outcome: a reading given up as kOverLimit must have stopped
        // by 1,048,576 decoded bytes, not noticed the excess afterwards.
        EXPECT_LE(t.decoded, uint64_t(1 << 20)) << c.what;
    }
}

// Reads a little-endian number: the bytes 0B 00 give 11, the length of "FILE_ID.DIZ". The casts to
// uint8_t keep a byte of 0x80 or more from being sign-extended where char is signed. Both bytes
// must lie inside the string.
uint32_t Get16(const std::string& s, size_t at) {
    return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8;
}
// Overwrites four bytes in place, low byte first: 1000 is 0x3E8 and becomes E8 03 00 00. The
// string never grows, so offsets found before the call stay valid after it, and the four bytes
// must already exist.
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}
// A ZIP member's local header: signature, versions, flags, method, time, date, CRC at 14, sizes
// at 18 (compressed) and 22, name length at 26, extra length at 28, the name at 30.
constexpr size_t kCompressedAt = 18, kSizeAt = 22, kLocalHeader = 30;
// Finds a member by walking the local signatures from the front. The central directory's entries
// carry another signature, so a patch made at this offset changes the local header and leaves the
// directory's copy as it was.
size_t LocalHeader(const std::string& zip, const std::string& name) {
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 1)) {
        // The length is compared as well as the bytes, so a longer name that merely begins with
        // the wanted one is not taken for it.
        if (Get16(zip, at + 26) == name.size() && zip.compare(at + 30, name.size(), name) == 0)
            return at;
    }
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // the caller goes on with offset 0. That is also the proper answer for a first member; only
    // the recorded failure tells the two apart.
    ADD_FAILURE() << name << " not in the archive";
    return 0;
}
// The name and the extra field have varying lengths, so both are read from the header. A first
// member X.TXT without an extra field has its data at 0 + 30 + 5 + 0 = 35.
size_t DataOf(const std::string& zip, const std::string& name) {
    const size_t at = LocalHeader(zip, name);
    return at + kLocalHeader + Get16(zip, at + 26) + Get16(zip, at + 28);
}

TEST_F(ForeignArchive, LzhWrittenByteByByte) {
    WriteFile(s_.Path("T.LZH"), LzhStoredMember("README.TXT", "read me first") +
                                    LzhStoredMember("FILE_ID.DIZ", kDiz) + LzhEnd());
    ForeignText t = Read("T.LZH");
    EXPECT_EQ(t.status, ForeignTextStatus::kRead);
    EXPECT_EQ(t.member, "FILE_ID.DIZ");
    EXPECT_EQ(t.bytes, kDiz);
    // A wrong CRC-16 tells the member's text is damaged.
    std::string bad = LzhStoredMember("FILE_ID.DIZ", kDiz) + LzhEnd();
    // The member is stored and keeps its length, so the checksum is the only thing that can give
    // the change away.
    bad[bad.find("SUPER")] = 's';
    WriteFile(s_.Path("BAD.LZH"), bad);
    EXPECT_EQ(Read("BAD.LZH").status, ForeignTextStatus::kDamaged);
}

// Files that are no archive of a format read here, and archives damaged after they were made.
TEST_F(ForeignArchive, DamagedAndOtherFiles) {
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    const std::string sevenZip = SevenZipProgram();
    if (sevenZip.empty()) GTEST_SKIP() << "7z is not installed";
    // Unlike the outer Case, bytes here is the content of the file to read. The expected text is
    // not a field, because it is empty for the whole table.
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        ForeignTextStatus status;
        const char* member;
    };
    // The name decides between two answers for content no format takes: 64 times 'x' called
    // BAD.ZIP is a damaged archive, while plain text called README.TXT is no archive. The ARC
    // bytes need their explicit length of 2, or the string would end before the zero.
    std::vector<Case> cases = {
        {"text", "README.TXT", "Just a text file.\r\n", ForeignTextStatus::kNotArchive, ""},
        {"empty", "EMPTY.DAT", "", ForeignTextStatus::kNotArchive, ""},
        {"no archive, named one", "BAD.ZIP", std::string(64, 'x'), ForeignTextStatus::kDamaged,
         "FILE_ID.DIZ"},
        {"an ARC archive by another name", "OLD.PAK", std::string("\x1a\x00", 2),
         ForeignTextStatus::kArc, ""},
    };

    ASSERT_NO_FATAL_FAILURE(
        Make("S.ZIP", "zip -q -X -0 OUT", {{"X.TXT", "x"}, {"FILE_ID.DIZ", kDiz}}));
    const std::string stored = ReadFile(s_.Path("S.ZIP"));
    std::string flipped = stored;
    // The member is stored, so this offset is a character of the text: offset 5 of kDiz is the E
    // of SUPER, which becomes e. Sizes and structure stay right and only the CRC disagrees.
    flipped[DataOf(stored, "FILE_ID.DIZ") + 5] ^= 0x20;
    cases.push_back({"a byte of a stored member flipped", "FLIP.ZIP", flipped,
                     ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});
    // Twenty bytes are exactly the first line of kDiz with its CR LF. What is left looks like a
    // complete short text, yet it must be told as damaged and not handed over.
    cases.push_back({"cut in the member", "CUT.ZIP",
                     stored.substr(0, DataOf(stored, "FILE_ID.DIZ") + 20),
                     ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});
    std::string claims = stored;
    // Offsets found in the untouched archive fit the copy, as the patches keep its length. Both
    // sizes change together because a stored member has them equal. The value stops one short of
    // 0xFFFFFFFF, which in ZIP means that the real size stands in a ZIP64 field.
    Put32(claims, LocalHeader(stored, "FILE_ID.DIZ") + kSizeAt, 0xFFFFFFFE);
    Put32(claims, LocalHeader(stored, "FILE_ID.DIZ") + kCompressedAt, 0xFFFFFFFE);
    cases.push_back({"the member claims 4 GB", "CLAIM.ZIP", claims, ForeignTextStatus::kTooLarge,
                     "FILE_ID.DIZ"});
    std::string before = stored;
    // Here the description itself is intact, but passing X.TXT by its claimed size leads far
    // beyond the end of the file. The outcome is damage, not kTooLarge, which is kept for the
    // description's own size.
    Put32(before, LocalHeader(stored, "X.TXT") + kSizeAt, 0xFFFFFFFE);
    Put32(before, LocalHeader(stored, "X.TXT") + kCompressedAt, 0xFFFFFFFE);
    cases.push_back({"the member before it claims 4 GB", "BEFORE.ZIP", before,
                     ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});

    ASSERT_NO_FATAL_FAILURE(
        Make("D.ZIP", "zip -q -X -9 OUT", {{"FILE_ID.DIZ", LongDescription()}}));
    std::string deflated = ReadFile(s_.Path("D.ZIP"));
    // Whether the flipped bits break the deflate stream or merely decode to other text, the answer
    // must be the same: damaged, with none of the text decoded so far.
    deflated[DataOf(deflated, "FILE_ID.DIZ") + 3] ^= 0x55;
    cases.push_back({"a byte of a deflated member flipped", "DFLIP.ZIP", deflated,
                     ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});

    // Megabytes of zeros that claim to be 1,000 bytes, then 1,000,000: both are found out, the
    // second once the bound is reached.
    ASSERT_NO_FATAL_FAILURE(
        Make("Z.ZIP", "zip -q -X -9 OUT", {{"FILE_ID.DIZ", std::string(8 << 20, '\0')}}));
    const std::string zeros = ReadFile(s_.Path("Z.ZIP"));
    // Both claims lie below 1,048,576, so neither can be refused as too large by its header alone;
    // the lie shows only in decoding the 8 MiB. The compressed size is left true, so the packed
    // stream itself is whole.
    for (uint32_t claim : {1000u, 1000000u}) {
        std::string bomb = zeros;
        Put32(bomb, LocalHeader(zeros, "FILE_ID.DIZ") + kSizeAt, claim);
        cases.push_back({"a bomb", claim == 1000 ? "BOMB1.ZIP" : "BOMB2.ZIP", bomb,
                         ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});
    }

    ASSERT_NO_FATAL_FAILURE(Make("S.7Z", sevenZip + " a -bso0 -bsp0 OUT",
                                 {{"A.TXT", LongDescription()}, {"FILE_ID.DIZ", kDiz}}));
    const std::string seven = ReadFile(s_.Path("S.7Z"));
    std::string packed = seven;
    packed[40] ^= 0x10; // in the packed stream, which follows the 32-byte signature header
    cases.push_back({"7-Zip, a byte of the packed data flipped", "FLIP.7Z", packed,
                     ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});
    // A 7-Zip archive keeps its list of members at the end, so half of the file has lost the
    // names. The expected member is then just the first of kNames.
    cases.push_back({"7-Zip, cut short", "CUT.7Z", seven.substr(0, seven.size() / 2),
                     ForeignTextStatus::kDamaged, "FILE_ID.DIZ"});

    for (const Case& c : cases) {
        WriteFile(s_.Path(c.file), c.bytes);
        ForeignText t = Read(c.file);
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_EQ(t.member, c.member) << c.what;
        // Damage found late must not leave the part already decoded in the result.
        EXPECT_EQ(t.bytes, "") << c.what;
        EXPECT_LE(t.decoded, uint64_t(1 << 20)) << c.what;
    }
}

// The inputs the fuzz target starts from (made by tests/arc/fuzz/make_foreign_seeds.sh
// with the members written out here) and those it found a fault with, read as import reads an
// upload: each gives the outcome written for it, and every kept input has one.
TEST_F(ForeignArchive, FuzzInputsReadAsMade) {
    namespace fs = std::filesystem;
    // QLM_SOURCE_DIR must be set to the root of the source tree: the result of getenv goes
    // straight into a path, which takes no null pointer.
    const fs::path fuzz = fs::path(std::getenv("QLM_SOURCE_DIR")) / "tests/arc/fuzz";
    struct Outcome {
        ForeignTextStatus status;
        const char* member;
        std::string bytes;
        bool cut;
    };
    const Outcome diz{ForeignTextStatus::kRead, "FILE_ID.DIZ", kDiz, false};
    const Outcome overLimit{ForeignTextStatus::kOverLimit, "FILE_ID.DIZ", "", false};
    const Outcome encrypted{ForeignTextStatus::kEncrypted, "FILE_ID.DIZ", "", false};
    // The keys are the folder and file name as the loop below builds them. An input added to
    // either folder needs its entry here, or the test fails.
    const std::map<std::string, Outcome> outcomes = {
        // 2 MB of zeros before the description, in a solid block and compressed whole.
        {"foreign_seeds/big-before.7z", overLimit},
        {"foreign_seeds/big-before.tgz", overLimit},
        {"foreign_seeds/deflated.zip", diz},
        {"foreign_seeds/diz.a", diz},
        {"foreign_seeds/diz.tar.bz2", diz},
        {"foreign_seeds/diz.tar.xz", diz},
        {"foreign_seeds/diz.tar.zst", diz},
        {"foreign_seeds/encrypted.zip", encrypted},
        {"foreign_seeds/hidden-list.7z", encrypted},
        {"foreign_seeds/long.zip", {ForeignTextStatus::kRead, "FILE_ID.DIZ", kLongStart, true}},
        {"foreign_seeds/mszip.cab", diz},
        {"foreign_seeds/plain.tar", diz},
        {"foreign_seeds/sdi.tar.gz",
         {ForeignTextStatus::kRead, "DESC.SDI", "From the SDI.\r\n", false}},
        {"foreign_seeds/solid.7z", diz},
        {"foreign_seeds/stored.cab", diz},
        {"foreign_seeds/stored.lzh", diz},
        {"foreign_seeds/stored.rar", diz},
        // DESC.SDI, then FILE_ID.DIZ: the second is taken.
        {"foreign_seeds/stored.rar5", diz},
        {"foreign_seeds/stored.zip", diz},
    };
    int inputs = 0;
    for (const char* folder : {"foreign_seeds", "foreign_findings"}) {
        // A folder that is absent is passed over, but outcomes written for its files are then
        // missing from the count at the end.
        if (!fs::exists(fuzz / folder)) continue;
        for (const auto& e : fs::directory_iterator(fuzz / folder)) {
            const std::string key = std::string(folder) + "/" + e.path().filename().string();
            const auto it = outcomes.find(key);
            if (it == outcomes.end()) {
                ADD_FAILURE() << key << " has no outcome written out";
                continue;
            }
            // The inputs are all read under one name, so a 7z, cab or rar file has to be
            // recognised by its content, and the .ZIP ending must not mislead the reader.
            WriteFile(s_.Path("UPLOAD.ZIP"), ReadFile(e.path().string()));
            const ForeignText t = Read("UPLOAD.ZIP");
            EXPECT_EQ(t.status, it->second.status) << key;
            EXPECT_EQ(t.member, it->second.member) << key;
            EXPECT_EQ(t.bytes, it->second.bytes) << key;
            EXPECT_EQ(t.cut, it->second.cut) << key;
            ++inputs;
        }
    }
    // The loop catches a file without an outcome; this catches an outcome whose file is gone,
    // which would otherwise pass unseen.
    EXPECT_EQ(inputs, int(outcomes.size()));
}

// Members of 64 MB that decode from a few kilobytes, or that claim 4 GB: none of them costs
// more than a fixed amount, the bound's megabyte and the library's buffers (2.5 MB measured;
// 16 MB allowed, a quarter of what the bombs would need).
TEST_F(ForeignArchive, BombsCostAFixedAmountOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory hides the reader's";
#endif
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    const std::string sevenZip = SevenZipProgram();
    if (sevenZip.empty()) GTEST_SKIP() << "7z is not installed";
    // The measurement needs a peak that can be reset and read back. Where the system offers
    // neither, the test is skipped, since a peak left from earlier work would say nothing about
    // the reader.
    if (!ResetPeak() || StatusKb("VmHWM:") < 0) GTEST_SKIP() << "no peak resident size here";
    // This buffer stays resident during the measurements, but it is already part of the level
    // taken before a reading and so does not count as growth.
    const std::string zeros(64 << 20, '\0');
    struct Case {
        const char* what;
        const char* archive;
        ForeignTextStatus status;
    };
    // In PASS.ZIP the members are compressed one by one, so the zeros can be skipped without
    // decoding. MEGA.7Z must decode them, and its 1,000,000 zeros and 61 bytes of description
    // still fit under 1,048,576.
    const std::vector<Case> cases = {
        {"64 MB of zeros claiming 1,000,000 bytes", "BOMB.ZIP", ForeignTextStatus::kDamaged},
        {"a member claiming 4 GB", "CLAIM.ZIP", ForeignTextStatus::kTooLarge},
        {"64 MB of zeros before it, passed over", "PASS.ZIP", ForeignTextStatus::kRead},
        {"64 MB of zeros before it in a solid block", "SOLID.7Z", ForeignTextStatus::kOverLimit},
        {"64 MB of zeros before it, compressed whole", "WHOLE.TGZ", ForeignTextStatus::kOverLimit},
        {"1,000,000 zeros decoded before it", "MEGA.7Z", ForeignTextStatus::kRead},
    };
    ASSERT_NO_FATAL_FAILURE(Make("BOMB.ZIP", "zip -q -X -9 OUT", {{"FILE_ID.DIZ", zeros}}));
    std::string bomb = ReadFile(s_.Path("BOMB.ZIP"));
    // Only the size the member claims is lowered; the stream still unpacks to 64 MiB. A claim of
    // 1,000,000 gets past a check of the header, so the reader has to stop during decoding.
    Put32(bomb, LocalHeader(bomb, "FILE_ID.DIZ") + kSizeAt, 1000000);
    WriteFile(s_.Path("BOMB.ZIP"), bomb);
    ASSERT_NO_FATAL_FAILURE(Make("CLAIM.ZIP", "zip -q -X -0 OUT", {{"FILE_ID.DIZ", kDiz}}));
    std::string claim = ReadFile(s_.Path("CLAIM.ZIP"));
    Put32(claim, LocalHeader(claim, "FILE_ID.DIZ") + kSizeAt, 0xFFFFFFFE);
    Put32(claim, LocalHeader(claim, "FILE_ID.DIZ") + kCompressedAt, 0xFFFFFFFE);
    WriteFile(s_.Path("CLAIM.ZIP"), claim);
    ASSERT_NO_FATAL_FAILURE(
        Make("PASS.ZIP", "zip -q -X -9 OUT", {{"A.BIN", zeros}, {"FILE_ID.DIZ", kDiz}}));
    ASSERT_NO_FATAL_FAILURE(Make("SOLID.7Z", sevenZip + " a -bso0 -bsp0 OUT",
                                 {{"A.BIN", zeros}, {"FILE_ID.DIZ", kDiz}}));
    ASSERT_NO_FATAL_FAILURE(
        Make("WHOLE.TGZ", "tar -czf OUT", {{"A.BIN", zeros}, {"FILE_ID.DIZ", kDiz}}));
    ASSERT_NO_FATAL_FAILURE(Make("MEGA.7Z", sevenZip + " a -bso0 -bsp0 OUT",
                                 {{"A.BIN", std::string(1000000, '\0')}, {"FILE_ID.DIZ", kDiz}}));
    for (const Case& c : cases) {
        // The peak only rises until it is reset. Without this, a case would be charged with the
        // memory of the case before it or of making the archives.
        ASSERT_TRUE(ResetPeak());
        const long before = StatusKb("VmRSS:");
        ForeignText t = Read(c.archive);
        // The growth is the peak during the reading less the resident size just before it, both in
        // KB. Taking the peak also catches a large buffer that was freed again before Read
        // returned.
        const long grown = StatusKb("VmHWM:") - before;
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_LE(t.decoded, uint64_t(1 << 20)) << c.what;
        EXPECT_LT(grown, 16 * 1024) << c.what << ": " << grown << " KB";
    }
}

// The time limit is a backstop only: one already passed stops the reading at once.
TEST_F(ForeignArchive, TimeLimit) {
    WriteFile(s_.Path("T.LZH"), LzhStoredMember("FILE_ID.DIZ", kDiz) + LzhEnd());
    ForeignTextLimits limits;
    // A negative limit puts the deadline in the past before the reading starts, so the outcome
    // does not depend on the speed of the machine. The archive is otherwise one that reads well.
    limits.milliseconds = -1;
    ForeignText t = Read("T.LZH", limits);
    EXPECT_EQ(t.status, ForeignTextStatus::kTimedOut);
    EXPECT_EQ(t.member, "FILE_ID.DIZ");
}

// Where the library does not load, or lacks a function the reader calls, the reader answers
// for each file as for one that no format takes: damaged where the name says archive, else no
// archive; an ARC archive still goes to the ARC reader. Once it loads, the same file reads.
TEST_F(ForeignArchive, WithoutTheLibrary) {
    // The loaded library is state shared by the whole process. The destructor brings the usual one
    // back on any way out of the test, so that later tests do not run without it.
    struct Reload {
        ~Reload() { arc::LoadForeignArchiveLibrary(nullptr); }
    } reload;
    const std::string lzh = LzhStoredMember("FILE_ID.DIZ", kDiz) + LzhEnd();
    // The same bytes go under two names, so a difference between the two answers can come only
    // from the name.
    WriteFile(s_.Path("T.LZH"), lzh);
    WriteFile(s_.Path("T.DAT"), lzh);
    WriteFile(s_.Path("OLD.PAK"), std::string("\x1a\x00", 2));
    struct Case {
        const char* file;
        ForeignTextStatus status;
        const char* member;
    };
    const Case cases[] = {
        {"T.LZH", ForeignTextStatus::kDamaged, "FILE_ID.DIZ"},
        {"T.DAT", ForeignTextStatus::kNotArchive, ""},
        {"OLD.PAK", ForeignTextStatus::kArc, ""},
    };
    // No such library; a library without the functions.
    for (const char* soname : {"libqlm-absent.so.0", "libc.so.6"}) {
        // The first name fails to load at all. The second loads but has none of the archive
        // functions, so it checks that the reader looks them up before it relies on the library.
        arc::LoadForeignArchiveLibrary(soname);
        for (const Case& c : cases) {
            const ForeignText t = Read(c.file);
            EXPECT_EQ(t.status, c.status) << soname << ", " << c.file;
            EXPECT_EQ(t.member, c.member) << soname << ", " << c.file;
            EXPECT_EQ(t.bytes, "") << soname << ", " << c.file;
            // Zero shows that the answer came without decoding anything, even for the LZH file
            // that reads well once the library is back.
            EXPECT_EQ(t.decoded, 0u) << soname << ", " << c.file;
        }
    }
    // The library is loaded here, ahead of the guard, because the recovery is itself under test:
    // two failed loads must not keep a later one from working. OLD.PAK is left out below, as its
    // answer does not depend on the library.
    arc::LoadForeignArchiveLibrary(nullptr);
    for (const char* file : {"T.LZH", "T.DAT"}) {
        const ForeignText t = Read(file);
        EXPECT_EQ(t.status, ForeignTextStatus::kRead) << file;
        EXPECT_EQ(t.member, "FILE_ID.DIZ") << file;
        EXPECT_EQ(t.bytes, kDiz) << file;
    }
}

} // namespace
