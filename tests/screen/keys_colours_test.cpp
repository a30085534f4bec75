// The named key bytes and attributes against the numbers the system's description gives for
// them, written out here by hand: a name that stands for a wrong number fails here even where
// no screen test presses that key or looks at that colour.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/colours.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace {

// One table row for the key and colour tests. Both numbers are int, so a failure prints numbers
// and not characters.
struct Named {
    const char* name;
    int value;    // the constant
    int expected; // the number as the description gives it
};

TEST(KeyNames, ControlKeysAreTheirCharacters) {
    // A control key's code is the letter's place in the alphabet: ^A is 1 and ^X is 24. Backspace,
    // Tab and Enter fit the same rule as ^H (8), ^I (9) and ^M (13). The 0 in the last row
    // announces that a scan code follows.
    const Named table[] = {
        {"^A", keys::CtrlA, 1},
        {"^C", keys::CtrlC, 3},
        {"^D", keys::CtrlD, 4},
        {"^E", keys::CtrlE, 5},
        {"^F", keys::CtrlF, 6},
        {"Backspace", keys::Backspace, 8},
        {"Tab", keys::Tab, 9},
        {"^L", keys::CtrlL, 12},
        {"Enter", keys::Enter, 13},
        {"^N", keys::CtrlN, 14},
        {"^P", keys::CtrlP, 16},
        {"^Q", keys::CtrlQ, 17},
        {"^R", keys::CtrlR, 18},
        {"^S", keys::CtrlS, 19},
        {"^U", keys::CtrlU, 21},
        {"^X", keys::CtrlX, 24},
        {"Escape", keys::Escape, 27},
        {"Space", keys::Space, 32},
        {"extended", keys::ExtendedPrefix, 0},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists the wrong names together.
    for (const Named& k : table) EXPECT_EQ(k.value, k.expected) << k.name;
}

// Two constants share one hand-written number: the one the program compares with and the one the
// tests press keys with.
struct ExtendedKey {
    const char* name;
    int scan;         // the constant
    int headlessScan; // the name the tests script keys with
    int expectedScan;
};

TEST(KeyNames, ScanCodesOfTheExtendedKeys) {
    // The function keys run from 59 to 68 without a gap, but 74, 76 and 78 are missing among the
    // cursor keys, so those numbers cannot be had by counting on.
    const ExtendedKey table[] = {
        {"Shift-Tab", keys::ScanShiftTab, headless::kShiftTab, 15},
        {"F1", keys::ScanF1, headless::kF1, 59},
        {"F2", keys::ScanF2, headless::kF2, 60},
        {"F3", keys::ScanF3, headless::kF3, 61},
        {"F4", keys::ScanF4, headless::kF4, 62},
        {"F5", keys::ScanF5, headless::kF5, 63},
        {"F6", keys::ScanF6, headless::kF6, 64},
        {"F7", keys::ScanF7, headless::kF7, 65},
        {"F8", keys::ScanF8, headless::kF8, 66},
        {"F9", keys::ScanF9, headless::kF9, 67},
        {"F10", keys::ScanF10, headless::kF10, 68},
        {"Home", keys::ScanHome, headless::kHome, 71},
        {"Up", keys::ScanUp, headless::kUp, 72},
        {"PgUp", keys::ScanPgUp, headless::kPgUp, 73},
        {"Left", keys::ScanLeft, headless::kLeft, 75},
        {"Right", keys::ScanRight, headless::kRight, 77},
        {"End", keys::ScanEnd, headless::kEnd, 79},
        {"Down", keys::ScanDown, headless::kDown, 80},
        {"PgDn", keys::ScanPgDn, headless::kPgDn, 81},
        {"Ins", keys::ScanIns, headless::kIns, 82},
        {"Del", keys::ScanDel, headless::kDel, 83},
        {"Ctrl-Left", keys::ScanCtrlLeft, headless::kCtrlLeft, 115},
        {"Ctrl-Right", keys::ScanCtrlRight, headless::kCtrlRight, 116},
    };
    for (const ExtendedKey& k : table) {
        // Both sides are held against the written number rather than against each other. If they
        // shared the same wrong value, comparing them would pass, and so would a menu test that
        // scripts its keys with it.
        EXPECT_EQ(k.scan, k.expectedScan) << k.name;
        EXPECT_EQ(k.headlessScan, k.expectedScan) << k.name;
    }
}

// Thrown when a test asks for more keys than it scripted, so that the test fails at once instead
// of waiting for input that cannot come.
struct KeysUsedUp : std::runtime_error {
    KeysUsedUp() : std::runtime_error("the screen waited for a key") {}
};

// Keeps the scan byte apart from the code GetKey returns for it, since the two differ by 128.
struct FoldedKey {
    const char* name;
    int scan; // pressed as 0 and this byte
    int code; // the constant
    int expected;
};

// Each key pressed as the console delivers it comes out of GetKey as its named code.
TEST(KeyNames, GetKeyGivesTheFoldedCodes) {
    // These are plain tests without the session fixture, so the console, the handler for missing
    // keys and the screen are set up by hand here.
    headless::Reset();
    headless::OnKeysExhausted([] { throw KeysUsedUp(); });
    scr::ScreenInit();
    // The folded code is the scan code plus 128: F1 is 59 + 128 = 187 and Del is 83 + 128 = 211.
    // This leaves the codes below 128 to ordinary characters, so 'H' (72) and Up (200) stay
    // distinct after folding.
    const FoldedKey table[] = {
        {"F1", 59, scr::KeyF1, 187},       {"F2", 60, scr::KeyF2, 188},
        {"F3", 61, scr::KeyF3, 189},       {"F4", 62, scr::KeyF4, 190},
        {"F5", 63, scr::KeyF5, 191},       {"F6", 64, scr::KeyF6, 192},
        {"F7", 65, scr::KeyF7, 193},       {"F8", 66, scr::KeyF8, 194},
        {"F9", 67, scr::KeyF9, 195},       {"F10", 68, scr::KeyF10, 196},
        {"Home", 71, scr::KeyHome, 199},   {"Up", 72, scr::KeyUp, 200},
        {"PgUp", 73, scr::KeyPgUp, 201},   {"Left", 75, scr::KeyLeft, 203},
        {"Right", 77, scr::KeyRight, 205}, {"End", 79, scr::KeyEnd, 207},
        {"Down", 80, scr::KeyDown, 208},   {"PgDn", 81, scr::KeyPgDn, 209},
        {"Ins", 82, scr::KeyIns, 210},     {"Del", 83, scr::KeyDel, 211},
    };
    for (const FoldedKey& k : table) {
        EXPECT_EQ(k.code, k.expected) << k.name;
        // The braces build a string of exactly two bytes, with the 0 kept as the first. The cast
        // is needed because braces refuse to narrow an int to char.
        headless::Keys(std::string{'\0', char(k.scan)});
        // GetKey has to take both bytes. A scan byte left behind would come out as the next key
        // and put the rest of the table out of step.
        EXPECT_EQ(scr::GetKey(), k.expected) << k.name;
    }
    // These keys arrive as a single byte and are not folded, so the code equals the byte sent.
    const Named plain[] = {{"Enter", scr::KeyEnter, 13},
                           {"Escape", scr::KeyEscape, 27},
                           {"Backspace", scr::KeyBackspace, 8},
                           {"Tab", scr::KeyTab, 9}};
    for (const Named& k : plain) {
        EXPECT_EQ(k.value, k.expected) << k.name;
        // Parentheses here mean one copy of the character; braces would give a string of two
        // characters, the first with code 1.
        headless::Keys(std::string(1, char(k.expected)));
        EXPECT_EQ(scr::GetKey(), k.expected) << k.name;
    }
}

TEST(ColourNames, ColourNumbersAndBlink) {
    // Each light colour is its dark one plus 8: blue 1 and light blue 9, brown 6 and yellow 14.
    // Blink is a bit of its own above the colours and is added to a whole attribute.
    const Named table[] = {
        {"black", scr::Black, 0},
        {"blue", scr::Blue, 1},
        {"green", scr::Green, 2},
        {"cyan", scr::Cyan, 3},
        {"red", scr::Red, 4},
        {"magenta", scr::Magenta, 5},
        {"brown", scr::Brown, 6},
        {"light grey", scr::LightGrey, 7},
        {"dark grey", scr::DarkGrey, 8},
        {"light blue", scr::LightBlue, 9},
        {"light green", scr::LightGreen, 10},
        {"light cyan", scr::LightCyan, 11},
        {"light red", scr::LightRed, 12},
        {"light magenta", scr::LightMagenta, 13},
        {"yellow", scr::Yellow, 14},
        {"white", scr::White, 15},
        {"blink (bit 7)", scr::Blink, 0x80},
    };
    for (const Named& c : table) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(ColourNames, AttributesAsTheScreensNameThem) {
    // An attribute is background * 16 + foreground. Light blue on light grey is 7 * 16 + 9 = 0x79,
    // and white on red is 4 * 16 + 15 = 79. The table mixes hex and decimal, so 0x79 and 79 are
    // different attributes.
    const Named table[] = {
        {"black (an inside cleared to black)", scr::BlackOnBlack, 0},
        {"list frame: blue on black", scr::BlueOnBlack, 1},
        {"computer cases of the user editor", scr::GreenOnBlack, 0x02},
        {"logo: magenta on black", scr::MagentaOnBlack, 5},
        {"row blanking: light grey on black", scr::LightGreyOnBlack, 7},
        {"light blue", scr::LightBlueOnBlack, 9},
        {"light green", scr::LightGreenOnBlack, 10},
        {"help text: light cyan on black", scr::LightCyanOnBlack, 11},
        {"pictures: light red on black", scr::LightRedOnBlack, 12},
        {"descriptions: light magenta on black", scr::LightMagentaOnBlack, 13},
        {"main text: yellow on black", scr::YellowOnBlack, 14},
        {"prompts: white on black", scr::WhiteOnBlack, 15},
        {"archive box fill: light blue on light grey", scr::LightBlueOnLightGrey, 0x79},
        {"archive box text: light red on blue", scr::LightRedOnBlue, 0x1C},
        {"picker frame: light magenta on blue", scr::LightMagentaOnBlue, 0x1D},
        {"file list key bar: yellow on blue", scr::YellowOnBlue, 30},
        {"viewer key line: white on blue", scr::WhiteOnBlue, 0x1F},
        {"box borders: blue on green", scr::BlueOnGreen, 33},
        {"file error box fill: light magenta on green", scr::LightMagentaOnGreen, 45},
        {"highlight bar: white on red", scr::WhiteOnRed, 79},
        {"file error box text: white on brown", scr::WhiteOnBrown, 111},
        {"maintenance menu bar: blue on light grey", scr::BlueOnLightGrey, 113},
        {"monochrome bar", scr::MonoReverse, 120},
    };
    // The label names the place on the screen where the attribute is seen, which tells a
    // maintainer what a wrong value would spoil.
    for (const Named& a : table) EXPECT_EQ(a.value, a.expected) << a.name;
}

} // namespace
