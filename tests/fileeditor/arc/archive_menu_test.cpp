// The archive menu on the headless console: naming the archive, the member list and its pages,
// extraction, MAKE, READ, and the member names that are never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fileeditor/arc/archive.h"
#include "fileeditor/arc/archive_extract.h"
#include "fileeditor/arc/archive_menu.h"
#include "fileeditor/directory/open_directory.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/file_record.h"
#include "screen/screen.h"
#include "tests/arc/arc_test_encoder.h"
#include "tests/arc/arc_test_util.h"
#include "tests/support/full_disk.h"
#include "tests/support/headless_session.h"
#include "tests/support/host_builder.h"

using namespace arctest;
namespace fs = std::filesystem;

namespace {

// Thrown by the exit handler that SetUp installs, so a program exit unwinds to the test instead of
// ending the test process. what() carries the code and the exit text together; the full-disk test
// compares that whole string, so a change of the wording here changes what it expects.
struct ProgramEnded : std::runtime_error {
    ProgramEnded(int code, const std::string& text)
        : std::runtime_error("program ended " + std::to_string(code) + ": " + text) {}
};
// Thrown by NextStage when the program asks for a key and no stage is left. A menu that stays open
// longer than its script foresees then fails the test instead of waiting for input that never
// comes.
struct KeysUsedUp : std::runtime_error {
    KeysUsedUp() : std::runtime_error("keys used up") {}
};

const std::string kEnter = "\r";
// An extended key as DOS delivers it: a zero byte, then the scan code. The string is built from a
// character list because a C string literal would end at the zero.
std::string Ext(uint8_t scan) { return std::string{'\0', char(scan)}; }
const std::string kRight = Ext(headless::kRight);
const std::string kLeft = Ext(headless::kLeft);
const std::string kPgDn = Ext(headless::kPgDn);

// Menu keys from the item the bar starts on to the wanted one.
std::string Pick(int from, int to) {
    // The bar has seven items numbered from 1: EXTRACT, GET-ONE, MAKE, READ, PgUp, PgDn, EXITS.
    // Only the right arrow is used, and the bar wraps from 7 to 1: from 6 to 1 is (1 - 6 + 7) % 7
    // = 2 steps, from 5 to 7 is 2, and from an item to itself is 0, which leaves just Enter. A
    // wrong start item picks a wrong command, so each caller must know where the last command left
    // the bar.
    std::string k;
    for (int i = 0; i < (to - from + 7) % 7; ++i) k += kRight;
    return k + kEnter;
}

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return s;
}

// Takes off trailing blanks only. Leading ones stay, so a comparison still checks the column at
// which a row's text starts.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Runs the real menu on the headless console from a script. The menu runs inside the test's own
// call: when its keys run out, the console calls NextStage, which looks at the screen at the very
// moment the program waits for a key and then supplies the next keys.
class ArchiveMenu : public ::testing::Test {
protected:
    // The exhausted-keys and exit handlers are set only here. Restart and the tests that loop call
    // headless::Reset again without setting them anew, so the stages and ProgramEnded depend on
    // both handlers outlasting a Reset.
    void SetUp() override {
        headless::Reset();
        headless::OnKeysExhausted([this] { NextStage(); });
        platform::OnExit([](int code, const std::string& text) { throw ProgramEnded(code, text); });
        scr::ScreenInit();
        MakeDirs(s.Path("AREA"));
        fe::arc::ClearArchiveError();
    }
    // Some tests open the area's DIR.QLM. The open directory is program-wide state that the next
    // test would otherwise find still open.
    void TearDown() override { fe::dir::CloseDirectory(); }

    // From here on, the text of every message box while it is up (each stays 3 seconds).
    void RecordBoxes() {
        // The length of the pause tells a message box from other waits. The text has to be taken
        // during the pause, because the box is gone from the screen once it is over.
        headless::OnPause([this](unsigned ms) {
            if (ms == 3000) boxes.push_back(BoxText());
        });
    }
    // Prepares a second menu run within one test: fresh screen, no stages, no recorded boxes, and
    // the box recorder set again after the Reset. Files in the area stay, so a test can go on from
    // what the first run left.
    void Restart() {
        headless::Reset();
        scr::ScreenInit();
        stages.clear();
        next = 0;
        boxes.clear();
        RecordBoxes();
    }

    // Staged keys: when the script runs out, the next check runs and its keys follow.
    void Stage(std::function<void()> check, std::string keys) {
        // The first stage added runs when the keys given to Run are used up, and the others follow
        // in order. A null check is allowed where only keys are needed.
        stages.push_back({std::move(check), std::move(keys)});
    }
    void NextStage() {
        if (next >= stages.size()) throw KeysUsedUp();
        // The index moves on before the check runs. The reference points into the vector, so a
        // check must not call Stage itself: growing the vector could move the element away while
        // it is in use.
        auto& st = stages[next++];
        if (st.first) st.first();
        headless::Keys(st.second);
    }
    // The first keys answer the question for the archive, by name or by entry number. The call
    // returns when the menu is left; a stage still waiting then means the menu closed too early.
    // When ProgramEnded or KeysUsedUp flies out of the menu, the count is not checked.
    void Run(const std::string& first) {
        headless::Keys(first);
        fe::arc::OpenArchiveMenu(kArea, fe::dir::OpenDirectoryFile());
        EXPECT_EQ(next, stages.size()) << "stages left over";
    }
    void Archive(const std::string& name, const std::string& bytes) {
        WriteFile(s.Path("AREA/" + name), bytes);
    }
    // A directory iterator gives names in no fixed order, so they are sorted; expected lists in
    // the tests must be written in sorted order too.
    std::vector<std::string> AreaFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(s.Path("AREA")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The DOS path given to the program. The tests reach the same directory on the host through
    // s.Path("AREA").
    const std::string kArea = "C:\\AREA";
    Scratch s;
    // Pairs of a check and the keys that follow it. The member next is the index of the first pair
    // that has not run.
    std::vector<std::pair<std::function<void()>, std::string>> stages;
    size_t next = 0;
    std::vector<std::string> boxes;
};

using Texts = std::vector<std::string>;

// Stored members M01.TXT, M02.TXT and so on, with two-digit numbers so that each name starts in
// the same form that ExpectListed looks for, and the end marker after the last.
std::string Members(int count) {
    std::string a;
    for (int i = 1; i <= count; ++i) {
        std::string n = std::string(i < 10 ? "M0" : "M") + std::to_string(i) + ".TXT";
        a += EncodeMember(n, 2, "member " + std::to_string(i));
    }
    return a + EndMarker();
}

// Checks only the first seven columns of each row, the number and the start of the name: member 1
// is " 1: M01" and member 16 is "16: M16". It holds for numbers up to 99.
void ExpectListed(int fromRow, int first, int last) {
    for (int n = first, row = fromRow; n <= last; ++n, ++row) {
        std::string num = (n < 10 ? " " : "") + std::to_string(n) + ": M" + (n < 10 ? "0" : "") +
                          std::to_string(n);
        EXPECT_EQ(headless::RowText(row, 1, 7), num) << "row " << row << "\n" << headless::Dump();
    }
}

} // namespace

