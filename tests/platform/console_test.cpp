// The headless console itself and the exit paths: key script, virtual clock, tones, read-back,
// the code page 437 table and the runtime error text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "platform/terminal_keys.h"
#include "tests/support/scratch_host.h"

namespace {

// Thrown by the exit hook in place of leaving the process. It carries the exit code and the final
// text to the catch blocks in RuntimeErrorTextAndCode.
struct Ended {
    int code;
    std::string text;
};

// Each test starts from a reset headless console with the exit hook in place. A test that needs a
// real exit must not use this fixture, because the hook would turn the exit into an exception.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        platform::ConsoleStart();
        // The hook throws, so EndProgram and RuntimeError do not come back to their caller, and
        // the test process lives on.
        platform::OnExit([](int code, const std::string& text) { throw Ended{code, text}; });
    }
    // The hook outlasts the fixture object unless it is removed, and the ProcessExit test needs
    // the real exit.
    void TearDown() override { platform::OnExit(nullptr); }
};

TEST_F(ConsoleTest, ResetBlanksTheScreenAndHomesTheCursor) {
    platform::Video()[0] = 'x';
    // Byte 3999 is the last of 80 * 25 * 2 = 4000, the attribute of row 25, column 80. The check
    // of AttrAt(25, 80) below reads the same cell and expects 7 again.
    platform::Video()[3999] = 0x4F;
    platform::SetHardwareCursor(10, 10);
    platform::SetCursorShape(0, 13);
    headless::Keys("abc");
    platform::Tone(440);
    platform::Pause(20);
    headless::Reset();
    EXPECT_EQ(headless::CharAt(1, 1), ' ');
    EXPECT_EQ(headless::AttrAt(25, 80), 7);
    EXPECT_EQ(platform::HardwareCursorRow(), 1);
    EXPECT_EQ(platform::HardwareCursorColumn(), 1);
    EXPECT_EQ(platform::CursorStart(), 6);
    EXPECT_EQ(platform::CursorEnd(), 7);
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_TRUE(headless::Tones().empty());
    EXPECT_EQ(headless::PausedMillis(), 0u);
}

TEST_F(ConsoleTest, KeyScriptDeliversBytesInOrder) {
    headless::Keys("a\r");
    headless::ExtendedKey(headless::kF10);
    ASSERT_TRUE(platform::KeyReady());
    EXPECT_EQ(platform::ReadKeyByte(), 'a');
    EXPECT_EQ(platform::ReadKeyByte(), 13);
    // An extended key takes two reads, a zero byte and then the scan code, here 68 for F10.
    EXPECT_EQ(platform::ReadKeyByte(), 0);
    EXPECT_EQ(platform::ReadKeyByte(), 68);
    EXPECT_FALSE(platform::KeyReady());
}

TEST_F(ConsoleTest, ExhaustedHandlerRunsForAWaitAndForEndlessPolling) {
    int calls = 0;
    headless::OnKeysExhausted([&] { ++calls; });
    EXPECT_EQ(platform::ReadKeyByte(), 27); // a handler that returns: Escape
    EXPECT_EQ(calls, 1);

    // An animation polling every 100 ms of virtual time gives up after an hour of it.
    int polls = 0;
    // Polling stops as soon as the handler has run a second time. The bound of 100000 only keeps
    // the test from hanging if that never happens.
    while (calls == 1 && polls < 100000) {
        platform::KeyReady();
        platform::Pause(100);
        ++polls;
    }
    EXPECT_EQ(calls, 2);
    // Each round polls before it pauses, so poll n sees (n - 1) * 100 ms of pauses. Poll 36001 is
    // the first to see 3,600,000 ms, which is one hour.
    EXPECT_EQ(polls, 36001); // the first poll after an hour of pauses

    // A batch job polling for an abort key without pauses is left alone.
    for (int i = 0; i < 200000; ++i) platform::KeyReady();
    EXPECT_EQ(calls, 2);
    // A key in the script ends the streak.
    headless::Keys("x");
    EXPECT_TRUE(platform::KeyReady());
    EXPECT_EQ(platform::ReadKeyByte(), 'x');

    // A handler may also throw, and the exception passes out of ReadKeyByte. That lets a test
    // break off code that would wait for a key for ever. Setting it also replaces the handler that
    // refers to the local counter.
    headless::OnKeysExhausted([] { throw std::runtime_error("no keys"); });
    EXPECT_THROW(platform::ReadKeyByte(), std::runtime_error);
    headless::OnKeysExhausted(nullptr);
}

