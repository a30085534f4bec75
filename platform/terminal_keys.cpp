// Escape sequences of the common terminals (xterm and its kin, the Linux console, rxvt, tmux)
// for the keys the programs use, and typed UTF-8 mapped back to code page 437.
#include "platform/terminal_keys.h"

#include "platform/process.h"

namespace platform {

namespace {

constexpr char kEsc = 0x1B;

std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The final letter of a CSI or SS3 cursor sequence; ctrl is set for the Ctrl modifier.
std::string LetterKey(char final, bool ctrl) {
    switch (final) {
    case 'A':
        return Extended(72);
    case 'B':
        return Extended(80);
    case 'C':
        return Extended(ctrl ? 116 : 77);
    case 'D':
        return Extended(ctrl ? 115 : 75);
    case 'H':
        return Extended(71);
    case 'F':
        return Extended(79);
    case 'E':
        return {}; // keypad 5
    case 'P':
        return Extended(59);
    case 'Q':
        return Extended(60);
    case 'R':
        return Extended(61);
    case 'S':
        return Extended(62);
    case 'Z':
        return Extended(15);
    case 'M':
        return std::string(1, '\r'); // keypad Enter
    // rxvt: ESC O a-d are the Ctrl arrows, ESC [ a-d the Shift arrows.
    case 'c':
        return Extended(ctrl ? 116 : 77);
    case 'd':
        return Extended(ctrl ? 115 : 75);
    case 'a':
        return Extended(72);
    case 'b':
        return Extended(80);
    default:
        return {};
    }
}

// ESC [ n ~ (with an optional ;modifier).
std::string TildeKey(int n) {
    switch (n) {
    case 1:
    case 7:
        return Extended(71);
    case 2:
        return Extended(82);
    case 3:
        return Extended(83);
    case 4:
    case 8:
        return Extended(79);
    case 5:
        return Extended(73);
    case 6:
        return Extended(81);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return Extended(59 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return Extended(64 + n - 17);
    default:
        return {};
    }
}

DecodedKey DecodeCsi(std::string_view raw, bool moreMayCome) {
    // raw starts with ESC [
    if (raw.size() >= 3 && raw[2] == '[') { // Linux console F1-F5: ESC [ [ A..E
        if (raw.size() < 4) return {moreMayCome ? 0u : raw.size(), {}};
        char c = raw[3];
        if (c >= 'A' && c <= 'E') return {4, Extended(59 + (c - 'A'))};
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
    if (first == kEsc) {
        if (raw.size() == 1) return moreMayCome ? DecodedKey{0, {}} : DecodedKey{1, "\x1B"};
        if (raw[1] == '[') return DecodeCsi(raw, moreMayCome);
        if (raw[1] == 'O') {
            if (raw.size() < 3) return moreMayCome ? DecodedKey{0, {}} : DecodedKey{1, "\x1B"};
            return {3, LetterKey(raw[2], raw[2] >= 'a' && raw[2] <= 'd')};
        }
        return {1, "\x1B"}; // Escape, then the next byte as a key of its own
    }
    if (first == 0x7F || first == 0x08) return {1, "\x08"};
    // Ctrl-@ (Ctrl-Space): DOS gives it as extended key 3, never as a lone 0 byte, which the
    // readers would take for the start of an extended key and pair with the next key.
    if (first == 0) return {1, Extended(3)};
    if (first < 0x80) return {1, std::string(1, static_cast<char>(first))};
    return DecodeUtf8(raw, moreMayCome);
}

} // namespace platform
