// screen_probe: a small program on the terminal back end for checking a terminal by eye or from
// the end-to-end tests. Shows a double frame with a caption, code page 437 box characters, a
// highlight bar that Up and Down move, and the code of every key pressed; F2 sounds a tone and
// F3 a click, F4 shows a message box for five seconds, F5 switches the cursor between the
// underline and the block as the field editor's Ins does. F10 ends it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/process.h"
#include "screen/colours.h"
#include "screen/frames.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace {

const char* const kItems[] = {"  Apples  ", "  Pears   ", "  Plums   ", "  Cherries"};
constexpr int kItemCount = 4;
constexpr int kFirstItemRow = 6;
constexpr int kItemCol = 10;
constexpr uint8_t kFrameAttr = scr::WhiteOnBlue;
constexpr uint8_t kItemAttr = scr::YellowOnBlue;
constexpr uint8_t kBarAttr = scr::MakeAttr(scr::Black, scr::LightGrey);

void PaintBar(int item, uint8_t attr) {
    scr::FillAttr(kFirstItemRow + item - 1, kItemCol, 1, 10, attr);
}

} // namespace

int main() {
    scr::ScreenInit();
    scr::FillBlock(1, 1, 25, 80, kFrameAttr, ' ');
    scr::DrawFrame(1, 1, 25, 80, kFrameAttr, kFrameAttr, scr::FrameStyle(1), true,
                   " Screen probe ");
    scr::WriteAt(3, 4, kFrameAttr,
                 "Box: \xDA\xC4\xC2\xBF \xB3 \xC3\xC5\xB4 \xC0\xC1\xD9  Shades: \xB0\xB1\xB2\xDB  "
                 "Glyphs: \x01\x03\x18\x11\x7F\xE1");
    for (int i = 0; i < kItemCount; ++i)
        scr::WriteAt(kFirstItemRow + i, kItemCol, kItemAttr, kItems[i]);
    scr::WriteAt(22, 4, kFrameAttr, "F2 sounds a tone (the bell), F3 a click (silent).");
    scr::WriteAt(23, 4, kFrameAttr, "Up/Down move the bar. Every key shows its code. F10 ends.");
    int current = 1;
    PaintBar(current, kBarAttr);
    scr::SetCursor(20, 4);
    for (;;) {
        uint8_t first = scr::ReadKeyByte();
        int key = first;
        char raw[32];
        if (first == keys::ExtendedPrefix && scr::KeyReady()) {
            uint8_t scan = scr::ReadKeyByte();
            key = scr::Folded(scan);
            std::snprintf(raw, sizeof raw, "00 %02X", scan);
        } else {
            std::snprintf(raw, sizeof raw, "%02X", first);
        }
        if (key >= 'a' && key <= 'z') key -= 32;
        char line[80];
        std::snprintf(line, sizeof line, "Key: GetKey=%d bytes=%s", key, raw);
        scr::FillBlock(20, 4, 1, 60, kFrameAttr, ' ');
        scr::WriteAt(20, 4, kFrameAttr, line);
        if (key == scr::KeyUp || key == scr::KeyDown) {
            PaintBar(current, kItemAttr);
            current = key == scr::KeyUp ? (current == 1 ? kItemCount : current - 1)
                                        : (current == kItemCount ? 1 : current + 1);
            PaintBar(current, kBarAttr);
        }
        if (key == scr::KeyF2) {
            scr::Tone(440);
            scr::Pause(150);
            scr::Silence();
        } else if (key == scr::KeyF3) {
            scr::Tone(1000);
            scr::Silence();
        } else if (key == scr::KeyF4) {
            scr::AlertBox("A box that closes itself");
        } else if (key == scr::KeyF5) {
            bool block = platform::CursorStart() == 4;
            platform::SetCursorShape(block ? 6 : 4, 7);
        }
        if (key == scr::KeyF10) break;
    }
    platform::EndProgram(0, "Screen probe ended.");
}