TEST_F(ConsoleTest, FixedClockAdvancesByPausesAcrossMidnight) {
    // The fields run year, month, day, weekday, hour, minute, second, hundredths. Weekdays count
    // from Sunday as 0, so 4 is a Thursday.
    const platform::ClockReading start{2026, 12, 31, 4, 23, 59, 59, 50};
    headless::FixClock(&start);
    platform::ClockReading r0 = platform::Now();
    EXPECT_EQ(r0.day, 31);
    EXPECT_EQ(r0.weekday, 4);
    EXPECT_EQ(r0.hundredths, 50);
    // 400 ms are 40 hundredths, and 50 + 40 = 90 stays within the same second.
    platform::Pause(400);
    platform::ClockReading r = platform::Now();
    EXPECT_EQ(r.year, 2026);
    EXPECT_EQ(r.second, 59);
    EXPECT_EQ(r.hundredths, 90);
    // 150 ms are 15 hundredths, and 90 + 15 = 105 leaves 5 and carries one second. From 23:59:59
    // that carry runs through every field up to the year.
    platform::Pause(150);
    r = platform::Now();
    EXPECT_EQ(r.year, 2027);
    EXPECT_EQ(r.month, 1);
    EXPECT_EQ(r.day, 1);
    EXPECT_EQ(r.weekday, 5); // Friday
    EXPECT_EQ(r.hour, 0);
    EXPECT_EQ(r.minute, 0);
    EXPECT_EQ(r.second, 0);
    EXPECT_EQ(r.hundredths, 5);
    // The clock was fixed from a local object, so it is let go before that object ends.
    headless::FixClock(nullptr);
}

TEST_F(ConsoleTest, RealClockIsAheadByThePausedTime) {
    platform::ClockReading before = platform::Now();
    platform::Pause(3 * 3600 * 1000);
    platform::ClockReading after = platform::Now();
    // A changed day counts as 24 hours more, so a run across midnight still works: from 22:30 to
    // 01:30 gives (24 + 1 - 22) * 60 = 180.
    int minutes = ((after.day != before.day ? 24 : 0) + after.hour - before.hour) * 60 +
                  after.minute - before.minute;
    // Seconds are ignored and real time goes on between the two readings, so a minute turning over
    // can give 181 instead of 180.
    EXPECT_GE(minutes, 179);
    EXPECT_LE(minutes, 181);
}

TEST_F(ConsoleTest, TonesAreLoggedWithTheirVirtualTime) {
    platform::Tone(2500);
    platform::Pause(100);
    platform::Silence();
    // Silence is logged as a tone of 0 Hz, hence two entries. The assertion ends the test before
    // the indexing below could run past a shorter log.
    ASSERT_EQ(headless::Tones().size(), 2u);
    EXPECT_EQ(headless::Tones()[0].hz, 2500u);
    EXPECT_EQ(headless::Tones()[0].atMillis, 0u);
    EXPECT_EQ(headless::Tones()[1].hz, 0u);
    EXPECT_EQ(headless::Tones()[1].atMillis, 100u);
}

TEST_F(ConsoleTest, ReadBack) {
    uint8_t* v = platform::Video();
    // Video memory counts from zero with two bytes a cell, character first: row 2, column 4 is
    // offset (160 + 4) * 2 = 328, with its attribute at 329. The read-back functions count from
    // one, so the same cell is (3, 5) there.
    v[(2 * 80 + 4) * 2] = 'Q';
    v[(2 * 80 + 4) * 2 + 1] = 0x1E;
    EXPECT_EQ(headless::CharAt(3, 5), 'Q');
    EXPECT_EQ(headless::AttrAt(3, 5), 0x1E);
    EXPECT_EQ(headless::RowText(3, 4, 3), " Q ");
    EXPECT_EQ(headless::RowText(3, 79, 10), "  "); // stops at the edge
    EXPECT_EQ(headless::CharAt(26, 1), 0);         // off the screen
    // A dump line starts with the row number, padded to two places, and a bar. Four blanks then
    // put the Q in column 5.
    EXPECT_NE(headless::Dump().find(" 3|    Q"), std::string::npos);
}

