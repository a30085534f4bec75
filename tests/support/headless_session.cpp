/*
 * Prepares the headless console for a test, compares stretches of its rows with expected text, and
 * records what a screen shows during its pauses, all through hooks and reads of the headless
 * layer.
 */
#include "tests/support/headless_session.h"

#include <string>
#include <utility>

#include "platform/headless.h"
#include "platform/process.h"
#include "screen/screen.h"

namespace testsupport {

void StartHeadlessSession(const SessionOptions& options) {
    headless::Reset();
    if (options.keysThrow) headless::OnKeysExhausted([] { throw KeysUsedUp(); });
    // Set before ScreenInit, so that a program end during the start of the screen is thrown as
    // well.
    if (options.exitThrows)
        platform::OnExit([](int code, const std::string& text) { throw ProgramEnded{code, text}; });
    scr::ScreenInit();
}

bool ExpectRows(const std::vector<ExpectedRow>& rows, std::source_location where) {
    bool all = true;
    for (const ExpectedRow& r : rows) {
        const std::string actual = headless::RowText(r.row, r.col, int(r.text.size()));
        if (actual == r.text) continue;
        all = false;
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "row " << r.row << " from column " << r.col << "\n  expected: \"" << r.text
            << "\"\n    actual: \"" << actual << "\"";
    }
    return all;
}

PauseTexts::PauseTexts(std::vector<PauseWatch> watches) : watches_(std::move(watches)) {
    // The hook holds this object's address, which is why the destructor removes it and copying is
    // forbidden.
    headless::OnPause([this](unsigned ms) {
        for (const PauseWatch& w : watches_) {
            if (w.ms != ms) continue;
            std::string text = headless::RowText(w.row, w.col, w.count);
            size_t first = text.find_first_not_of(' ');
            text = first == std::string::npos ? "" : text.substr(first);
            // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the text stays
            // empty.
            text.erase(text.find_last_not_of(' ') + 1);
            texts.push_back(text);
        }
    });
}

PauseTexts::~PauseTexts() { headless::OnPause(nullptr); }

} // namespace testsupport
