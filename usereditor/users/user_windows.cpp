#include <cstdint>
#include <cstdio>
#include <string>

#include "screen/screen.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/users/editor_parts.h"
#include "usereditor/users/prompt.h"

namespace ue::users {

namespace {

std::string TwoDigits(int k) { return k < 10 ? ' ' + std::to_string(k) : std::to_string(k); }

// The space after "True" wipes the last letter of a "False" shown there before.
const char* TrueFalse(uint8_t flag) { return flag != 0 ? "True " : "False"; }

// A window's block: saved on opening, framed, put back on closing.
struct WindowBlock {
    // Callers fill these by position, in this order. The saved cells are valid only after
    // OpenWindow, so CloseWindow must follow it with the same block.
    int row, col, rows, cols;
    scr::CellBuffer saved;
};

void OpenWindow(WindowBlock& w) {
    scr::SaveBlock(w.row, w.col, w.rows, w.cols, w.saved);
    session::DrawBox(w.row, w.col, w.rows, w.cols, Yellow(), Cyan());
}

void CloseWindow(const WindowBlock& w) { scr::RestoreBlock(w.row, w.col, w.rows, w.cols, w.saved); }

// The prompt and "ENTER to end" below it; the answer as typed.
std::string AskInWindow(const char* prompt) {
    // Written again for each question, since the clearing below removes it along with the answer.
    scr::WriteAt(22, 10, LightBlue(), "ENTER to end");
    std::string answer = AskOnPromptLine(prompt);
    ClearPromptLines(42, 13);
    return answer;
}

// A number 1..limit toggles that flag; leaving on 0, empty or not a number.
void ToggleLoop(uint8_t* flags, int limit, const char* prompt, void (*redraw)(const uint8_t*)) {
    for (;;) {
        std::string answer = AskInWindow(prompt);
        int n = 0;
        if (answer.empty() || !ToNumber(answer, n) || n == 0) return;
        // The pointer carries no length, so this check alone keeps the write inside the array.
        // Negative or too large numbers ask again, while 0 has already left the loop.
        if (n < 1 || n > limit) continue;
        flags[n - 1] = flags[n - 1] != 0 ? 0 : 1;
        redraw(flags);
    }
}

void DrawBallots(const uint8_t* ballots) {
    for (int k = 1; k <= 15; ++k) {
        // The label goes first because its run of spaces covers column 25, where the left value is
        // then written. Row k holds ballots k and k + 15: ballot 16 is element 15, beside ballot 1
        // on row 3.
        scr::WriteAt(k + 2, 21, LightBlue(),
                     TwoDigits(k) + ".           " + TwoDigits(k + 15) + ".");
        scr::WriteAt(k + 2, 25, LightMagenta(), TrueFalse(ballots[k - 1]));
        scr::WriteAt(k + 2, 39, LightMagenta(), TrueFalse(ballots[k + 14]));
    }
}

const char* const kSetUpLabels[10] = {
    " 1.ANSI MODE      :", " 2.NEW USER       :", " 3.XPERT MODE     :", " 4.unused att.    :",
    " 5.unused att.    :", " 6.unused att.    :", " 7.unused att.    :", " 8.unused att.    :",
    " 9.unused att.    :", "10.unused att.    :",
};

void DrawSetUps(const uint8_t* setUps) {
    for (int k = 1; k <= 10; ++k) {
        scr::WriteAt(k + 5, 21, LightBlue(), kSetUpLabels[k - 1]);
        scr::WriteAt(k + 5, 41, LightMagenta(), TrueFalse(setUps[k - 1]));
    }
}

void DrawMiscLabels(const char* first) {
    scr::WriteAt(6, 21, LightBlue(), first);
    for (int k = 2; k <= 10; ++k)
        scr::WriteAt(k + 5, 21, LightBlue(), TwoDigits(k) + ".unused att.  :");
}

void DrawMiscInts(const rec::UserRecord& u) {
    for (int k = 1; k <= 10; ++k) {
        // Blanks six cells first, so that changing -500 to 7 leaves no old digits behind.
        scr::WriteAt(k + 5, 39, LightMagenta(), "      ");
        scr::WriteAt(k + 5, 39, LightMagenta(), std::to_string(u.MiscInts[k - 1]));
    }
}

// Width 8 and 3 decimals; a value too long for the window shows in exponent form rather than
// cut to digits that read as another number.
std::string RealText(double v) {
    // Matches the 16 cells DrawMiscReals clears for each value.
    constexpr int kRoom = 16;
    char text[64];
    // snprintf returns the length the full text needs, even if the buffer cut it. 1e11 takes
    // exactly 16 characters and stays; 1e12 takes 17 and becomes 1.000000e+12.
    if (std::snprintf(text, sizeof text, "%8.3f", v) > kRoom)
        std::snprintf(text, sizeof text, "%.6e", v);
    return text;
}

void DrawMiscReals(const rec::UserRecord& u) {
    for (int k = 1; k <= 10; ++k) {
        scr::FillBlock(k + 5, 39, 1, 16, Yellow(), ' ');
        scr::WriteAt(k + 5, 39, LightMagenta(), RealText(u.MiscReals[k - 1]));
    }
}

// Y and Z: the window, then a record number 1..10 and its new value; empty answers leave it.
template <typename SetValue, typename Redraw>
void MiscWindow(int cols, const char* title, const char* firstLabel, const char* valuePrompt,
                SetValue set, Redraw redraw) {
    WindowBlock w{5, 20, 12, cols, {}};
    OpenWindow(w);
    scr::WriteAt(5, 22, Yellow(), title);
    DrawMiscLabels(firstLabel);
    redraw();
    for (;;) {
        std::string answer = AskInWindow("Enter Record To Change: ");
        if (answer.empty()) break;
        int n = 0;
        // Unlike in ToggleLoop, 0 or text that is not a number asks again; only an empty answer
        // closes the window.
        if (!ToNumber(answer, n) || n < 1 || n > 10) continue;
        scr::FillBlock(21, 10, 1, 34, LightBlue(), ' ');
        std::string value = AskInWindow(valuePrompt);
        // Leaving here closes the whole window, with the chosen record unchanged.
        if (value.empty()) break;
        set(n, value);
        redraw();
    }
    CloseWindow(w);
}

} // namespace

// Clears n cells of row 21 and m of row 22, both from column 10; an m of 0 leaves row 22 alone.
void ClearPromptLines(int n, int m) {
    scr::FillBlock(21, 10, 1, n, LightBlue(), ' ');
    if (m > 0) scr::FillBlock(22, 10, 1, m, LightBlue(), ' ');
}

void BallotsWindow(rec::UserRecord& u) {
    WindowBlock w{2, 20, 17, 30, {}};
    OpenWindow(w);
    scr::WriteAt(2, 22, Yellow(), "[VOTES]");
    // Six cells of frame line join the two titles, filling columns 29 to 34.
    scr::WriteAt(2, 29, Cyan(), "\xCD\xCD\xCD\xCD\xCD\xCD");
    scr::WriteAt(2, 35, Yellow(), "[QUESTIONS]");
    DrawBallots(u.Ballots.data());
    ToggleLoop(u.Ballots.data(), 30, "Enter Ballot To Change: ", DrawBallots);
    CloseWindow(w);
}

// Item 2 here is the same flag that N toggles in the user list.
void SetUpsWindow(rec::UserRecord& u) {
    WindowBlock w{5, 20, 12, 27, {}};
    OpenWindow(w);
    scr::WriteAt(5, 22, Yellow(), "[SetUp Record]");
    DrawSetUps(u.SetUps.data());
    ToggleLoop(u.SetUps.data(), 10, "Enter SetUp Rec.To Change: ", DrawSetUps);
    CloseWindow(w);
}

// Both lambdas hold the record by reference, so the redraw shows what was just stored. MiscWindow
// has already limited n to 1 to 10, which makes n - 1 a valid index.
void MiscIntsWindow(rec::UserRecord& u) {
    MiscWindow(
        27, "[Misc Integers]", " 1.Trivia ansrs :", "Enter New Integer Value: ",
        [&](int n, const std::string& v) { u.MiscInts[n - 1] = NumberOrZero(v); },
        [&] { DrawMiscInts(u); });
}

void MiscRealsWindow(rec::UserRecord& u) {
    MiscWindow(
        37, "[Misc Reals]", " 1.Bonus Points :", "Enter New Real Value: ",
        [&](int n, const std::string& v) { u.MiscReals[n - 1] = RealOrZero(v); },
        [&] { DrawMiscReals(u); });
}

} // namespace ue::users
