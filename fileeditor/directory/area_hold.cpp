/*
 * Takes a shared lock on an area's directory by trying every 10 milliseconds until it succeeds or
 * the wait runs out. The lock lives in one module-wide value, so asking for another area drops the
 * earlier hold even when the new one fails.
 */
#include "fileeditor/directory/area_hold.h"

#include <string>

#include "fileeditor/directory/open_directory.h"
#include "platform/console.h"
#include "platform/dos_area.h"
#include "screen/screen.h"

namespace fe::dir {

namespace {

constexpr unsigned kRetryMillis = 10;

dos::DirLock hold;

double SecondsOfDay(const platform::ClockReading& t) {
    return t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0;
}

} // namespace

bool HoldArea(const std::string& areaPath) {
    ReleaseArea();
    const double start = SecondsOfDay(platform::Now());
    for (;;) {
        int rc = dos::LockDirectory(hold, areaPath, dos::DirLockMode::kShared);
        if (rc == dos::kOk || rc == dos::kPathNotFound) return true;
        double waited = SecondsOfDay(platform::Now()) - start;
        // A start at 86398 and a reading of 2 give -86396, corrected to 4 seconds.
        if (waited < 0) waited += 86400; // across midnight
        if (waited >= kDirectoryLockWait) return false;
        scr::Pause(kRetryMillis);
    }
}

void ReleaseArea() { dos::UnlockDirectory(hold); }

} // namespace fe::dir
