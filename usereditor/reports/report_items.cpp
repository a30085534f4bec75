// The reports as main menu items: what the operator sees of them. The reports themselves
// (reports/: top_ten, duplicates, sorted_list) show nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/process.h"
#include "reports/duplicates.h"
#include "reports/top_ten.h"
#include "screen/screen.h"
#include "usereditor/reports/reports.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/user_file.h"

namespace ue::reports {

using ::reports::ReportResult;
using ::reports::SortedListResult;
using ::reports::TopTenKind;

namespace {

constexpr char kSortFailed[] = "Fucked Up!";
constexpr char kWaitLine[] = "        Please wait.  File sharing conflict, we have to wait. ";

// The report's progress mark: the user number at the top-left corner, by console write.
void ShowProgress(int64_t number) {
    scr::MoveCursor(1, 1);
    scr::ConsoleWrite(std::to_string(number));
}

void ShowWaitLine() {
    scr::ConsoleWrite(kWaitLine);
    platform::ConsoleFlush(); // the retries never wait for a key, which would show it
}

void MenuItem(const TopTenKind& kind) {
    if (const ReportResult r = ::reports::WriteTopTen(kind); !r.ok())
        ReportNotWritten(kind.fileName, r.code());
}

} // namespace

void ReportNotWritten(std::string_view name, int code) {
    session::ErrorBox(std::string(name) + " could not be written (DOS error " +
                      std::to_string(code) + ")");
}

void TopPosters() { MenuItem(::reports::Posters); }
void TopUploaders() { MenuItem(::reports::Uploaders); }
void TopDownloaders() { MenuItem(::reports::Downloaders); }

ReportResult WriteDuplicateReport() { return ::reports::MakeDuplicateReport(ShowProgress); }

void DuplicateReport() {
    if (const ReportResult r = WriteDuplicateReport(); !r.ok())
        ReportNotWritten(::reports::kDuplicateReportName, r.code());
}

SortedListResult WriteSortedList() { return ::reports::MakeSortedList(ShowWaitLine); }

void FinishUpAndQuit() {
    session::CloseUserFile();
    scr::NormalCursor();
    const SortedListResult r = WriteSortedList();
    // The user file went missing since start-up: the answer of a start without it.
    if (r.readError) session::UserFileNotAvailable(r.readError.code);
    if (r.writeError) platform::RuntimeError(r.writeError);
    if (r.sort != 0) {
        // Up long enough to be read, as a box that closes by itself; and once more in the shell,
        // since SList.qlm is now stale.
        scr::ConsoleWrite(kSortFailed);
        scr::ConsoleWrite("\r\n");
        scr::Pause(3000);
        scr::ClearWindow();
        platform::EndProgram(0, kSortFailed, platform::Stream::kErr);
    }
    scr::ClearWindow();
    platform::EndProgram(0);
}

} // namespace ue::reports