TEST(ArchiveNames, ArchivePathFromTheTypedName) {
    struct Name {
        const char* typed;
        const char* path;
    };
    // Blanks around the name are dropped, letters become capitals and .ARC is added when there is
    // no extension. Only the last extension counts: A.B.ARC is accepted, GAMES.ARC.ZIP is refused
    // with an empty path.
    const std::vector<Name> cases = {
        {"GAMES", "C:\\AREA\\GAMES.ARC"},
        {"games.arc", "C:\\AREA\\GAMES.ARC"},
        {"  games  ", "C:\\AREA\\GAMES.ARC"},
        {"A.B.ARC", "C:\\AREA\\A.B.ARC"},
        {"GAMES.ZIP", ""},
        {"GAMES.ARC.ZIP", ""},
    };
    headless::Reset();
    scr::ScreenInit();
    for (const Name& c : cases) {
        // The error flag stays set once raised, so it is cleared before each name; otherwise a
        // refused name would make the check of a later good one fail.
        fe::arc::ClearArchiveError();
        EXPECT_EQ(fe::arc::ArchivePathFor("C:\\AREA", c.typed), c.path) << c.typed;
        EXPECT_EQ(fe::arc::ArchiveErrorFlag(), std::string(c.path).empty()) << c.typed;
    }
}

TEST(ArchiveNames, MakeNameFromTheArchiveName) {
    struct Name {
        const char* archive;
        const char* made;
    };
    // The expected names follow from the last five characters of the base name, of which the first
    // four are kept: LONGNAME gives GNAME and then GNAM, GAMES gives GAME, AB stays AB. With
    // "qlm-" in front the result is at most eight characters, which fits an 8.3 name. The dot in
    // C:\OLD.DIR shows that a directory's extension is not taken for the file's.
    const std::vector<Name> cases = {
        {"C:\\AREA\\GAMES.ARC", "qlm-GAME.arc"}, {"C:\\AREA\\AB.ARC", "qlm-AB.arc"},
        {"C:\\OLD.DIR\\AB.ARC", "qlm-AB.arc"},   {"C:\\AREA\\LONGNAME.ARC", "qlm-GNAM.arc"},
        {"GAMES.ARC", "qlm-GAME.arc"},
    };
    for (const Name& c : cases) EXPECT_EQ(fe::arc::MakeArchiveName(c.archive), c.made) << c.archive;
}

TEST(ArchiveNames, UnsafeMemberNames) {
    // Two kinds of danger: names that lead out of the area by a separator, a drive or "..", and
    // names that reach the area's own DIR files. The latter are refused in every spelling that DOS
    // would bring down to the same file, such as other case, blanks around it, a trailing dot, or
    // DIR.QLMX, whose extension is cut to three characters.
    const std::vector<std::string> unsafe = {"..\\EVIL.TXT",
                                             "../EVIL.TXT",
                                             "A\\B.TXT",
                                             "A/B.TXT",
                                             "C:EVIL.TXT",
                                             "..",
                                             "A..B",
                                             std::string("BAD\x01.TXT"),
                                             std::string("TAB\t.TXT"),
                                             "DIR.QLM",
                                             "dir.bak",
                                             "Dir.Tmp",
                                             "DIR.QLM ",
                                             " DIR.QLM",
                                             "DIR.QLM.",
                                             "DIR.QLMX",
                                             "dir.bak.old",
                                             "",
                                             "."};
    // No DOS program can open these, or they open a device.
    const std::vector<std::string> dos = {
        "*.TXT",   "Q?.TXT",   "A<B>.TXT", "A|B.TXT", "A\"B.TXT", "A+B.TXT", "A,B",     "A;B",
        "A=B",     "[AB].TXT", " ",        "     ",   "CON",      "con.txt", "PRN.DOC", "AUX",
        "NUL.ARC", "COM1",     "com9.txt", "LPT1",    "LPT9.X",   "CON .TXT"};
    for (const std::string& n : dos) EXPECT_FALSE(arc::SafeMemberName(n)) << n;
    for (const std::string& n : unsafe) EXPECT_FALSE(arc::SafeMemberName(n)) << n;
    // Near misses that must still be accepted, so the rules cannot simply match a prefix:
    // CONFIG.SYS, COM10, COM0.TXT, NULL and AUXI.TXT only begin like a device, and DIR.TXT and
    // DIRQLM only resemble the directory file. A blank inside a name is allowed.
    for (const char* n : {"GOOD.TXT", "A", "DIR.TXT", "DIRQLM", "X.Y", "CONFIG.SYS", "COM10",
                          "COM0.TXT", "LPT.TXT", "NULL", "AUXI.TXT", "A B.TXT", "~A-B!.$$$"})
        EXPECT_TRUE(arc::SafeMemberName(n)) << n;
}

TEST(ArchiveList, MemberLines) {
    struct Line {
        std::string name;
        int method;
        uint32_t size, length;
        const char* expected;
    };
    // The ratio is the share saved, 100 less size * 100 / length: 500 of 1000 gives 50%, 1 of 3
    // gives 67%, and 1200 of 1000 gives -20% for a member that grew. A length of 0 must give 0%
    // and not a division by zero. Control characters in a name are shown as "?", so a stored CR,
    // LF or bell cannot disturb the screen.
    const std::vector<Line> cases = {
        {"GAMES.EXE", 8, 500, 1000,
         " 1: GAMES   .EXE   Crunched-8    500      1000  50%   12-22-22   14:00:00  BEEF"},
        {"README", 2, 7, 7,
         " 1: README         1-Stored-2      7         7   0%   12-22-22   14:00:00  BEEF"},
        {"A.B", 9, 1, 3,
         " 1: A       .B     Squashed-9      1         3  67%   12-22-22   14:00:00  BEEF"},
        {"EMPTY.TXT", 3, 0, 0,
         " 1: EMPTY   .TXT   --Packed-3      0         0   0%   12-22-22   14:00:00  BEEF"},
        {"A\r\nB\a.T\b", 2, 1, 1,
         " 1: A??B?   .T?    1-Stored-2      1         1   0%   12-22-22   14:00:00  BEEF"},
        {"BIG.DAT", 4, 1200, 1000,
         " 1: BIG     .DAT   Squeezed-4   1200      1000  -20%   12-22-22   14:00:00  BEEF"},
    };
    for (const Line& c : cases) {
        rec::ArcHeader h;
        rec::SetArcName(h, c.name);
        rec::SetArcSize(h, c.size);
        rec::SetArcLength(h, c.length);
        // A packed DOS date: years since 1980 from bit 9, the month from bit 5, the day below. For
        // 22 December 2022 this is 42 * 512 + 12 * 32 + 22 = 21910, or 0x5596, the encoder's
        // default date. The time 14 << 11 is 0x7000, its default time.
        rec::SetArcDate(h, uint16_t((2022 - 1980) << 9 | 12 << 5 | 22));
        rec::SetArcTime(h, uint16_t(14 << 11));
        rec::SetArcCrc(h, 0xBEEF);
        EXPECT_EQ(fe::arc::MemberLine(1, h, c.method), c.expected) << c.name;
    }
}

TEST_F(ArchiveMenu, PagesOfTwentyMembers) {
    Archive("TWENTY.ARC", Members(20));
    // Two heading rows stand above the members, which fill rows 4 to 18, so a page holds fifteen.
    // The bar starts on PgDn, which is why Enter alone turns the page.
    Stage(
        [] {
            EXPECT_EQ(
                Trimmed(headless::RowText(2)),
                "       NAME          METHOD     SIZE    LENGTH RATIO    DATE       TIME    CRC");
            EXPECT_EQ(headless::RowText(3, 1, 79), std::string(79, '='));
            ExpectListed(4, 1, 15);
        },
        kEnter); // PgDn, the first selection
    // The last page holds only members 16 to 20. Rows 9 to 19 must be blank, since what the first
    // page had there would otherwise still be seen below the shorter list.
    Stage(
        [] {
            ExpectListed(4, 16, 20);
            for (int row = 9; row <= 19; ++row)
                EXPECT_EQ(Trimmed(headless::RowText(row)), "") << row;
        },
        kEnter); // PgDn again
    // PgDn on the last page changes nothing. PgUp then goes back, and the bar stays on the item
    // just used, so the next Pick starts from 5.
    Stage([] { ExpectListed(4, 16, 20); }, Pick(6, 5));
    Stage(
        [] {
            ExpectListed(4, 1, 15);
            EXPECT_EQ(Trimmed(headless::RowText(19)), "");
        },
        Pick(5, 7));
    Run("TWENTY\r");
}

