// The title pictures, credit boxes, logo animation and the file editor's title lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/colours.h"

namespace scr {

constexpr int LogoFrameCount = 49;
constexpr int LogoFrameMillis = 100;
constexpr int LogoLength = 36;

// Where and in which colours the two programs draw the pictures and run the animation. The
// defaults are the file editor's.
struct TitlePlacement {
    int topRow = 12;     // first monitor row; the cases start 7 rows lower
    int leftCol = 2;     // where each line of the left picture is written from
    int rightCol = 58;   // the same for the right picture
    bool fillGap = true; // also blank the columns between the two pictures
    uint8_t monitorAttr = LightRedOnBlack;
    uint8_t caseAttr = LightRedOnBlack;
    int logoRow = 22;
    int logoCol = 23;
    uint8_t logoAttr = MagentaOnBlack;
};
// The user editor's placement: pieces from columns 2 and 58 only, its own colours.
TitlePlacement UserEditorPlacement();

// The 36-character text of animation frame n (1..49): "|]=" + field + "=[|". Other n are taken
// modulo the cycle.
std::string LogoFrame(int n);
void DrawLogoFrame(int n); // at row 22, column 23, attribute 5 (file editor placement)
void DrawLogoFrame(int n, const TitlePlacement& at);

// The monitor (7 rows) and computer-case (5 rows) pictures, once on the left and once on the
// right, without the cable or the credit boxes.
void DrawComputers(const TitlePlacement& at);
// The two boxes of three 9-character lines on the monitors' screens, rows 14-16: a blank line,
// then lines 1 and 2 (left box: words[0], words[1]; right box: words[2], words[3]), each centred
// in 9 blanks.
void DrawCreditBoxes(uint8_t attr, const std::array<std::string_view, 4>& words);

// The pictures on rows 12-23 with the cable at rest and the credit boxes (file editor placement).
void DrawPictures();
// The file editor's three title lines (from the area list's last row) and the key line. The
// information lines that follow are the area picker's; it draws them right after this.
// Lines that would fall below the screen are left out.
void DrawTitleLines(int lastListRow);
int TitleLineRow(int lastListRow); // the row of the first title line

// One step of the animation for callers with a waiting loop of their own: draws the next frame,
// moves on (after frame 49 comes frame 1) and waits 100 ms.
struct LogoAnimation {
    int next = 1;
};
void AnimationStep(LogoAnimation& anim, const TitlePlacement& at = TitlePlacement{});

// Waits for a key while the logo runs: frame 1 at once, then one frame every 100 ms through the
// 49 frames and round again. Returns when a key is ready, without reading it.
void AnimateUntilKey(const TitlePlacement& at = TitlePlacement{});
// AnimateUntilKey, then GetKey.
uint8_t AnimatedGetKey(const TitlePlacement& at = TitlePlacement{});

} // namespace scr
