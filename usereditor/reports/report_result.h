// What became of a report: the DOS code of the user file's read or of the report's write that
// failed, 0 for each step that went through. The old report stays whenever either is not 0.
#pragma once

namespace ue::reports {

struct ReportResult {
    int readError = 0;  // USERLIST.QLM could not be read
    int writeError = 0; // the report could not be written in full
    bool ok() const { return readError == 0 && writeError == 0; }
    int code() const { return readError != 0 ? readError : writeError; }
};

} // namespace ue::reports
