// UserRecord: one caller of USERLIST.QLM, 337 bytes, little-endian.
//
// The raw bytes are kept with the decoded fields: Encode writes the fields over them, so a record
// written back keeps every byte nobody changed (Reserved and the bytes behind a text's length).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ue::shell {

constexpr int kUserRecordSize = 337;

struct UserRecord {
    std::array<uint8_t, kUserRecordSize> bytes{}; // as read
    std::string Name;                   // 0, LenString[30]: as the host stores it (any case)
    std::string Signature;              // 31, LenString[35]
    std::string City;                   // 67, LenString[20]
    std::string State;                  // 88, LenString[2]
    std::string Age;                    // 91, LenString[2]: two characters of text
    std::string Password;               // 94, LenString[12]: as the host stores it
    std::string Phone;                  // 107, LenString[13]: normally (nnn)nnn-nnnn
    int16_t IdNumber = 0;               // 121: the host's ID; not used to find records
    int16_t MaxTime = 0;                // 123
    int16_t TimeLeft = 0;               // 125
    double LastLogDate = 0;             // 127, Real6 DateNumber; 0 or less: unknown
    double LastLogTime = 0;             // 133, Real6 TimeNumber
    int16_t Uploads = 0;                // 139
    int16_t Downloads = 0;              // 141
    int16_t Messages = 0;               // 143: messages posted
    int16_t Logons = 0;                 // 145
    int16_t FileLevel = 0;              // 147
    int16_t FilePoints = 0;             // 149
    std::array<uint8_t, 30> Ballots{};  // 151: [0..14] voting booths 1-15, [15..29] questions 1-15
    std::array<uint8_t, 10> SetUps{};   // 181: [0] ANSI, [1] new user, [2] expert
    int16_t Level = 0;                  // 191: system level
    int16_t Creations = 0;              // 193
    uint8_t Deleted = 0;                // 195: deleted only when exactly 1
    uint8_t ClearChar = 0;              // 196: character that clears the caller's screen
    std::array<uint8_t, 60> Reserved{}; // 197: never interpreted
    std::array<int16_t, 10> MiscInts{}; // 257: [0] trivia answers
    std::array<double, 10> MiscReals{}; // 277, Real6 each: [0] bonus points
};

// The two marks as every screen reads them.
inline bool IsDeleted(const UserRecord& r) { return r.Deleted == 1; }
inline bool IsNewUser(const UserRecord& r) { return r.SetUps[1] == 1; }

UserRecord DecodeUserRecord(const uint8_t* bytes);
// Writes 337 bytes: the record's raw bytes with every field put over them.
void EncodeUserRecord(const UserRecord& record, uint8_t* out);

// Carries an edit over to a fresher copy of the same record: every field (each array element on
// its own) whose bytes differ between before and after is copied from after into current, whole;
// every other byte of current stays as it is. Used to save without undoing what another process
// wrote to the record meanwhile.
void MergeChangedFields(const uint8_t* before, const uint8_t* after, uint8_t* current);

} // namespace ue::shell
