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

namespace reports {

constexpr size_t kUserSize = rec::kUserRecordSize;
// The fields are looked up by name at compile time, so these offsets follow the record's own
// description.
constexpr rec::Field kNameField = rec::UserField("Name");
constexpr rec::Field kPasswordField = rec::UserField("Password");
constexpr rec::Field kPhoneField = rec::UserField("Phone");
// Offset of the length byte; the name's text starts one byte further on.
constexpr size_t kNameAt = kNameField.offset;
constexpr size_t kPasswordAt = kPasswordField.offset;
constexpr size_t kPhoneAt = kPhoneField.offset;
constexpr size_t kIdNumberAt = rec::UserField("IdNumber").offset;
constexpr size_t kUploadsAt = rec::UserField("Uploads").offset;
constexpr size_t kDownloadsAt = rec::UserField("Downloads").offset;
constexpr size_t kMessagesAt = rec::UserField("Messages").offset;
constexpr size_t kDeletedAt = rec::UserField("Deleted").offset;

// The division rounds down, so a partial record at the end is not counted.
inline size_t UserCount(std::span<const uint8_t> users) { return users.size() / kUserSize; }
// There is no bounds check: k must be below UserCount(users). The pointer is valid only while the
// span's storage is.
inline const uint8_t* UserAt(std::span<const uint8_t> users, size_t k) {
    return users.data() + k * kUserSize;
}

} // namespace reports
