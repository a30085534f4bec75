// What became of a report: the failure of the user file's read or of the report's write, none
// for each step that went through. The old report stays whenever either failed.
#pragma once

#include "platform/dos_failure.h"

namespace reports {

struct ReportResult {
    dos::Failure readError;  // USERLIST.QLM could not be read
    dos::Failure writeError; // the report could not be written in full
    bool ok() const { return !readError && !writeError; }
    const dos::Failure& failure() const { return readError ? readError : writeError; }
    int code() const { return failure().code; }
};

} // namespace reports
