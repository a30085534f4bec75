#include <cstdint>
#include <string>

#include "screen/screen.h"
#include "usereditor/users/editor_parts.h"

namespace ue::users {

bool ReadPhone(std::string& phone) {
    const int startColumn = scr::CursorColumn();
    std::string text;
    // After a backspace the mask is held back for one key. Otherwise erasing the ")" of "(555)"
    // would leave four characters and bring it straight back, and the digits before it could not
    // be reached.
    bool lastWasBackspace = false;
    while (text.size() < 13) {
        if (!lastWasBackspace && text.size() == 4) {
            text += ')';
            scr::ConsoleWrite(")");
        } else if (!lastWasBackspace && text.size() == 8) {
            text += '-';
            scr::ConsoleWrite("-");
        } else if (text.empty()) {
            text += '(';
            scr::ConsoleWrite("(");
        }
        if (text.size() >= 13) break;
        uint8_t key = scr::ReadKeyByte();
        lastWasBackspace = key == keys::Backspace;
        if (key == keys::ExtendedPrefix) {
            (void)scr::ReadKeyByte(); // an extended key's scan code, ignored with it
        } else if (key == keys::Escape) {
            return false;
        } else if (key >= '0' && key <= '9') {
            text += char(key);
            scr::ConsoleWrite(std::string(1, char(key)));
        } else if (key == keys::Backspace && !text.empty() && scr::CursorColumn() > startColumn) {
            scr::ConsoleWrite("\b \b");
            text.pop_back();
        }
    }
    phone = text;
    return true;
}

} // namespace ue::users
