// Raw user records for the report tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/codec.h"

namespace reports_test {

// Fields left at their defaults are written too, as empty texts and zeros, over the filler bytes.
struct User {
    std::string name{};
    std::string phone{};
    std::string password{};
    int16_t id = 0;
    int16_t uploads = 0;
    int16_t downloads = 0;
    int16_t messages = 0;
    uint8_t deleted = 0;
};

inline void AppendUser(std::vector<uint8_t>& file, const User& u) {
    const size_t at = file.size();
    file.resize(at + 337, 0xEE); // stray bytes behind the texts must not matter
    // Taken after the resize, which may move the buffer and leave an earlier pointer dangling.
    uint8_t* r = file.data() + at;
    rec::PutLenString(r + 0, 30, u.name);
    // The offsets leave room for a length byte before each text: 94 + 1 + 12 = 107 and 107 + 1 +
    // 13 = 121.
    rec::PutLenString(r + 94, 12, u.password);
    rec::PutLenString(r + 107, 13, u.phone);
    rec::PutInt16(r + 121, u.id);
    rec::PutInt16(r + 139, u.uploads);
    rec::PutInt16(r + 141, u.downloads);
    rec::PutInt16(r + 143, u.messages);
    r[195] = u.deleted;
}

inline std::vector<uint8_t> UserFile(const std::vector<User>& users) {
    std::vector<uint8_t> file;
    for (const User& u : users) AppendUser(file, u);
    return file;
}

} // namespace reports_test