// Member numbers of three digits and wide ratios make a line of 80 columns or more: each still
// takes one row, so the page stays under its heading and above the menu.
TEST_F(ArchiveMenu, WideMemberLinesKeepOneRowEach) {
    // Member 118 states a length of 10 for 2000 stored bytes, so its ratio is 100 - 2000 * 100 /
    // 10 = -19900%, much wider than the column. Its CRC may be 0 because the listing does not
    // decode the data.
    std::string a;
    for (int i = 1; i <= 120; ++i) {
        if (i == 118)
            a += RawMember("WIDE.DAT", 2, std::string(2000, 'w'), 0, 10);
        else
            a += EncodeMember("M" + std::to_string(i) + ".TXT", 2, "x");
    }
    Archive("WIDE.ARC", a + EndMarker());
    std::string pages;
    // Each PgDn moves on by fifteen members, so seven of them lead from member 1 to 1 + 7 * 15 =
    // 106, the start of the eighth and last page. Member 118 is then on row 16, with rows below it
    // that would move if it took two.
    for (int i = 0; i < 7; ++i) pages += kEnter; // PgDn to the page of 106 to 120
    Stage({}, pages);
    Stage(
        [] {
            EXPECT_EQ(Trimmed(headless::RowText(2)).substr(0, 11), "       NAME");
            for (int n = 106, row = 4; n <= 120; ++n, ++row) {
                std::string want =
                    std::to_string(n) + (n == 118 ? ": WIDE" : ": M" + std::to_string(n));
                EXPECT_EQ(headless::RowText(row, 1, int(want.size())), want)
                    << "row " << row << "\n"
                    << headless::Dump();
            }
            EXPECT_EQ(Trimmed(headless::RowText(19)), "");
        },
        Pick(6, 7));
    Run("WIDE\r");
}

TEST_F(ArchiveMenu, EntryNumberNamesTheArchive) {
    Archive("GAMES.ARC", Members(2));
    std::vector<rec::FileRecord> entries(2);
    entries[0].FileName = "README.TXT";
    entries[1].FileName = "GAMES.ARC";
    // DIR.QLM has to be in place before the directory is opened. A typed number is looked up among
    // its entries, counted from 1.
    WriteFile(s.Path("AREA/DIR.QLM"), testsupport::DirectoryBytes(entries));
    ASSERT_EQ(fe::dir::OpenDirectory(kArea), 0);
    struct Typed {
        const char* line;
        bool viewer;
    };
    // Only entry 2 names an archive. Entry 1 is a text file, 0, 3 and -1 are out of range, and an
    // empty line leaves the question.
    for (const Typed& t : std::vector<Typed>{
             {"2", true}, {"1", false}, {"0", false}, {"3", false}, {"-1", false}, {"", false}}) {
        headless::Reset();
        scr::ScreenInit();
        stages.clear();
        next = 0;
        bool shown = false;
        // A stage is added only where the viewer should open. In the other cases a viewer that
        // opened by mistake would ask for a key, find no stage and end the test with KeysUsedUp.
        if (t.viewer)
            Stage([&] { shown = Trimmed(headless::RowText(4, 1, 7)) == " 1: M01"; }, Pick(6, 7));
        Run(std::string(t.line) + "\r");
        EXPECT_EQ(shown, t.viewer) << t.line;
    }
}

TEST_F(ArchiveMenu, MakeCopiesChosenMembersUnchanged) {
    // Six members of several methods; member 2 is an old-style method 1 member.
    std::string six =
        EncodeMember("ONE.TXT", 2, Words(1, 300)) + EncodeMember("TWO.TXT", 1, Words(2, 400)) +
        EncodeMember("THREE.TXT", 3, Runs(3, 500)) + EncodeMember("FOUR.TXT", 5, Words(4, 600)) +
        EncodeMember("FIVE.TXT", 6, Words(5, 700)) + EncodeMember("SIX.TXT", 2, "six") +
        EndMarker();
    struct Make {
        const char* numbers;
        std::vector<std::string> names;
    };
    // The numbers are typed one to a line and 0 ends them. A number below the one before it is
    // passed over, so 5 and then 2 copies only FIVE.TXT; 999, past the last member, is passed over
    // as well. With no member chosen the new archive still exists and holds just its end marker.
    const std::vector<Make> cases = {
        {"2\r5\r0\r", {"TWO.TXT", "FIVE.TXT"}},
        {"5\r2\r0\r", {"FIVE.TXT"}},
        {"0\r", {}},
        {"1\r999\r6\r0\r", {"ONE.TXT", "SIX.TXT"}},
    };
    for (const Make& c : cases) {
        Archive("GAMES.ARC", six);
        // The result of the case before is removed, so that it cannot stand in for an archive that
        // MAKE failed to write this time.
        fs::remove(s.Path("AREA/QLM-GAME.ARC"));
        headless::Reset();
        scr::ScreenInit();
        stages.clear();
        next = 0;
        Stage(nullptr, Pick(6, 3) + c.numbers);
        Stage(nullptr, Pick(3, 7));
        Run("GAMES\r");
        ASSERT_TRUE(FileThere(s.Path("AREA/QLM-GAME.ARC"))) << c.numbers;
        std::string made = ReadFile(s.Path("AREA/QLM-GAME.ARC"));
        Decoded d = DecodeAll(made);
        std::vector<std::string> names;
        for (auto& m : d.members) {
            names.push_back(m.name);
            EXPECT_TRUE(m.crcOk) << m.name;
        }
        EXPECT_EQ(names, c.names) << c.numbers;
        ASSERT_GE(made.size(), 2u);
        EXPECT_EQ(made.substr(made.size() - 2), EndMarker());
        if (!c.names.empty() && c.names[0] == "TWO.TXT") {
            // The first byte is the marker and the second the method. A method 1 header has 23
            // bytes and no field for the original length; the copy is given the 4-byte field and
            // becomes method 2 with 27 bytes. Data therefore starts at 2 + 27 = 29, and after its
            // 400 bytes come the next member's marker, 26, and its method, 6.
            EXPECT_EQ(made[1], 2) << "a method 1 member is copied as method 2";
            EXPECT_EQ(made.substr(29, 400), Words(2, 400)) << "after a 27-byte header";
            EXPECT_EQ(made[29 + 400], 26);
            EXPECT_EQ(made[29 + 400 + 1], 6);
        }
        // Where these tools are installed they check the result as well, which catches a mistake
        // that the writer and the decoder here might share.
        if (HaveTool("arc") && HaveTool("nomarch")) {
            EXPECT_EQ(RunIn(s.Path("AREA"), "arc t QLM-GAME.ARC"), 0) << c.numbers;
            EXPECT_EQ(RunIn(s.Path("AREA"), "nomarch -t QLM-GAME.ARC"), 0) << c.numbers;
        }
    }
}