TEST_F(ConsoleTest, MonochromeSelectsMode7) {
    headless::SetMonochrome(true);
    platform::ConsoleStart();
    EXPECT_EQ(platform::VideoMode(), 7);
    // The test ends in colour again, with a fresh ConsoleStart after the change just as for
    // monochrome.
    headless::SetMonochrome(false);
    platform::ConsoleStart();
    EXPECT_EQ(platform::VideoMode(), 3);
}

TEST(Cp437, GlyphTable) {
    struct Case {
        uint8_t code;
        const char* utf8;
    };
    // Control codes have glyphs too: 0Ah and 0Dh come out as symbols here, not as line ends.
    // EndProgram differs, as its newline is still a line break in the ProcessExit test.
    const Case cases[] = {
        {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x0A, "\u25D9"}, {0x0D, "\u266A"},
        {0x11, "\u25C4"}, {0x18, "\u2191"}, {0x1B, "\u2190"}, {'A', "A"},       {0x7F, "\u2302"},
        {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xBA, "\u2551"},
        {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"},
        {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        // The string is built with a length of one, so code 00h is converted as a character
        // instead of ending the text.
        EXPECT_EQ(platform::Cp437ToUtf8(std::string(1, static_cast<char>(c.code))), c.utf8)
            << "code " << int(c.code);
    }
}

TEST(Cp437, EveryCodeHasOneGlyphAndMapsBack) {
    // Code 0 is left out because it shows as a space, and a space maps back to 20h, not to 0.
    for (int code = 1; code < 256; ++code) {
        char32_t u = platform::Cp437CodePoint(static_cast<uint8_t>(code));
        EXPECT_NE(u, 0u) << code;
        EXPECT_EQ(platform::UnicodeToCp437(u), code == 0xFF ? 0xFF : code) << code;
    }
    EXPECT_EQ(platform::UnicodeToCp437(U'\u20AC'), -1); // euro sign: no code
    EXPECT_EQ(platform::UnicodeToCp437(U' '), ' ');
}

TEST_F(ConsoleTest, RuntimeErrorTextAndCode) {
    try {
        platform::RuntimeError(101, "WriteRecord");
        // Reached only if the call returns, which the throwing hook prevents.
        FAIL() << "returned";
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 101);
        EXPECT_EQ(e.text, "Runtime error 101 at WriteRecord.");
    }
    try {
        platform::EndProgram(0, "Bye\n");
        FAIL() << "returned";
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 0);
        EXPECT_EQ(e.text, "Bye\n");
    }
}

