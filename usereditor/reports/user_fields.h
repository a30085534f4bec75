// Where the reports find their fields in a raw user record: the places of records/user_record.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "records/user_record.h"

namespace ue::reports {

constexpr size_t kUserSize = rec::kUserRecordSize;
// Text fields keep the whole rec::Field, because rec::GetText takes one, as in the top-ten
// ranking; the numeric fields are kept as bare offsets.
constexpr rec::Field kNameField = rec::UserField("Name");
constexpr rec::Field kPasswordField = rec::UserField("Password");
constexpr rec::Field kPhoneField = rec::UserField("Phone");
constexpr size_t kNameAt = kNameField.offset;
constexpr size_t kPasswordAt = kPasswordField.offset;
constexpr size_t kPhoneAt = kPhoneField.offset;
constexpr size_t kIdNumberAt = rec::UserField("IdNumber").offset;
constexpr size_t kUploadsAt = rec::UserField("Uploads").offset;
constexpr size_t kDownloadsAt = rec::UserField("Downloads").offset;
constexpr size_t kMessagesAt = rec::UserField("Messages").offset;
constexpr size_t kDeletedAt = rec::UserField("Deleted").offset;

// Integer division drops a partial record at the end: two and a half records count as 2.
inline size_t UserCount(std::span<const uint8_t> users) { return users.size() / kUserSize; }
// k counts from 0 and must be below UserCount, as nothing is checked here. The pointer looks into
// the caller's memory and is valid only as long as that is.
inline const uint8_t* UserAt(std::span<const uint8_t> users, size_t k) {
    return users.data() + k * kUserSize;
}

// The sorted list's input: opens the user file for reading, hands every whole record to take,
// one at a time, and closes it again.
void ForEachUserRecord(const std::function<void(const uint8_t*)>& take);
// Closes the shared handle before the final sort.
void CloseSharedUserFile();
// Seconds since the noted time of day (the sharing waits).
struct TimeOfDay {
    int hour, minute, second, hundredths;
};
TimeOfDay NoteTime();
double SecondsSince(const TimeOfDay& start);
// Report text files in the current directory, written through a work file (the report's name
// with the extension $$$) that replaces the report only once it is whole and on disk: a report
// that cannot be written in full leaves the older one as it was, and no work file behind.
struct TextFile {
    dos::WorkFile work;
};
TextFile CreateTextFile(std::string_view name);
void AppendText(TextFile& file, std::string_view text);
// 0, or the DOS code of the first step that failed.
[[nodiscard]] int CloseTextFile(TextFile& file);
[[nodiscard]] int WriteTextFile(std::string_view name, std::string_view text);
// The work file's name for a report: POSTERS.TXT is written as POSTERS.$$$.
std::string WorkFileName(std::string_view name);
// The user editor's answer to a report it could not write: an error box naming the file.
void ReportNotWritten(std::string_view name, int code);

} // namespace ue::reports
