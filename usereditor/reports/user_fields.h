// Where the reports find their fields in a raw 337-byte user record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace ue::reports {

constexpr size_t kUserSize = 337;
constexpr size_t kNameAt = 0;      // LenString 30
constexpr size_t kPasswordAt = 94; // LenString 12
constexpr size_t kPhoneAt = 107;   // LenString 13
constexpr size_t kIdNumberAt = 121;
constexpr size_t kUploadsAt = 139;
constexpr size_t kDownloadsAt = 141;
constexpr size_t kMessagesAt = 143;
constexpr size_t kDeletedAt = 195;

inline size_t UserCount(std::span<const uint8_t> users) { return users.size() / kUserSize; }
inline const uint8_t* UserAt(std::span<const uint8_t> users, size_t k) {
    return users.data() + k * kUserSize;
}

} // namespace ue::reports
