// A scratch host per test (the home C:\QLM, a D: beside C:) with a USERLIST.QLM of recognisable
// users, the headless screen reset, and program ends and an empty key script turned into
// exceptions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/user_record.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"
#include "tests/support/sample_user.h"
#include "tests/support/scratch_host.h"
#include "usereditor/session/editor_screen.h"
#include "usereditor/session/user_file.h"

namespace ue_test {

using rec::UserRecord;
using testsupport::Bytes;
using testsupport::MakeUser;

using testsupport::ProgramEnded;
using KeysExhausted = testsupport::KeysUsedUp;

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-users"}));
        dir_ = host_.Home();
        testsupport::StartHeadlessSession();
        ue::session::MakeColours();
    }
    void TearDown() override {
        ue::session::CloseUserFile();
        host_.Remove();
    }

    // Users named "User 001" ... unless names are given.
    void WriteUsers(int count) {
        users_.clear();
        for (int k = 1; k <= count; ++k) {
            char name[sizeof "User -2147483648"]; // room for any int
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
        ASSERT_EQ(ue::session::OpenUserFile(ue::session::UserFileRead),
                  ue::session::OpenResult::kOpen);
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
