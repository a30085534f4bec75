#include "tests/support/headless_session.h"

#include <string>

#include "platform/headless.h"
#include "platform/process.h"
#include "screen/screen.h"

namespace testsupport {

void StartHeadlessSession(const SessionOptions& options) {
    headless::Reset();
    if (options.keysThrow) headless::OnKeysExhausted([] { throw KeysUsedUp(); });
    if (options.exitThrows)
        platform::OnExit([](int code, const std::string& text) { throw ProgramEnded{code, text}; });
    scr::ScreenInit();
}

} // namespace testsupport