// This runs without the fixture, so no hook is set and the calls really end their process.
// EXPECT_EXIT runs each statement in a child process, whose standard output goes to a file that
// the parent reads afterwards.
TEST(ProcessExit, EndProgramAndRuntimeErrorPrintToTheShellAndExit) {
    testsupport::ScratchDir dir("qlm_console_test");
    ASSERT_FALSE(dir.Path().empty());
    const std::string out = (dir.Path() / "out.txt").string();
    // Reads the file in binary, so the comparison sees the exact bytes written. A file that cannot
    // be opened gives an empty text, which fails the comparison.
    auto printed = [&] {
        std::FILE* f = std::fopen(out.c_str(), "rb");
        std::string text;
        if (f == nullptr) return text;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        return text;
    };
    EXPECT_EXIT(
        {
            if (std::freopen(out.c_str(), "wb", stdout) == nullptr) std::abort();
            platform::EndProgram(3, "Thanks \xC9\xCD\xBB\nsecond");
        },
        ::testing::ExitedWithCode(3), "");
    // The code page 437 bytes C9 CD BB arrive as UTF-8, and a text without a final newline gets
    // one.
    EXPECT_EQ(printed(), "Thanks \u2554\u2550\u2557\nsecond\n");
    // Opening the file with "wb" empties it, so nothing of the first text is left to match. The
    // error number serves as the exit code.
    EXPECT_EXIT(
        {
            if (std::freopen(out.c_str(), "wb", stdout) == nullptr) std::abort();
            platform::RuntimeError(2, "OpenFile");
        },
        ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(printed(), "Runtime error 2 at OpenFile.\n");
}

// ---- Terminal key decoding ----

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The bytes are a std::string because an extended key begins with a zero byte, at which a plain C
// string would end.
struct KeyCase {
    std::string raw;
    std::string bytes;
    size_t consumed;
};

TEST(TerminalKeys, SequencesToDosKeys) {
    // The consumed count covers one key only: "ab" gives "a" and leaves the b for the next call.
    // Modifiers 5 and 7 give the Ctrl-arrow codes 115 and 116, while modifier 2 gives the plain
    // arrow. After a broken UTF-8 lead byte just that byte is dropped, so the A behind C3 is still
    // a key.
    const KeyCase cases[] = {
        // xterm and kin
        {"\x1bOP", Ext(59), 3},
        {"\x1bOQ", Ext(60), 3},
        {"\x1bOR", Ext(61), 3},
        {"\x1bOS", Ext(62), 3},
        {"\x1b[15~", Ext(63), 5},
        {"\x1b[17~", Ext(64), 5},
        {"\x1b[18~", Ext(65), 5},
        {"\x1b[19~", Ext(66), 5},
        {"\x1b[20~", Ext(67), 5},
        {"\x1b[21~", Ext(68), 5},
        {"\x1b[A", Ext(72), 3},
        {"\x1b[B", Ext(80), 3},
        {"\x1b[C", Ext(77), 3},
        {"\x1b[D", Ext(75), 3},
        {"\x1bOA", Ext(72), 3},
        {"\x1bOD", Ext(75), 3},
        {"\x1b[H", Ext(71), 3},
        {"\x1b[F", Ext(79), 3},
        {"\x1bOH", Ext(71), 3},
        {"\x1bOF", Ext(79), 3},
        {"\x1b[1~", Ext(71), 4},
        {"\x1b[4~", Ext(79), 4},
        {"\x1b[7~", Ext(71), 4},
        {"\x1b[8~", Ext(79), 4},
        {"\x1b[2~", Ext(82), 4},
        {"\x1b[3~", Ext(83), 4},
        {"\x1b[5~", Ext(73), 4},
        {"\x1b[6~", Ext(81), 4},
        {"\x1b[Z", Ext(15), 3},
        // Ctrl-Left/Right in xterm, with other modifiers, and in rxvt
        {"\x1b[1;5D", Ext(115), 6},
        {"\x1b[1;5C", Ext(116), 6},
        {"\x1b[1;2D", Ext(75), 6},
        {"\x1b[1;7C", Ext(116), 6},
        {"\x1bOd", Ext(115), 3},
        {"\x1bOc", Ext(116), 3},
        {"\x1b[d", Ext(75), 3},
        {"\x1b[c", Ext(77), 3},
        {"\x1b[3;5~", Ext(83), 6},
        // Linux console F1-F5
        {"\x1b[[A", Ext(59), 4},
        {"\x1b[[E", Ext(63), 4},
        // plain keys and control characters
        {"\r", "\r", 1},
        {"\x7f", "\x08", 1},
        {"\x08", "\x08", 1},
        {"\x03", "\x03", 1},
        {"\x13", "\x13", 1},
        {"\x11", "\x11", 1},
        {std::string(1, '\0'), Ext(3), 1},
        {std::string("\0H", 2), Ext(3), 1},
        {"\t", "\t", 1},
        {"a", "a", 1},
        {"ab", "a", 1},
        {"\x1bOM", "\r", 3},
        // Escape followed by something that is no sequence: Escape alone first
        {"\x1bx", "\x1b", 1},
        {"\x1b\x1b", "\x1b", 1},
        // typed UTF-8 back to code page 437
        {"\xc3\xa9", "\x82", 2},
        {"\xc3\x87", "\x80", 2},
        {"\xe2\x95\x94", "\xc9", 3},
        {"\xc2\xa3", "\x9c", 2},
        {"\xe2\x82\xac", "", 3},
        {"\xf0\x9f\x98\x80", "", 4},
        // unknown or broken input is dropped, never passed on as keys
        {"\x1b[99~", "", 5},
        {"\x1b[1;5X", "", 6},
        {"\x80", "", 1},
        {"\xc3"
         "A",
         "", 1},
    };
    for (const auto& c : cases) {
        // The second argument says whether more input may still come. Passing true shows that
        // these inputs are settled at once, even Escape followed by another Escape.
        platform::DecodedKey d = platform::DecodeTerminalKey(c.raw, true);
        EXPECT_EQ(d.bytes, c.bytes) << testing::PrintToString(c.raw);
        EXPECT_EQ(d.consumed, c.consumed) << testing::PrintToString(c.raw);
        // Dropped input is not refused input: refused is kept for a typed glyph whose code is a
        // control code.
        EXPECT_FALSE(d.refused) << testing::PrintToString(c.raw);
    }
}

// A typed character whose code page 437 code is a control code is no key: only the control keys
// edit. U+263A is 01h (^A erases a typed line), U+2665 03h, U+2191 18h, U+25BA 10h, U+2302 7Fh
// (DEL, no control key of the console) and U+00A0 FFh stay characters.
TEST(TerminalKeys, GlyphsOfControlCodesAreRefused) {
    struct Case {
        std::string raw;
        bool refused;
        std::string bytes;
    };
    // U+266A has code 0Dh and would otherwise act as Enter. The byte 01h itself passes, since it
    // comes from a control key and not from a glyph.
    const Case cases[] = {
        {"\xe2\x98\xba", true, ""},  {"\xe2\x99\xa5", true, ""}, {"\xe2\x86\x91", true, ""},
        {"\xe2\x96\xba", true, ""},  {"\xe2\x99\xaa", true, ""}, {"\xe2\x8c\x82", false, "\x7f"},
        {"\xc2\xa0", false, "\xff"}, {"\x01", false, "\x01"},
    };
    for (const Case& c : cases) {
        platform::DecodedKey d = platform::DecodeTerminalKey(c.raw, true);
        EXPECT_EQ(d.refused, c.refused) << testing::PrintToString(c.raw);
        EXPECT_EQ(d.bytes, c.bytes) << testing::PrintToString(c.raw);
        // A refused character is still consumed whole, so the reader moves on past it.
        EXPECT_EQ(d.consumed, c.raw.size()) << testing::PrintToString(c.raw);
    }
}

TEST(TerminalKeys, IncompleteSequencesWaitThenStandAsTheyAre) {
    struct Case {
        std::string raw;
        std::string afterDelay; // what the bytes give once nothing more comes
    };
    // Escape alone, or Escape and O, may be keys the user pressed, so they end as Escape. A
    // sequence begun with a bracket or a cut UTF-8 character gives no key at all.
    const Case cases[] = {
        {"\x1b", "\x1b"}, {"\x1bO", "\x1b"}, {"\x1b[", ""},  {"\x1b[1;5", ""},
        {"\x1b[21", ""},  {"\xe2\x95", ""},  {"\x1b[[", ""},
    };
    for (const auto& c : cases) {
        // A count of zero tells the caller to keep the bytes and try again with more.
        EXPECT_EQ(platform::DecodeTerminalKey(c.raw, true).consumed, 0u)
            << testing::PrintToString(c.raw);
        platform::DecodedKey d = platform::DecodeTerminalKey(c.raw, false);
        EXPECT_GT(d.consumed, 0u) << testing::PrintToString(c.raw);
        EXPECT_EQ(d.bytes, c.afterDelay) << testing::PrintToString(c.raw);
    }
}

} // namespace