TEST_F(ArchiveMenu, ReadShowsTwentyThreeLinesAPageAndRemovesTheFile) {
    Archive("DOCS.ARC", EncodeMember("README.TXT", 3, Lines(30)) + EndMarker());
    // The name is typed in small letters on purpose: READ finds README.TXT whatever the case.
    Stage(nullptr, Pick(6, 4) + "readme.txt\r");
    Stage(
        [] {
            for (int row = 1; row <= 23; ++row)
                EXPECT_EQ(Trimmed(headless::RowText(row)),
                          Lines(30).substr(size_t(row - 1) * 9, 7));
            EXPECT_EQ(
                headless::RowText(25, 1, 78),
                "                          \"PgDn\"  to scroll  F10<exits>                       ");
            EXPECT_EQ(headless::AttrAt(1, 1), 0x0B);
        },
        kPgDn);
    Stage(
        [] {
            for (int row = 1; row <= 7; ++row)
                EXPECT_EQ(Trimmed(headless::RowText(row)), "Line " + std::to_string(23 + row));
            EXPECT_EQ(Trimmed(headless::RowText(8)), "");
        },
        " ");
    // After a member has been shown the list is drawn anew with the bar on PgDn, so Picks after a
    // successful READ start from 6. When READ shows nothing the bar stays on READ, and they start
    // from 4.
    Stage(
        [this] {
            EXPECT_EQ(headless::RowText(4, 1, 7), " 1: REA");
            EXPECT_FALSE(FileThere(s.Path("AREA/README.TXT")));
        },
        Pick(6, 7));
    Run("DOCS\r");
    EXPECT_EQ(AreaFiles(), std::vector<std::string>{"DOCS.ARC"});
}

// A line wider than a row goes on over the rows it needs; the next line starts below it instead
// of overwriting its tail, and a line that no longer fits waits for the next page.
TEST_F(ArchiveMenu, ReadGivesALongLineTheRowsItNeeds) {
    const std::string wide = "W" + std::string(99, 'w');      // two rows
    const std::string tall = "T" + std::string(24 * 80, 't'); // more than a page
    std::string text = "first\r\n" + wide + "\r\nafter\r\n";
    for (int i = 4; i <= 22; ++i) text += "L" + std::to_string(i) + "\r\n";
    text += wide + "\r\n" + tall + "\r\nlast\r\n";
    Archive("DOCS.ARC", EncodeMember("WIDE.TXT", 2, text) + EndMarker());
    Stage(nullptr, Pick(6, 4) + "WIDE.TXT\r");
    Stage(
        [&] {
            EXPECT_EQ(Trimmed(headless::RowText(1)), "first");
            EXPECT_EQ(headless::RowText(2), wide.substr(0, 80));
            EXPECT_EQ(Trimmed(headless::RowText(3)), wide.substr(80));
            EXPECT_EQ(Trimmed(headless::RowText(4)), "after");
            EXPECT_EQ(Trimmed(headless::RowText(23)), "L22");
            EXPECT_EQ(Trimmed(headless::RowText(24)), "") << headless::Dump(); // wide waits
        },
        " ");
    // The wide line takes two rows of a new page. The 1921 characters of the tall one need 25
    // rows, more than are left, so it waits in its turn.
    Stage(
        [&] {
            EXPECT_EQ(headless::RowText(1), wide.substr(0, 80));
            EXPECT_EQ(Trimmed(headless::RowText(2)), wide.substr(80));
            EXPECT_EQ(Trimmed(headless::RowText(3)), "") << headless::Dump(); // tall waits
        },
        " ");
    // Even an empty page cannot hold the tall line. It is shown from row 1 as far as row 24 and
    // the rest is dropped; without the cut it would never fit, and the reader could not get past
    // it.
    Stage(
        [&] {
            EXPECT_EQ(headless::RowText(1), tall.substr(0, 80));
            EXPECT_EQ(headless::RowText(24), tall.substr(23 * 80, 80)); // cut at the key line
        },
        " ");
    Stage([] { EXPECT_EQ(Trimmed(headless::RowText(1)), "last"); }, " ");
    Stage([] { EXPECT_EQ(headless::RowText(4, 1, 7), " 1: WID"); }, Pick(6, 7));
    Run("DOCS\r");
}

TEST_F(ArchiveMenu, ReadLeavesAFileOfTheSameNameAlone) {
    Archive("DOCS.ARC", EncodeMember("README.TXT", 2, Lines(3)) + EndMarker());
    // The operator's file has the member's name but other content, so the test would notice READ
    // showing it, overwriting it or deleting it as its own copy.
    WriteFile(s.Path("AREA/README.TXT"), "the operator's own file");
    Stage(nullptr, Pick(6, 4) + "README.TXT\r");
    Stage([] { EXPECT_EQ(Trimmed(headless::RowText(3)), "Line 03"); }, " ");
    // A name that is not in the archive shows no page, so the bar is still on READ when the next
    // keys arrive.
    Stage(nullptr, Pick(6, 4) + "NOSUCH.TXT\r");
    Stage(nullptr, Pick(4, 7));
    Run("DOCS\r");
    EXPECT_EQ(ReadFile(s.Path("AREA/README.TXT")), "the operator's own file");
    EXPECT_EQ(AreaFiles(), (std::vector<std::string>{"DOCS.ARC", "README.TXT"}));
}

// READ of a member that fails (its output passes its stated length, a bad decode tree) shows
// nothing and leaves nothing: neither the member's file nor READ's copy of it, and a file of its
// name stays as it was.
TEST_F(ArchiveMenu, ReadOfAFailingMemberShowsAndLeavesNothing) {
    // The first member holds 4 MiB of zeros and states 100 bytes; the second has a decode tree
    // that cannot be right. One fails in the middle of its output, the other before it has any.
    Archive("DOCS.ARC", ZeroBomb("BOMB.TXT", 4 << 20, 100) +
                            RawMember("TREE.TXT", 4, std::string("\x2c\x01", 2), 0, 1) +
                            EndMarker());
    WriteFile(s.Path("AREA/TREE.TXT"), "the operator's TREE.TXT");
    RecordBoxes();
    Stage(nullptr, Pick(6, 4) + "BOMB.TXT\r");
    // The bar is still on READ after the failure, so Pick(4, 4) is a plain Enter.
    Stage(nullptr, Pick(4, 4) + "TREE.TXT\r");
    Stage(nullptr, Pick(4, 7));
    Run("DOCS\r");
    EXPECT_EQ(boxes, (Texts{"ABORTING: File BOMB.TXT fails length check",
                            "ABORTING: File has an invalid decode tree"}));
    EXPECT_EQ(AreaFiles(), (Texts{"DOCS.ARC", "TREE.TXT"}));
    EXPECT_EQ(ReadFile(s.Path("AREA/TREE.TXT")), "the operator's TREE.TXT");
}

