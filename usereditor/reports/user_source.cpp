// The reports' side of the shared user file and their text files.
#include "platform/console.h"
#include "platform/dos.h"
#include "usereditor/reports/user_fields.h"
#include "usereditor/shell/user_file.h"

namespace ue::reports {

static_assert(kUserSize == shell::kUserRecordSize);

void ForEachUserRecord(const std::function<void(const uint8_t*)>& take) {
    if (shell::OpenUserFile(shell::UserFileRead) != shell::OpenResult::kOpen) return;
    const int n = shell::UserCount();
    shell::UserRecord second; // the second record buffer, beside the current one
    for (int k = 1; k <= n; ++k) {
        if (!shell::ReadUserRecord(k, second)) break;
        take(second.bytes.data());
    }
    shell::CloseUserFile();
}

void CloseSharedUserFile() { shell::CloseUserFile(); }

TimeOfDay NoteTime() {
    const platform::ClockReading now = platform::Now();
    return {now.hour, now.minute, now.second, now.hundredths};
}

double SecondsSince(const TimeOfDay& start) {
    return shell::ElapsedSeconds(start.hour, start.minute, start.second, start.hundredths);
}

TextFile CreateTextFile(std::string_view name) {
    TextFile f;
    f.open = dos::Create(f.file, name, 1) == 0;
    return f;
}

void AppendText(TextFile& f, std::string_view text) {
    if (!f.open || text.empty()) return;
    uint32_t done = 0;
    if (dos::WriteBlock(f.file, text.data(), static_cast<uint32_t>(text.size()), done) != 0 ||
        done != text.size()) {
        f.open = false; // the disk is full: the rest is lost, as the host would find it
        (void)dos::Close(f.file);
    }
}

void CloseTextFile(TextFile& f) {
    if (!f.open) return;
    (void)dos::Sync(f.file);
    (void)dos::Close(f.file);
    f.open = false;
}

void WriteTextFile(std::string_view name, std::string_view text) {
    TextFile f = CreateTextFile(name);
    AppendText(f, text);
    CloseTextFile(f);
}

} // namespace ue::reports
