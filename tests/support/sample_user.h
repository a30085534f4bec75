// A user record whose every byte is known, for the tests that read, write and compare users.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/user_record.h"

namespace testsupport {

using rec::UserRecord;

// A user whose every byte is known: a pattern under the fields (Reserved, the bytes behind each
// text), then plain values.
inline UserRecord MakeUser(int k, const std::string& name) {
    uint8_t raw[rec::kUserRecordSize];
    for (int i = 0; i < rec::kUserRecordSize; ++i) raw[i] = uint8_t(i * 31 + k * 17 + 5);
    UserRecord u = rec::DecodeUserRecord(raw);
    u.Name = name;
    u.Signature = "Sig " + name;
    u.City = "Harbor Falls";
    u.State = "OR";
    u.Age = "34";
    u.Password = "PW" + std::to_string(k);
    u.Phone = "(503)555-01" + std::to_string(10 + k % 90);
    u.IdNumber = int16_t(100 + k);
    u.MaxTime = 60;
    u.TimeLeft = 30;
    u.LastLogDate = 198706151;
    u.LastLogTime = 150742;
    u.Uploads = int16_t(k);
    u.Downloads = int16_t(2 * k);
    u.Messages = int16_t(3 * k);
    u.Logons = int16_t(4 * k);
    u.FileLevel = 10;
    u.FilePoints = 5;
    u.Ballots.fill(1);
    u.SetUps = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    u.Level = 10;
    u.Creations = 0;
    u.Deleted = 0;
    u.ClearChar = 12;
    for (int i = 0; i < 10; ++i) u.MiscInts[i] = int16_t(i + 1);
    for (int i = 0; i < 10; ++i) u.MiscReals[i] = 0.5 * i;
    uint8_t bytes[rec::kUserRecordSize];
    rec::EncodeUserRecord(u, bytes);
    return rec::DecodeUserRecord(bytes);
}

inline std::vector<uint8_t> Bytes(const UserRecord& u) {
    std::vector<uint8_t> b(rec::kUserRecordSize);
    rec::EncodeUserRecord(u, b.data());
    return b;
}

} // namespace testsupport