TEST_F(ArchiveMenu, ExtractAllWritesOnlySafeNamesAndKeepsDates) {
    // 14 March 1991, 9:30:20. DOS keeps seconds in units of two, so the stored 10 stands for 20
    // seconds.
    const uint16_t date = uint16_t((1991 - 1980) << 9 | 3 << 5 | 14),
                   time = uint16_t(9 << 11 | 30 << 5 | 10);
    std::string a;
    for (const std::string& n :
         std::vector<std::string>{"..\\EVIL.TXT", "../EVIL2.TXT", "C:EVIL3.TXT", "A/B.TXT",
                                  "DIR.QLM", "dir.bak", "Dir.Tmp", "BAD\x01.TXT", ".."})
        a += EncodeMember(n, 2, "hostile " + n);
    a += EncodeMember("GOOD.TXT", 5, Words(9, 3000), date, time);
    a += EncodeMember("CRC.TXT", 2, "bad check");
    a[a.size() - 9 - 4 - 2 - 2] ^= 0x55; // break CRC.TXT's stored CRC
    Archive("HOSTILE.ARC", a + EndMarker());
    WriteFile(s.Path("AREA/DIR.QLM"), "directory");
    // EXTRACT meets each of these names first; after it GET-ONE asks for DIR.QLM by name. Both
    // ways must refuse it, and the directory's content is compared afterwards.
    Stage(nullptr, Pick(6, 1));
    Stage(nullptr, Pick(1, 2) + "DIR.QLM\r");
    Stage(nullptr, Pick(2, 7));
    Run("HOSTILE\r");
    EXPECT_EQ(AreaFiles(),
              (std::vector<std::string>{"CRC.TXT", "DIR.QLM", "GOOD.TXT", "HOSTILE.ARC"}));
    EXPECT_EQ(ReadFile(s.Path("AREA/DIR.QLM")), "directory");
    EXPECT_EQ(ReadFile(s.Path("AREA/GOOD.TXT")), Words(9, 3000));
    EXPECT_EQ(ReadFile(s.Path("AREA/CRC.TXT")), "bad check");
    // The scratch root is the parent of the area. A member that climbed out with ".." would appear
    // here beside AREA.
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(s.root))
        top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"AREA"});
    dos::File f;
    ASSERT_EQ(dos::Open(f, "C:\\AREA\\GOOD.TXT", 1, dos::Access::kRead), 0);
    uint32_t packed = 0;
    EXPECT_EQ(dos::GetFileTime(f, packed), 0);
    // The file time is one 32-bit value with the packed date in the high word and the packed time
    // in the low word.
    EXPECT_EQ(packed, uint32_t(date) << 16 | time);
    (void)dos::Close(f);
}

// A disk that fills while a member is written ends the program with the runtime error that
// names the file being written and the code's meaning, and leaves nothing of the member: the
// file it would have replaced stays as it was.
TEST_F(ArchiveMenu, FullDiskWhileExtractingEndsWithTheNamedRuntimeError) {
    // The archive and the old BIG.TXT must be written before the limit is set. The archive is
    // itself larger than 64 KiB and could not be written under it.
    Archive("BIG.ARC", EncodeMember("BIG.TXT", 2, std::string(200000, 'x')) + EndMarker());
    WriteFile(s.Path("AREA/BIG.TXT"), "the old BIG.TXT");
    testsupport::FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.Ok());
    Stage(nullptr, Pick(6, 1));
    try {
        // The exit handler's exception leaves Run here, so a return from it means that the failed
        // write went unnoticed.
        Run("BIG\r");
        FAIL() << "the extraction went on";
    } catch (const ProgramEnded& e) {
        EXPECT_STREQ(e.what(), "program ended 101: Runtime error 101 at writing C:\\AREA\\BIG.TXT "
                               "(101, disk full).");
    }
    EXPECT_EQ(AreaFiles(), (Texts{"BIG.ARC", "BIG.TXT"})) << "no work file";
    EXPECT_EQ(ReadFile(s.Path("AREA/BIG.TXT")), "the old BIG.TXT");
}

TEST_F(ArchiveMenu, MemberNamedLikeTheArchiveLeavesItAlone) {
    // Written out, the first member would replace the archive that is still being read. The
    // archive must keep every byte, and the member after it must still be found and extracted.
    const std::string a = EncodeMember("SELF.ARC", 2, "not an archive") +
                          EncodeMember("NEXT.TXT", 2, "next") + EndMarker();
    Archive("SELF.ARC", a);
    Stage(nullptr, Pick(6, 1));
    Stage(nullptr, Pick(1, 7));
    Run("SELF\r");
    EXPECT_EQ(ReadFile(s.Path("AREA/SELF.ARC")), a);
    EXPECT_EQ(ReadFile(s.Path("AREA/NEXT.TXT")), "next");
}

// A member whose decoding stops leaves nothing of its own, whatever stopped it, and a file of
// its name as it was; the reason stays on the screen in a box for its time, reading no key, so
// the keys typed ahead still leave the menu. Members decoded to their end stay, the one with a
// wrong CRC too.
TEST_F(ArchiveMenu, StoppedMembersLeaveNoFileAndSayWhy) {
    // Found by fuzzing: its string chain outgrows the 4096-byte stack.
    const std::string crunchLoop =
        "\xde" + std::string(17, '\x6b') + std::string("\xb1\x00\x00\x00\xce\x24\x69", 7);
    std::string crunched = EncodeMember("CUT.TXT", 5, Words(3, 6000));
    // The node count is stored low byte first: 0x2c and 0x01 make 300. The second tree below
    // states one node whose first child is node 5, past the end of the table.
    const std::string bigTree("\x2c\x01", 2);                      // 300 nodes
    const std::string badChild("\x01\x00\x05\x00\xff\xfe\x00", 7); // node 5 of 1
    // The codes are nine bits wide with the low bits first. 0x41 and the lowest bit of 0x04 give
    // 65, "A"; the other seven bits of 0x04 give 2, and the two low bits of 0x92 add 2 * 128,
    // which makes 258. Code 256 is the clear code and free codes begin at 257, so 258 is used
    // before it has a meaning.
    const std::string lzwLoop = "\x41\x04\x92\x11\x08";            // codes A, 258, d, 258
    std::string a =
        EncodeMember("FIRST.TXT", 2, "first") + RawMember("BIGTREE.TXT", 4, bigTree, 0, 1) +
        RawMember("CHILD.TXT", 4, badChild, 0, 1) + RawMember("STACK.TXT", 6, crunchLoop, 0, 100) +
        RawMember("LOOP.TXT", 9, lzwLoop, 0, 9) +
        RawMember("WIDE.TXT", 8, std::string("\x0d\x41\x00", 3), 0, 1) +
        EncodeMember("CRC.TXT", 2, "bad check");
    // Counted back from the end: 9 bytes of data, 4 of length, 2 of CRC. This must be done while
    // CRC.TXT is the last member, since whatever is added behind it moves the offset.
    a[a.size() - 9 - 4 - 2] ^= 0x55; // break CRC.TXT's stored CRC
    a += EncodeMember("AFTER.TXT", 2, "after");
    // The marker, the method and the 27-byte header make 29 bytes, which stay whole; half of the
    // compressed data follows. No end marker is added, so the file really ends inside this member.
    a += crunched.substr(0, 29 + (crunched.size() - 29) / 2); // the file ends in its data
    Archive("BROKEN.ARC", a);
    WriteFile(s.Path("AREA/WIDE.TXT"), "an older WIDE.TXT");
    RecordBoxes();
    // All keys are given before the first box appears. If a box took a key, the menu would miss
    // its exit and the run would end with KeysUsedUp.
    Stage(nullptr, Pick(6, 1) + Pick(1, 7)); // EXTRACT, then <EXITS> typed ahead
    Run("BROKEN\r");
    EXPECT_EQ(AreaFiles(), (Texts{"AFTER.TXT", "BROKEN.ARC", "CRC.TXT", "FIRST.TXT", "WIDE.TXT"}));
    EXPECT_EQ(ReadFile(s.Path("AREA/WIDE.TXT")), "an older WIDE.TXT");
    EXPECT_EQ(ReadFile(s.Path("AREA/FIRST.TXT")), "first");
    EXPECT_EQ(ReadFile(s.Path("AREA/CRC.TXT")), "bad check");
    EXPECT_EQ(ReadFile(s.Path("AREA/AFTER.TXT")), "after");
    // One box for each failing member, in the order of the archive. The CRC message is a warning
    // and its member stays; the others stopped the decoding. The last comes from CUT.TXT, where
    // the archive ends.
    EXPECT_EQ(boxes,
              (Texts{"ABORTING: File has an invalid decode tree",
                     "ABORTING: File has an invalid decode tree", "ABORTING: stack overflow",
                     "ABORTING: stack overflow", "File packed with 13 bits, I can only handle 12",
                     "WARNING: File CRC.TXT fails CRC check", "Archive length error"}));
}

