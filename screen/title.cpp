/*
 * Draws a computer picture twice side by side, with credit words on the monitors, title lines, and
 * a text logo that runs between the two cases until a key is ready. The pictures are kept as UTF-8
 * text and turned into code page 437 bytes just before each row is written. Drawing uses direct
 * writes, so positions are absolute and the cursor stays put. Order matters: the pictures' rows
 * contain blanks that would wipe the credit words and the logo, so DrawComputers comes before
 * both. The animation's one piece of state is the frame number, from which LogoFrame builds the
 * complete text.
 */
#include "screen/title.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace scr {

namespace {

// LogoFrame's frame ranges and offsets are worked out for 9 letters in a field of 30, which leaves
// 21 positions to travel. Another length means reworking them.
constexpr std::string_view kWord = "Quillmere";
constexpr int kFieldLength = 30;

// The pictures as drawn, in UTF-8 for readability; ToCp437 turns them into screen bytes.
constexpr std::string_view kMonitor[7] = {
    "   ┌──────────────┐", "   │ ┌─────────┐  │", "   │ │         │  │", "   │ │         │ o│",
    "   │ │         │ o│", "   │ └─────────┘ o│", "   └─┼──────────┼─┘",
};
constexpr std::string_view kCase[5] = {
    " ┌───┴──────────┴───┐", " │[]  ┌──────┬────┐ │", " │    │|-++-|├────┤ │",
    " │    └──────┴────┘ │", " └──────────────────┘",
};

// The credit words of the file editor's monitors.
constexpr std::array<std::string_view, 4> kCredits = {"Sysop", "Tools", "Files", "Areas"};

struct BoxChar {
    std::string_view utf8;
    uint8_t cp437;
};
constexpr BoxChar kBoxChars[] = {
    {"┌", 0xDA}, {"┐", 0xBF}, {"└", 0xC0}, {"┘", 0xD9}, {"─", 0xC4}, {"│", 0xB3},
    {"┼", 0xC5}, {"┴", 0xC1}, {"┬", 0xC2}, {"├", 0xC3}, {"┤", 0xB4},
};

// Bytes that match no table entry pass through unchanged, which covers the plain ASCII. The result
// has one byte per screen cell, so WritePair can use its size as a width.
std::string ToCp437(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        bool mapped = false;
        for (const BoxChar& b : kBoxChars) {
            if (s.substr(0, b.utf8.size()) == b.utf8) {
                out.push_back(char(b.cp437));
                s.remove_prefix(b.utf8.size());
                mapped = true;
                break;
            }
        }
        if (!mapped) {
            out.push_back(s.front());
            s.remove_prefix(1);
        }
    }
    return out;
}

// "Sysop" gets 2 blanks on each side; with 4 letters the spare blank goes to the right. Longer
// words are cut to 9.
std::string CentredIn9(std::string_view word) {
    word = word.substr(0, 9);
    size_t lead = (9 - word.size()) / 2;
    std::string line(lead, ' ');
    line += word;
    line.resize(9, ' ');
    return line;
}

// Writes one row of both pictures; with fillGap the blanks between them are written too.
void WritePair(int row, const TitlePlacement& at, uint8_t attr, const std::string& piece) {
    WriteAt(row, at.leftCol, attr, piece);
    // A monitor row is 19 cells, so from column 2 the gap starts at 21 and takes 37 blanks up to
    // column 57.
    int gapStart = at.leftCol + int(piece.size());
    if (at.fillGap && at.rightCol > gapStart)
        WriteAt(row, gapStart, attr, std::string(size_t(at.rightCol - gapStart), ' '));
    WriteAt(row, at.rightCol, attr, piece);
}

} // namespace

// The position and logo fields keep the defaults. Without the gap fill, whatever stands between
// the pictures survives.
TitlePlacement UserEditorPlacement() {
    TitlePlacement p;
    p.fillGap = false;
    p.monitorAttr = LightMagentaOnBlack;
    p.caseAttr = GreenOnBlack;
    return p;
}

