// A scratch host per test (the home C:\QLM, a D: beside C:) with a USERLIST.QLM of recognisable
// users, the headless screen reset, and program ends and an empty key script turned into
// exceptions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/user_record.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"
#include "usereditor/shell/editor_screen.h"
#include "usereditor/shell/user_file.h"

namespace ue_test {

using rec::UserRecord;

using testsupport::ProgramEnded;
using KeysExhausted = testsupport::KeysUsedUp;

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

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-users"}));
        dir_ = host_.Home();
        testsupport::StartHeadlessSession();
        ue::shell::MakeColours();
    }
    void TearDown() override {
        ue::shell::CloseUserFile();
        host_.Remove();
    }

    // Users named "User 001" ... unless names are given.
    void WriteUsers(int count) {
        users_.clear();
        for (int k = 1; k <= count; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "User %03d", k);
            users_.push_back(MakeUser(k, name));
        }
        Store();
    }
    void WriteUsers(const std::vector<std::string>& names) {
        users_.clear();
        for (size_t k = 0; k < names.size(); ++k) users_.push_back(MakeUser(int(k) + 1, names[k]));
        Store();
    }
    // The bytes of users_ one after another, then the trailing bytes.
    std::vector<uint8_t> UsersBytes(const std::vector<uint8_t>& trailing = {}) const {
        std::vector<uint8_t> all;
        for (const UserRecord& u : users_) {
            std::vector<uint8_t> b = Bytes(u);
            all.insert(all.end(), b.begin(), b.end());
        }
        all.insert(all.end(), trailing.begin(), trailing.end());
        return all;
    }
    // Writes users_ (and any trailing bytes) and opens the file as start-up does.
    void Store(const std::vector<uint8_t>& trailing = {}) {
        WriteFile(UsersBytes(trailing));
        ASSERT_EQ(ue::shell::OpenUserFile(ue::shell::UserFileRead), ue::shell::OpenResult::kOpen);
    }
    void WriteFile(const std::vector<uint8_t>& bytes) {
        testsupport::WriteBytes(dir_ / "USERLIST.QLM", bytes);
    }
    std::vector<uint8_t> FileBytes() const { return testsupport::ReadBytes(dir_ / "USERLIST.QLM"); }
    // Record n (1-based) as it is on disk.
    UserRecord OnDisk(int n) const {
        std::vector<uint8_t> all = FileBytes();
        size_t at = size_t(n - 1) * rec::kUserRecordSize;
        if (all.size() < at + rec::kUserRecordSize) ADD_FAILURE() << "no record " << n;
        all.resize(std::max(all.size(), at + rec::kUserRecordSize));
        return rec::DecodeUserRecord(all.data() + at);
    }
    // The file must hold users_ exactly: only the records the test changed in users_ differ.
    void ExpectFileIsUsers() const {
        ASSERT_EQ(FileBytes().size(), users_.size() * rec::kUserRecordSize);
        for (size_t k = 0; k < users_.size(); ++k)
            EXPECT_EQ(Bytes(OnDisk(int(k) + 1)), Bytes(users_[k])) << "record " << k + 1;
    }

    static void Ext(headless::Scan s) { headless::ExtendedKey(s); }
    static void Keys(std::string_view k) { headless::Keys(k); }
    static bool Beeped() {
        for (const headless::ToneEvent& t : headless::Tones())
            if (t.hz == 2500) return true;
        return false;
    }
    // Runs a screen until the key script is used up, leaving its screen to look at.
    template <typename Screen> static void RunUntilKeysRunOut(Screen screen) {
        EXPECT_THROW(screen(), KeysExhausted);
    }

    testsupport::ScratchHost host_;
    std::filesystem::path dir_; // the home C:\QLM
    std::vector<UserRecord> users_;
};

} // namespace ue_test