// A header that the file does not hold in full is no member: the listing ends with the
// length error box and nothing is written for it.
TEST_F(ArchiveMenu, HeaderCutShortIsNoMember) {
    const std::string good = EncodeMember("GOOD.TXT", 2, "good");
    // Nine bytes hold the marker, the method and seven characters of the name, out of the 29 that
    // a whole header takes.
    const std::string cut = good + EncodeMember("NEXT.TXT", 2, "next").substr(0, 9);
    Archive("CUT.ARC", cut);
    RecordBoxes();
    // No stage is set, so if the viewer opened and asked for a key the test would end with
    // KeysUsedUp.
    Run("CUT\r"); // the viewer does not open
    EXPECT_EQ(boxes, Texts{"Archive length error"});
    // The extraction is called directly here and not from the menu, so the target directory has to
    // be set first. The whole member before the cut is still extracted, and the length error is
    // reported a second time.
    fe::arc::SetExtractDirectory(kArea);
    fe::arc::ExtractAllFrom("C:\\AREA\\CUT.ARC");
    EXPECT_EQ(AreaFiles(), (Texts{"CUT.ARC", "GOOD.TXT"}));
    EXPECT_EQ(ReadFile(s.Path("AREA/GOOD.TXT")), "good");
    EXPECT_EQ(boxes, (Texts{"Archive length error", "Archive length error"}));
    if (HaveTool("arc")) {
        EXPECT_NE(RunIn(s.Path("AREA"), "arc t CUT.ARC"), 0);
    }
}

TEST_F(ArchiveMenu, ArchiveThatCannotBeOpenedSaysSo) {
    RecordBoxes();
    Run("NOSUCH\r");
    EXPECT_EQ(boxes, Texts{"ABORTING: Cannot open archive file."});

    // Removed under the viewer: EXTRACT and MAKE say so, and MAKE leaves no empty archive.
    Restart();
    Archive("GAMES.ARC", Members(3));
    // The check runs with the list already on the screen, so the viewer has read the archive
    // before it vanishes. MAKE still asks for its numbers, and the keys must answer it even though
    // nothing can be copied.
    Stage([this] { fs::remove(s.Path("AREA/GAMES.ARC")); }, Pick(6, 1) + Pick(1, 3) + "1\r0\r");
    Stage(nullptr, Pick(3, 7));
    Run("GAMES\r");
    EXPECT_EQ(boxes, (Texts{"ABORTING: Cannot open archive file.",
                            "ABORTING: Cannot open archive file."}));
    EXPECT_EQ(AreaFiles(), Texts{});
}

// MAKE names each member it copies in a box and leaves the list as it was: nothing is
// written at the console cursor, so nothing scrolls.
TEST_F(ArchiveMenu, MakeNamesEachMemberInABoxAndKeepsTheList) {
    std::string six;
    for (const char* n : {"ONE.TXT", "TWO.TXT", "THREE.TXT", "FOUR.TXT", "FIVE.TXT", "SIX.TXT"})
        six += EncodeMember(n, 2, n);
    Archive("GAMES.ARC", six + EndMarker());
    RecordBoxes();
    std::vector<std::string> before;
    // The list is saved at the first key question and compared with the screen once MAKE has
    // finished and the bar waits again. A single line written at the cursor on the bottom row
    // would move these rows up.
    Stage(
        [&] {
            for (int row = 1; row <= 20; ++row) before.push_back(headless::RowText(row));
        },
        Pick(6, 3) + "2\r5\r0\r");
    Stage(
        [&] {
            for (int row = 1; row <= 20; ++row)
                EXPECT_EQ(headless::RowText(row), before[size_t(row - 1)]) << "row " << row;
            EXPECT_EQ(headless::CharAt(22, 80), ' ') << headless::Dump();
            EXPECT_EQ(headless::CharAt(21, 1), 0xB0) << headless::Dump(); // the menu's frame
        },
        Pick(3, 7));
    Run("GAMES\r");
    EXPECT_EQ(boxes, (Texts{"Adding File TWO.TXT", "Adding File FIVE.TXT"}));
    Decoded d = DecodeAll(ReadFile(s.Path("AREA/QLM-GAME.ARC")));
    ASSERT_EQ(d.members.size(), 2u);
    EXPECT_EQ(d.members[1].data, "FIVE.TXT");
}

// A chosen member whose data the archive does not hold in full (arc calls the archive
// truncated): MAKE says so and leaves no new archive.
TEST_F(ArchiveMenu, MakeLeavesNoArchiveWhenAChosenMemberIsCutShort) {
    const std::string two = EncodeMember("TWO.TXT", 2, Words(2, 400));
    // TWO.TXT is stored, so the cut takes the last 100 of its 400 data bytes and leaves its header
    // whole. It is listed and can be chosen; the shortage shows only when its data is copied.
    Archive("GAMES.ARC", EncodeMember("ONE.TXT", 2, "one") + two.substr(0, two.size() - 100));
    if (HaveTool("arc")) {
        ASSERT_NE(RunIn(s.Path("AREA"), "arc t GAMES.ARC"), 0);
    }
    RecordBoxes();
    Stage(nullptr, Pick(6, 3) + "1\r2\r0\r" + Pick(3, 7));
    Run("GAMES\r");
    // The name box comes before the copy, so TWO.TXT is announced and then found short. ONE.TXT
    // had been copied whole by then, but the unfinished archive is dropped with it.
    EXPECT_EQ(boxes, (Texts{"Adding File ONE.TXT", "Adding File TWO.TXT",
                            "TWO.TXT is cut short: QLM-GAME.ARC not made"}));
    EXPECT_EQ(AreaFiles(), Texts{"GAMES.ARC"});

    // The whole member alone makes a sound archive.
    Restart();
    // The source archive is still cut short. That matters only to a member that is chosen, so
    // ONE.TXT alone must work.
    Stage(nullptr, Pick(6, 3) + "1\r0\r" + Pick(3, 7));
    Run("GAMES\r");
    EXPECT_EQ(boxes, Texts{"Adding File ONE.TXT"});
    ASSERT_TRUE(FileThere(s.Path("AREA/QLM-GAME.ARC")));
    if (HaveTool("arc")) {
        EXPECT_EQ(RunIn(s.Path("AREA"), "arc t QLM-GAME.ARC"), 0);
    }
}

