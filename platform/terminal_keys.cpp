// Escape sequences of the common terminals (xterm and its kin, the Linux console, rxvt, tmux)
// for the keys the programs use, and typed UTF-8 mapped back to code page 437.
#include "platform/terminal_keys.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/process.h"

namespace platform {

namespace {

std::string Extended(int scan) {
    return std::string{char(keys::ExtendedPrefix), static_cast<char>(scan)};
}
std::string Plain(uint8_t key) { return std::string(1, static_cast<char>(key)); }

// The final letter of a CSI or SS3 cursor sequence; ctrl is set for the Ctrl modifier.
std::string LetterKey(char final, bool ctrl) {
    switch (final) {
    case 'A':
        return Extended(keys::ScanUp);
    case 'B':
        return Extended(keys::ScanDown);
    case 'C':
        return Extended(ctrl ? keys::ScanCtrlRight : keys::ScanRight);
    case 'D':
        return Extended(ctrl ? keys::ScanCtrlLeft : keys::ScanLeft);
    case 'H':
        return Extended(keys::ScanHome);
    case 'F':
        return Extended(keys::ScanEnd);
    case 'E':
        return {}; // keypad 5
    case 'P':
        return Extended(keys::ScanF1);
    case 'Q':
        return Extended(keys::ScanF2);
    case 'R':
        return Extended(keys::ScanF3);
    case 'S':
        return Extended(keys::ScanF4);
    case 'Z':
        return Extended(keys::ScanShiftTab);
    case 'M':
        return Plain(keys::Enter); // keypad Enter
    // rxvt: ESC O a-d are the Ctrl arrows, ESC [ a-d the Shift arrows.
    case 'c':
        return Extended(ctrl ? keys::ScanCtrlRight : keys::ScanRight);
    case 'd':
        return Extended(ctrl ? keys::ScanCtrlLeft : keys::ScanLeft);
    case 'a':
        return Extended(keys::ScanUp);
    case 'b':
        return Extended(keys::ScanDown);
    default:
        return {};
    }
}

// ESC [ n ~ (with an optional ;modifier).
std::string TildeKey(int n) {
    switch (n) {
    case 1:
    case 7:
        return Extended(keys::ScanHome);
    case 2:
        return Extended(keys::ScanIns);
    case 3:
        return Extended(keys::ScanDel);
    case 4:
    case 8:
        return Extended(keys::ScanEnd);
    case 5:
        return Extended(keys::ScanPgUp);
    case 6:
        return Extended(keys::ScanPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return Extended(keys::ScanF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return Extended(keys::ScanF6 + (n - 17));
    default:
        return {};
    }
}

DecodedKey DecodeCsi(std::string_view raw, bool moreMayCome) {
    // raw starts with ESC [
    if (raw.size() >= 3 && raw[2] == '[') { // Linux console F1-F5: ESC [ [ A..E
        if (raw.size() < 4) return {moreMayCome ? 0u : raw.size(), {}};
        char c = raw[3];
        if (c >= 'A' && c <= 'E') return {4, Extended(keys::ScanF1 + (c - 'A'))};
        return {4, {}};
    }
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    for (size_t i = 2; i < raw.size(); ++i) {
        char c = raw[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && params[count - 1] < 10000)
                params[count - 1] = params[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            if (count == 0) count = 1;
            ++count;
        } else if (c >= 0x20 && c <= 0x3F) {
            // other parameter or intermediate bytes: part of a sequence we do not know
        } else if (c >= 0x40 && c <= 0x7E) {
            int modifier = count >= 2 && count <= 4 ? params[1] : 0;
            bool ctrl = modifier >= 2 && ((modifier - 1) & 4) != 0;
            if (c == '~') return {i + 1, TildeKey(params[0])};
            return {i + 1, LetterKey(c, ctrl)};
        } else {
            return {i, {}}; // broken sequence: drop what came before this byte
        }
    }
    return {moreMayCome ? 0u : raw.size(), {}};
}

DecodedKey DecodeUtf8(std::string_view raw, bool moreMayCome) {
    auto lead = static_cast<unsigned char>(raw[0]);
    size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0) return {1, {}}; // a stray continuation or invalid byte
    char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < length; ++i) {
        if (i >= raw.size()) return {moreMayCome ? 0u : raw.size(), {}};
        auto next = static_cast<unsigned char>(raw[i]);
        if ((next & 0xC0) != 0x80) return {i, {}};
        c = (c << 6) | (next & 0x3F);
    }
    int code = UnicodeToCp437(c);
    if (code < 0) return {length, {}};
    if (code < 0x20) return {length, {}, true};
    return {length, std::string(1, static_cast<char>(code))};
}

} // namespace

DecodedKey DecodeTerminalKey(std::string_view raw, bool moreMayCome) {
    if (raw.empty()) return {0, {}};
    auto first = static_cast<unsigned char>(raw[0]);
    if (first == keys::Escape) {
        if (raw.size() == 1)
            return moreMayCome ? DecodedKey{0, {}} : DecodedKey{1, Plain(keys::Escape)};
        if (raw[1] == '[') return DecodeCsi(raw, moreMayCome);
        if (raw[1] == 'O') {
            if (raw.size() < 3)
                return moreMayCome ? DecodedKey{0, {}} : DecodedKey{1, Plain(keys::Escape)};
            return {3, LetterKey(raw[2], raw[2] >= 'a' && raw[2] <= 'd')};
        }
        return {1, Plain(keys::Escape)}; // Escape, then the next byte as a key of its own
    }
    if (first == 0x7F || first == keys::Backspace) return {1, Plain(keys::Backspace)};
    // Ctrl-@ (Ctrl-Space): DOS gives it as extended key 3, never as a lone 0 byte, which the
    // readers would take for the start of an extended key and pair with the next key.
    if (first == 0) return {1, Extended(keys::ScanCtrlAt)};
    if (first < 0x80) return {1, std::string(1, static_cast<char>(first))};
    return DecodeUtf8(raw, moreMayCome);
}

} // namespace platform
