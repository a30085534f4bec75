#include "usereditor/users/prompt.h"

#include "records/codec.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/codec.h"
#include "screen/field_editor.h"
#include "screen/screen.h"
#include "usereditor/session/editor_screen.h"

namespace ue::users {

uint8_t Yellow() { return session::EditorAttr(scr::Yellow, scr::Black); }
uint8_t Cyan() { return session::EditorAttr(scr::LightCyan, scr::Black); }
uint8_t LightBlue() { return session::EditorAttr(scr::LightBlue, scr::Black); }
uint8_t LightMagenta() { return session::EditorAttr(scr::LightMagenta, scr::Black); }

// The two calls take their arguments in opposite order: column first for MoveCursor, row first for
// SetCursor.
void PlaceCursor(int row, int col) {
    scr::MoveCursor(col, row);
    scr::SetCursor(row, col);
}

void PromptAt(int row, int col, uint8_t attr, std::string_view text) {
    scr::WriteAt(row, col, attr, text);
    PlaceCursor(row, col + int(text.size()));
    scr::CursorOn();
}

std::string ReadAnswer(uint8_t echoAttr) {
    uint8_t saved = scr::TextAttr;
    scr::TextAttr = echoAttr;
    std::string line = scr::ReadLine();
    scr::TextAttr = saved;
    return line;
}

std::string ReadSecretAnswer(uint8_t echoAttr) {
    constexpr size_t kMaxLine = 126;
    uint8_t saved = scr::TextAttr;
    scr::TextAttr = echoAttr;
    std::string line;
    for (;;) {
        // An extended key arrives as two bytes. The second has to be read here too, or it would be
        // taken for a typed character.
        uint8_t key = scr::ReadKeyByte();
        if (key == keys::ExtendedPrefix) {
            (void)scr::ReadKeyByte(); // the scan code of an extended key
        } else if (key == keys::Enter) {
            break;
        } else if (key == keys::Backspace || key == keys::CtrlS) {
            if (!line.empty()) {
                line.pop_back();
                scr::ConsoleWrite("\b \b");
            }
        } else if (key == keys::Escape || key == keys::CtrlA) {
            // Each stored character shows one asterisk, so the line's length is also the number of
            // cells to wipe.
            for (size_t i = 0; i < line.size(); ++i) scr::ConsoleWrite("\b \b");
            line.clear();
        } else if (key >= keys::Space && line.size() < kMaxLine) {
            line.push_back(char(key));
            scr::ConsoleWrite("*");
        }
    }
    scr::ConsoleWrite("\r\n");
    scr::TextAttr = saved;
    return line;
}

std::string AskOnPromptLine(std::string_view prompt, bool secret) {
    // Three rows are saved, not one, because a long answer can run on below the prompt.
    scr::CellBuffer rows;
    scr::SaveBlock(21, 1, 3, 80, rows);
    PromptAt(21, 10, LightBlue(), prompt);
    std::string answer = secret ? ReadSecretAnswer(LightBlue()) : ReadAnswer(LightBlue());
    scr::CursorOff();
    scr::RestoreBlock(21, 1, 3, 80, rows);
    return answer;
}

bool ToNumber(std::string_view text, int& value) { return scr::ConvertNumber(text, value); }

int16_t NumberOrZero(std::string_view text) {
    int v = 0;
    return ToNumber(text, v) ? int16_t(v) : int16_t(0);
}

double RealOrZero(std::string_view text) {
    std::string s(text);
    // Leading spaces are skipped, but a trailing one fails the character check below and gives 0.
    size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos) return 0;
    const char* begin = s.c_str() + start;
    // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
    for (const char* p = begin; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+' || *p == 'e' ||
              *p == 'E'))
            return 0;
    char* end = nullptr;
    // The character check still lets through texts such as "-" or "1.5-2". The first leaves end at
    // begin, and the second stops at the inner "-", so both give 0.
    double v = std::strtod(begin, &end);
    // A value a Real6 cannot hold is refused as other bad numbers are, not clamped in silence.
    if (end == begin || *end != '\0' || !rec::FitsReal6(v)) return 0;
    return v;
}

void Separator(int row, uint8_t attr) {
    scr::WriteAt(row, 1, attr, "\xCC");
    scr::FillBlock(row, 2, 1, 78, attr, 0xCD);
    scr::WriteAt(row, 80, attr, "\xB9");
}

// A shorter text comes back whole. The result is a copy, so it may outlive the text it was cut
// from.
std::string Cut(std::string_view text, size_t n) { return std::string(text.substr(0, n)); }

} // namespace ue::users
