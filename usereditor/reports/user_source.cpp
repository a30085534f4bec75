// The reports' side of the shared user file and their text files.
#include "platform/console.h"
#include "platform/dos.h"
#include "usereditor/reports/user_fields.h"
#include "usereditor/shell/editor_screen.h"
#include "usereditor/shell/user_file.h"

namespace ue::reports {

static_assert(kUserSize == rec::kUserRecordSize);

// Works on the run's shared handle and leaves it closed, so a caller that needs the file
// afterwards has to open it again. If the open times out, take is not called at all.
void ForEachUserRecord(const std::function<void(const uint8_t*)>& take) {
    if (shell::OpenUserFile(shell::UserFileRead) != shell::OpenResult::kOpen) return;
    shell::WalkUserFile([&](int, const uint8_t* user) {
        take(user);
        return true;
    });
    shell::CloseUserFile();
}

void CloseSharedUserFile() { shell::CloseUserFile(); }

// All four parts come from one clock reading, so they cannot straddle a tick of the clock.
TimeOfDay NoteTime() {
    const platform::ClockReading now = platform::Now();
    return {now.hour, now.minute, now.second, now.hundredths};
}

double SecondsSince(const TimeOfDay& start) {
    return shell::ElapsedSeconds(start.hour, start.minute, start.second, start.hundredths);
}

// Cuts at the first dot: POSTERS.TXT gives POSTERS.$$$, and a name without a dot is kept whole.
// Names that differ only after that dot share one work file.
std::string WorkFileName(std::string_view name) {
    return std::string(name.substr(0, name.find('.'))) + ".$$$";
}

TextFile CreateTextFile(std::string_view name) {
    TextFile f;
    (void)dos::CreateWorkFile(f.work, name, WorkFileName(name), 1);
    return f;
}

void AppendText(TextFile& f, std::string_view text) {
    if (!text.empty()) (void)dos::WriteWork(f.work, text.data(), uint32_t(text.size()));
}

int CloseTextFile(TextFile& f) { return dos::CommitWorkFile(f.work); }

// The code returned is that of the final commit, which is what ReportNotWritten shows the
// operator.
int WriteTextFile(std::string_view name, std::string_view text) {
    TextFile f = CreateTextFile(name);
    AppendText(f, text);
    return CloseTextFile(f);
}

void ReportNotWritten(std::string_view name, int code) {
    shell::ErrorBox(std::string(name) + " could not be written (DOS error " + std::to_string(code) +
                    ")");
}

} // namespace ue::reports