namespace {

// Any input, cut anywhere, decodes to the end once no more can come: the reader never stalls on
// bytes it cannot use, and never gives more than a key's bytes at a time.
TEST(TerminalKeys, AnyInputIsUsedUpOnceNothingMoreComes) {
    // The fixed seed gives the same inputs on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps round by definition.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    // Half of the bytes are drawn from these pieces, because purely random bytes would rarely form
    // the start of a sequence. The modulus in the loop below must match their number, 11.
    const std::string pieces[] = {"\x1b", "[",    "O",    ";", "1",   "5",
                                  "~",    "\xe2", "\x95", "A", "\xc3"};
    for (int round = 0; round < 2000; ++round) {
        std::string raw;
        int length = 1 + next() % 12;
        for (int i = 0; i < length; ++i)
            raw += next() % 2 ? pieces[next() % 11] : std::string(1, static_cast<char>(next()));
        std::string_view rest = raw;
        int steps = 0;
        while (!rest.empty()) {
            platform::DecodedKey d = platform::DecodeTerminalKey(rest, false);
            ASSERT_GT(d.consumed, 0u) << testing::PrintToString(raw);
            // This has to hold before remove_prefix, which is undefined for more than the view
            // contains.
            ASSERT_LE(d.consumed, rest.size());
            // Two bytes are the longest key: a zero and a scan code.
            ASSERT_LE(d.bytes.size(), 2u);
            rest.remove_prefix(d.consumed);
            // An input has at most 12 bytes and each step uses at least one, so 100 steps are far
            // out of reach unless decoding stalls.
            ASSERT_LT(++steps, 100);
        }
    }
}

} // namespace