// A symbolic link in the area under a member's name is not a plain file of the area: nothing
// is written through it.
TEST_F(ArchiveMenu, NothingIsWrittenThroughALink) {
    WriteFile(s.Path("OUTSIDE.TXT"), "outside every area");
    // The first link leads to an existing file, which a write would change. The second leads
    // nowhere, and a write through it would create NOWHERE.TXT; for that reason the test looks for
    // the target as well as the link.
    fs::create_symlink(s.Path("OUTSIDE.TXT"), s.Path("AREA/LINKED.TXT"));
    fs::create_symlink(s.Path("NOWHERE.TXT"), s.Path("AREA/DANGLING.TXT"));
    Archive("LINKS.ARC", EncodeMember("LINKED.TXT", 2, "through the link") +
                             EncodeMember("DANGLING.TXT", 2, "through the other") +
                             EncodeMember("PLAIN.TXT", 2, "plain") + EndMarker());
    RecordBoxes();
    Stage(nullptr, Pick(6, 1) + Pick(1, 7));
    Run("LINKS\r");
    EXPECT_EQ(ReadFile(s.Path("OUTSIDE.TXT")), "outside every area");
    EXPECT_FALSE(FileThere(s.Path("NOWHERE.TXT")));
    EXPECT_TRUE(fs::is_symlink(s.Path("AREA/LINKED.TXT")));
    EXPECT_EQ(ReadFile(s.Path("AREA/PLAIN.TXT")), "plain");
    EXPECT_EQ(boxes, (Texts{"Member LINKED.TXT not extracted: not a plain file there",
                            "Member DANGLING.TXT not extracted: not a plain file there"}));
}

TEST_F(ArchiveMenu, MissingArchiveAndBadExtension) {
    // None of these inputs opens the viewer: an archive that is not there, a wrong extension and
    // an empty answer. Nothing may be created in the area while finding that out, and no key
    // beyond the answer may be asked for.
    for (const char* typed : {"NOSUCH\r", "GAMES.ZIP\r", "\r"}) {
        headless::Reset();
        scr::ScreenInit();
        Run(typed);
        EXPECT_EQ(AreaFiles(), std::vector<std::string>{}) << typed;
    }
}

TEST_F(ArchiveMenu, ErrorBoxGeometry) {
    struct Box {
        size_t length;
        int left, width; // of the frame
        size_t shown;    // characters of the text on row 12
    };
    // The frame is ten columns wider than the text and centred: 5 characters give width 15 at
    // column (80 - 15) / 2 = 32. From 69 characters on it takes the full 80 columns, and at most
    // 76 characters are shown, starting at column (80 - 76) / 2 = 2, just inside the frame.
    const std::vector<Box> cases = {
        {5, 32, 15, 5}, {10, 30, 20, 10}, {68, 1, 78, 68}, {69, 1, 80, 69}, {200, 1, 80, 76}};
    for (const Box& c : cases) {
        headless::Reset();
        scr::ScreenInit();
        // Row 12 is filled so that the box has something to cover. The dump taken here is compared
        // after the box closes, which shows that the screen beneath was saved and put back.
        scr::WriteAt(12, 1, 0x07, std::string(80, 'x'));
        const std::string before = headless::Dump();
        std::string text(c.length, 'm');
        // The E marks the end of the text. Of 200 characters the last one shown must still be the
        // E, so a long message loses its beginning and keeps its end.
        text.back() = 'E';
        bool seen = false;
        headless::OnPause([&](unsigned ms) {
            if (ms != 3000) return;
            seen = true;
            // 0xC9 and 0xBC are the upper left and lower right corners of a double frame in the PC
            // character set. Together they fix the box to rows 10 to 14 and to the expected width.
            EXPECT_EQ(headless::CharAt(10, c.left), 0xC9) << c.length;
            EXPECT_EQ(headless::CharAt(14, c.left + c.width - 1), 0xBC) << c.length;
            EXPECT_EQ(headless::AttrAt(10, c.left), 0x0E) << c.length;
            const int col = int(80 - c.shown) / 2;
            EXPECT_EQ(headless::AttrAt(12, col), 0x1C) << c.length;
            EXPECT_EQ(headless::CharAt(12, col + int(c.shown) - 1), 'E') << c.length;
            EXPECT_GE(col, c.left + 1) << "text inside the frame, " << c.length;
        });
        fe::arc::ClearArchiveError();
        fe::arc::ArchiveErrorBox(text);
        // The handler refers to variables of this loop round, so it is removed before they go out
        // of scope.
        headless::OnPause(nullptr);
        EXPECT_TRUE(seen);
        EXPECT_EQ(headless::Dump(), before) << "the screen is given back, " << c.length;
        EXPECT_TRUE(fe::arc::ArchiveErrorFlag());
        ASSERT_FALSE(headless::Tones().empty());
        EXPECT_EQ(headless::Tones().front().hz, 2500u);
    }
}

TEST_F(ArchiveMenu, MoreThan128MembersAreAllExtracted) {
    std::string a;
    for (int i = 1; i <= 130; ++i) a += EncodeMember("F" + std::to_string(i) + ".TXT", 2, "x");
    Archive("MANY.ARC", a + EndMarker());
    // The member table stops at 128 entries although the archive has 130 members. Extracting
    // everything must read on through the archive itself, or F129.TXT and F130.TXT would be lost.
    // The 131 files counted below are the 130 members and the archive.
    ASSERT_TRUE(fe::arc::BuildMemberTable("C:\\AREA\\MANY.ARC"));
    EXPECT_EQ(fe::arc::MemberCount(), 128);
    EXPECT_EQ(rec::ArcName(fe::arc::Member(128).header), "F128.TXT");
    // The blanks around the directory are there on purpose; they must not become part of the path.
    fe::arc::SetExtractDirectory(" C:\\AREA ");
    fe::arc::ExtractAllFrom("C:\\AREA\\MANY.ARC");
    EXPECT_EQ(AreaFiles().size(), 131u);
    EXPECT_TRUE(FileThere(s.Path("AREA/F130.TXT")));
}

namespace {

// Runs in a directory and goes back to where it was.
struct InDirectory {
    // The initializer runs before the constructor's body, so it holds the directory from before
    // the change. The destructor goes back there also when a failed ASSERT leaves the test early.
    fs::path old = fs::current_path();
    explicit InDirectory(const fs::path& dir) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(old); }
};

const Texts kHostFiles = {"FILEAREA.QLM", "TEMPAREA.QLM", "FILEAREA.BAK", "USERLIST.QLM",
                          "SLIST.QLM",    "CATALOG.NEW",  "POSTERS.TXT",  "UPLOADS.TXT",
                          "DNLOADS.TXT",  "DUPES.TXT",    "SOWRK.$$$"};

} // namespace