// The word slides in from the left in frames 1 to 9, crosses in 10 to 30 and slides out in 31 to
// 38. In 42 to 46 it jumps back from right to left, spelled backwards. The remaining frames show
// dashes alone. Each branch fills exactly 30 characters, so a frame fully covers the one before.
std::string LogoFrame(int n) {
    // Brings any n into 1..49, zero and negatives included: 50 becomes 1 and 0 becomes 49.
    n = ((n - 1) % LogoFrameCount + LogoFrameCount) % LogoFrameCount + 1;
    const std::string w(kWord);
    const std::string reversed(kWord.rbegin(), kWord.rend());
    const int len = int(w.size());
    auto dashes = [](int k) { return std::string(size_t(std::max(k, 0)), '-'); };
    std::string field;
    if (n <= 9) {
        // The end of the word shows first: frame 3 is "ere" and 27 dashes.
        field = w.substr(size_t(len - n)) + dashes(kFieldLength - n);
    } else if (n <= 30) {
        int m = n - 9;
        field = dashes(m) + w + dashes(21 - m);
    } else if (n <= 38) {
        int k = n - 30;
        // Frame 31 has 22 dashes and the first 8 letters, frame 38 has 29 and one letter.
        field = dashes(21 + k) + w.substr(0, size_t(9 - k));
    } else if (n >= 42 && n <= 46) {
        static constexpr int kLead[5] = {21, 16, 11, 5, 0};
        int lead = kLead[n - 42];
        field = dashes(lead) + reversed + dashes(kFieldLength - lead - len);
    } else {
        field = dashes(kFieldLength);
    }
    return "|]=" + field + "=[|";
}

void DrawLogoFrame(int n, const TitlePlacement& at) {
    WriteAt(at.logoRow, at.logoCol, at.logoAttr, LogoFrame(n));
}

void DrawLogoFrame(int n) { DrawLogoFrame(n, TitlePlacement{}); }

void DrawComputers(const TitlePlacement& at) {
    for (int i = 0; i < 7; ++i) WritePair(at.topRow + i, at, at.monitorAttr, ToCp437(kMonitor[i]));
    for (int i = 0; i < 5; ++i) WritePair(at.topRow + 7 + i, at, at.caseAttr, ToCp437(kCase[i]));
}

// The columns are fixed and match pictures drawn from columns 2 and 58 with top row 12: the 9
// characters land in 8 to 16 and 64 to 72, the inside of each monitor.
void DrawCreditBoxes(uint8_t attr, const std::array<std::string_view, 4>& words) {
    const std::string blank(9, ' ');
    WriteCentered(14, 8, 17, attr, blank);
    WriteCentered(14, 63, 73, attr, blank);
    WriteCentered(15, 8, 17, attr, CentredIn9(words[0]));
    WriteCentered(16, 8, 17, attr, CentredIn9(words[1]));
    WriteCentered(15, 63, 73, attr, CentredIn9(words[2]));
    WriteCentered(16, 63, 73, attr, CentredIn9(words[3]));
}

void DrawPictures() {
    const TitlePlacement at;
    DrawComputers(at);
    WriteAt(at.logoRow, at.logoCol, at.logoAttr, "|]=" + std::string(kFieldLength, '-') + "=[|");
    DrawCreditBoxes(BlueOnGreen, kCredits);
}

// A list ending in row 12 puts the title in row 19; lists ending in row 11 or above share row 18.
int TitleLineRow(int lastListRow) { return lastListRow > 10 ? lastListRow + 7 : 18; }

void DrawTitleLines(int lastListRow) {
    constexpr uint8_t kAttr = LightCyanOnBlack;
    const int first = TitleLineRow(lastListRow);
    const std::string_view lines[3] = {"Quillmere  V1.0", "File Editor", "By:"};
    for (int i = 0; i < 3; ++i)
        if (first + i <= ScreenRows) WriteCentered(first + i, 1, 80, kAttr, lines[i]);
    // Written last, so it covers a title line that has reached row 24, as happens when the list
    // ends in row 17.
    WriteCentered(24, 1, 80, kAttr, "F1=help   F2=area menu   F4=catalog files   F10=exit ");
}

void AnimationStep(LogoAnimation& anim, const TitlePlacement& at) {
    DrawLogoFrame(anim.next, at);
    ++anim.next;
    Pause(LogoFrameMillis);
    if (anim.next > LogoFrameCount) anim.next = 1;
}

// Each call starts again at frame 1 and draws at least one frame, even with a key already waiting.
// The keyboard is checked after each frame's pause, so a key press can wait about 100 ms.
void AnimateUntilKey(const TitlePlacement& at) {
    LogoAnimation anim;
    do AnimationStep(anim, at);
    while (!KeyReady());
}

uint8_t AnimatedGetKey(const TitlePlacement& at) {
    AnimateUntilKey(at);
    return GetKey();
}

} // namespace scr
