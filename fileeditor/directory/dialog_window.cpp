/*
 * Draws the pop-up window of the entry operations and takes their answers, as thin calls into the
 * screen layer. A caller saves the screen, draws the window, writes and asks inside it, then
 * restores the screen. No state is kept here: the saved cells belong to the caller.
 */
#include "fileeditor/directory/dialog_window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/colours.h"
#include "screen/field_editor.h"
#include "screen/frames.h"

namespace fe::dir {

namespace {
constexpr uint8_t kText = scr::YellowOnBlack;
constexpr uint8_t kBorder = scr::BlueOnGreen;
} // namespace

void SaveScreen(scr::CellBuffer& saved) { scr::SaveBlock(1, 1, 25, 80, saved); }

void RestoreScreen(const scr::CellBuffer& saved) { scr::RestoreBlock(1, 1, 25, 80, saved); }

void DrawWindow(int rows) { scr::FramedBox(2, 2, rows, 78, kText, kBorder, scr::FrameStyle(1)); }

void Sound(unsigned hz, unsigned ms) {
    scr::Tone(hz);
    scr::Pause(ms);
    scr::Silence();
}

void Say(int row, int col, std::string_view text) { scr::WriteAt(row, col, kText, text); }

void ClearRow(int row, int col, int blanks) { Say(row, col, scr::Blanks(blanks)); }

bool AskYes(int row, int col, std::string_view prompt, int offset) {
    Say(row, col, prompt);
    // The prompt's own column is not added, so offset has to include it: 20 characters at column 3
    // end in column 22, and offset 3 puts the cursor on 23.
    scr::SetCursor(row, static_cast<int>(prompt.size()) + offset);
    scr::NormalCursor();
    uint8_t key = scr::GetKey();
    scr::HideCursor();
    return key == 'Y' || key == scr::KeyEnter;
}

bool AskYesHere(int row, int col, std::string_view prompt) {
    Say(row, col, prompt);
    uint8_t key = scr::GetKey();
    return key == 'Y' || key == scr::KeyEnter;
}

std::string ReadLineAt(int row, int col, size_t max) {
    scr::SetCursor(row, col);
    scr::NormalCursor();
    std::string line = scr::ReadLine();
    scr::HideCursor();
    if (line.size() > max) line.resize(max);
    return line;
}

int ReadNumberAt(int row, int col) {
    scr::SetCursor(row, col);
    return scr::ReadNumber();
}

void SkipNotice(std::string_view text) {
    std::string line(text);
    // Padding to the full 72 columns wipes what row 5 showed before; the text ends at column 76,
    // inside the frame.
    if (line.size() < 72) line += scr::Blanks(static_cast<int>(72 - line.size()));
    Say(5, 5, line.substr(0, 72));
    scr::Pause(2000);
}

} // namespace fe::dir