// The home is C:\QLM. An area whose directory is the home, however its path is spelt (also
// through a link to it), never gets a member named like one of the host's files; an area
// elsewhere does.
TEST_F(ArchiveMenu, HostFilesInTheHomeAreNeverReplaced) {
    MakeDirs(s.Path("QLM/FILES"));
    fs::create_directory_symlink(s.Path("QLM"), s.Path("BBS"));
    std::string a;
    for (const std::string& n : kHostFiles) a += EncodeMember(n, 2, "member " + n);
    // These two names are not in the list but come down to files that are: one differs only in
    // case, the other once DOS cuts its extension to three characters. GOOD.TXT shows that
    // ordinary members still land in the home.
    a += EncodeMember("userlist.qlm", 2, "lower case") +
         EncodeMember("FILEAREA.QLMX", 2, "cut to 8.3") + EncodeMember("GOOD.TXT", 2, "good");
    // Going into QLM makes it the home for this test. The object needs a name: a temporary would
    // go back at the end of the same line.
    InDirectory home(s.Path("QLM"));
    struct Area {
        std::string path, native;
        bool home;
    };
    // The first three paths are the home spelt plainly, by way of ".." and through a link. A
    // comparison of path text would miss the last two. The fourth lies below the home and is an
    // ordinary area.
    for (const Area& area : std::vector<Area>{{"C:\\QLM", "QLM", true},
                                              {"c:\\qlm\\files\\..", "QLM", true},
                                              {"C:\\BBS", "QLM", true},
                                              {"C:\\QLM\\FILES", "QLM/FILES", false}}) {
        SCOPED_TRACE(area.path);
        // The host's files are written afresh for each area, so that damage from one round cannot
        // pass into the next or hide there.
        for (const std::string& n : kHostFiles) WriteFile(s.Path("QLM/" + n), "host's " + n);
        WriteFile(s.Path(area.native + "/HOST.ARC"), a + EndMarker());
        Restart();
        // EXTRACT, then GET-ONE of USERLIST.QLM, then READ of DUPES.TXT. READ is allowed even in
        // the home because it writes to a copy under another name; the next stage checks that the
        // member's text is shown and not the host's file.
        Stage(nullptr, Pick(6, 1) + Pick(1, 2) + "USERLIST.QLM\r" + Pick(2, 4) + "DUPES.TXT\r");
        Stage([] { EXPECT_EQ(Trimmed(headless::RowText(1)), "member DUPES.TXT"); }, " ");
        Stage(nullptr, Pick(6, 7));
        // Run always opens kArea, so its steps are repeated here for an area of another path.
        headless::Keys("HOST\r");
        fe::arc::OpenArchiveMenu(area.path, fe::dir::OpenDirectoryFile());
        EXPECT_EQ(next, stages.size());
        for (const std::string& n : kHostFiles) {
            std::string there = ReadFile(s.Path(area.native + "/" + n));
            // Elsewhere FILEAREA.QLMX is cut to FILEAREA.QLM, as DOS does, and replaces it.
            std::string member = n == "FILEAREA.QLM" ? "cut to 8.3" : "member " + n;
            // In the ordinary area EXTRACT lets the small-letter userlist.qlm replace
            // USERLIST.QLM. The GET-ONE that follows writes USERLIST.QLM's own member again, so
            // its bytes are expected here.
            EXPECT_EQ(there, area.home ? "host's " + n : member) << n;
        }
        EXPECT_EQ(ReadFile(s.Path(area.native + "/GOOD.TXT")), "good");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(s.Path(area.native)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        Texts expected = kHostFiles;
        expected.insert(expected.end(), {"GOOD.TXT", "HOST.ARC"});
        if (area.native == "QLM") expected.push_back("FILES");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "READ's copy is gone, nothing else appeared";
        size_t refused = 0;
        for (const std::string& b : boxes)
            refused += b.find("not extracted: unsafe name") != b.npos;
        // EXTRACT refuses the eleven names of the list and the two that come down to them, and
        // GET-ONE refuses USERLIST.QLM once more: 11 + 3 = 14.
        EXPECT_EQ(refused, area.home ? kHostFiles.size() + 3 : 0u);
        // Both are removed so that the next area starts without them. The first three areas are
        // the same directory, and a GOOD.TXT left there would pass for a new one.
        fs::remove(s.Path(area.native + "/HOST.ARC"));
        fs::remove(s.Path(area.native + "/GOOD.TXT"));
    }
}

namespace {

// Takes a path on the host, and unlike AreaFiles can list any directory. The result is sorted,
// which the set difference in the read-only test requires.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The area's DIR.QLM names the archive as entry 1.
std::string OneEntry(const std::string& name) {
    rec::FileRecord e;
    e.FileName = name;
    return testsupport::RecordBytes(e);
}

} // namespace

// In a read-only area (its DIR.QLM open read-only) EXTRACT, GET-ONE and MAKE only say so in the
// file list's error box; READ decodes the member into a copy of its own in the home (here C:\),
// never under the member's name, and removes it after. Nothing is written into the area.
class ReadOnlyArchiveMenu : public ArchiveMenu {
protected:
    // The caller must first put DOCS.ARC and its DIR.QLM into the area and make them read-only.
    // The same run then serves for read-only files and for a read-only drive.
    void RunOnTheReadOnlyArea() {
        ASSERT_EQ(fe::dir::OpenDirectoryOrReadOnly(kArea), 0);
        ASSERT_TRUE(fe::dir::DirectoryReadOnly());
        const std::vector<std::string> area = AreaFiles();
        const std::string home = s.Path("");
        WriteFile(s.Path("README.TXT"), "the operator's own file");
        // Taken after README.TXT has been written, so that this file does not count as new when
        // the home is compared later.
        const std::vector<std::string> homeBefore = FilesIn(home);
        testsupport::PauseTexts shown({testsupport::kErrorBoxText});
        // Unrefused, GET-ONE would take the keys after it as the name it asks for.
        Stage(nullptr, Pick(6, 1) + Pick(1, 2) + Pick(2, 3) + Pick(3, 4) + "README.TXT\r");
        // The copy exists only while the text is on the screen, so this is the one moment at which
        // its name and bytes can be checked. The final comparison of the home shows that it has
        // gone again.
        Stage(
            [&] {
                EXPECT_EQ(Trimmed(headless::RowText(1)), "Line 01");
                EXPECT_EQ(Trimmed(headless::RowText(3)), "Line 03");
                // While it is shown: one new file in the home, holding the member.
                std::vector<std::string> now = FilesIn(home), added;
                std::set_difference(now.begin(), now.end(), homeBefore.begin(), homeBefore.end(),
                                    std::back_inserter(added));
                ASSERT_EQ(added.size(), 1u);
                EXPECT_NE(added[0], "README.TXT");
                EXPECT_EQ(ReadFile(s.Path(added[0])), Lines(3));
                EXPECT_EQ(AreaFiles(), area);
            },
            " ");
        Stage([] { EXPECT_EQ(headless::RowText(4, 1, 7), " 1: REA"); }, Pick(6, 7));
        // Entry 1 of the directory is DOCS.ARC, so the number opens it without its name being
        // typed.
        Run("1\r");
        // One notice each for EXTRACT, GET-ONE and MAKE. READ must add none.
        EXPECT_EQ(shown.texts,
                  (Texts{fe::arc::kReadOnlyAreaNotice, fe::arc::kReadOnlyAreaNotice,
                         fe::arc::kReadOnlyAreaNotice}));
        EXPECT_EQ(AreaFiles(), area);
        EXPECT_EQ(FilesIn(home), homeBefore);
        EXPECT_EQ(ReadFile(s.Path("README.TXT")), "the operator's own file");
    }
    const std::string docs = EncodeMember("README.TXT", 3, Lines(3)) + EncodeMember("B.TXT", 2,
                                                                                    "bee") +
                             EndMarker();
};

TEST_F(ReadOnlyArchiveMenu, ReadOnlyDirectoryAndArchive) {
    Archive("DOCS.ARC", docs);
    WriteFile(s.Path("AREA/DIR.QLM"), OneEntry("DOCS.ARC"));
    // The permissions come last, because the test has to write both files before they become
    // read-only.
    for (const char* f : {"AREA/DIR.QLM", "AREA/DOCS.ARC"})
        fs::permissions(s.Path(f), fs::perms::owner_read | fs::perms::group_read);
    RunOnTheReadOnlyArea();
}

TEST_F(ReadOnlyArchiveMenu, AreaOnAReadOnlyDrive) {
    testsupport::TinyDisk cd;
    if (!cd.Mount(s.Path("AREA"), 256))
        GTEST_SKIP() << "this process may not mount a tmpfs (needs root)";
    // Written after the mount, since a file placed in AREA before it would be hidden under the new
    // drive, and before the drive is made read-only.
    Archive("DOCS.ARC", docs);
    WriteFile(s.Path("AREA/DIR.QLM"), OneEntry("DOCS.ARC"));
    ASSERT_TRUE(cd.ReadOnly());
    RunOnTheReadOnlyArea();
}
