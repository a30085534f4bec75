// Text attributes: one byte per screen cell, the foreground colour in bits 0-3, the background
// colour in bits 4-6, blink in bit 7. The screens name an attribute as its foreground on its
// background; every attribute a screen uses is made here from the colour numbers.
#pragma once

#include <cstdint>

namespace scr {

enum Colour : uint8_t {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGrey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15
};

constexpr uint8_t Blink = 0x80;

// (bg x 16 + fg) mod 128: never blinks, and a background of 8-15 acts as 0-7.
constexpr uint8_t MakeAttr(int fg, int bg) { return static_cast<uint8_t>((bg * 16 + fg) & 0x7F); }

constexpr uint8_t BlackOnBlack = MakeAttr(Black, Black); // an inside cleared to black
constexpr uint8_t BlueOnBlack = MakeAttr(Blue, Black);
constexpr uint8_t GreenOnBlack = MakeAttr(Green, Black);
constexpr uint8_t MagentaOnBlack = MakeAttr(Magenta, Black);
constexpr uint8_t LightGreyOnBlack = MakeAttr(LightGrey, Black); // the console's own blank
constexpr uint8_t LightBlueOnBlack = MakeAttr(LightBlue, Black);
constexpr uint8_t LightGreenOnBlack = MakeAttr(LightGreen, Black);
constexpr uint8_t LightCyanOnBlack = MakeAttr(LightCyan, Black);
constexpr uint8_t LightRedOnBlack = MakeAttr(LightRed, Black);
constexpr uint8_t LightMagentaOnBlack = MakeAttr(LightMagenta, Black);
constexpr uint8_t YellowOnBlack = MakeAttr(Yellow, Black);
constexpr uint8_t WhiteOnBlack = MakeAttr(White, Black);
constexpr uint8_t LightBlueOnLightGrey = MakeAttr(LightBlue, LightGrey);
constexpr uint8_t LightRedOnBlue = MakeAttr(LightRed, Blue);
constexpr uint8_t LightMagentaOnBlue = MakeAttr(LightMagenta, Blue);
constexpr uint8_t YellowOnBlue = MakeAttr(Yellow, Blue);
constexpr uint8_t WhiteOnBlue = MakeAttr(White, Blue);
constexpr uint8_t BlueOnGreen = MakeAttr(Blue, Green);
constexpr uint8_t LightMagentaOnGreen = MakeAttr(LightMagenta, Green);
constexpr uint8_t WhiteOnRed = MakeAttr(White, Red);
constexpr uint8_t WhiteOnBrown = MakeAttr(White, Brown);
constexpr uint8_t BlueOnLightGrey = MakeAttr(Blue, LightGrey);

// Monochrome: a highlight on a coloured background becomes dark grey on light grey, which a
// monochrome display shows as reverse video (the area picker's bar in video mode 7, and
// EditorAttr for a coloured background on a display whose writes are not paced).
constexpr uint8_t MonoReverse = MakeAttr(DarkGrey, LightGrey);

} // namespace scr
