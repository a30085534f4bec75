/*
 * Checks how the user file is opened, counted, read and saved, on scratch copies of USERLIST.QLM.
 * A save test reads a record into before, copies it to after and changes one field, then passes
 * both on, so that the save can tell the operator's edit from what changed on disk meanwhile. The
 * fixture's users_ holds what the file should contain, so a test brings it up to date by hand
 * before comparing bytes. The elapsed-time test needs no file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "screen/field_editor.h"
#include "tests/usereditor/session/user_fixture.h"

namespace ue_test {
namespace {

using namespace ue::session;

TEST_F(UserFileTest, CountsWholeRecordsOnly) {
    struct Case {
        size_t bytes;
        int count;
    };
    // 336 bytes are one short of a record and count as none; 3 * 337 + 100 = 1111 bytes count as
    // three, the last 100 ignored.
    for (const Case& c : {Case{0, 0}, Case{336, 0}, Case{337, 1}, Case{3 * 337 + 100, 3}}) {
        WriteFile(std::vector<uint8_t>(c.bytes, 0x41));
        ASSERT_EQ(OpenUserFile(UserFileRead), OpenResult::kOpen);
        EXPECT_EQ(UserCount(), c.count) << c.bytes << " bytes";
        UserRecord u;
        // Record numbers run from 1 to the count, so the numbers just outside both ends must be
        // refused.
        EXPECT_FALSE(ReadUserRecord(c.count + 1, u));
        EXPECT_FALSE(ReadUserRecord(0, u));
    }
}

TEST_F(UserFileTest, MissingOrUnreadableFileEndsWithTheNotAvailableLines) {
    // Missing, and a directory in its place: a read open that no lock explains is not waited on.
    for (bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory" : "missing");
        // The pause and bell checks below are for one pass, so nothing may carry over from the
        // pass before.
        headless::Reset();
        if (directory) std::filesystem::create_directory(dir_ / "USERLIST.QLM");
        const char* code = directory ? "5" : "2";
        try {
            (void)OpenUserFile(UserFileRead);
            FAIL() << "the program should have ended";
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.code, 0);
            EXPECT_EQ(e.text, std::string(code) + "\nQuillmere | 'USERLIST.QLM'  not available.");
        }
        EXPECT_LT(headless::PausedMillis(), 1000u);
        EXPECT_EQ(headless::Bells(), 1);
        EXPECT_EQ(headless::RowText(1, 1, 1), code);
        EXPECT_EQ(headless::RowText(2, 1, 42), "Quillmere | 'USERLIST.QLM'  not available.");
    }
}

TEST(ElapsedTest, SecondsSinceATimeOfDay) {
    struct Case {
        int h0, m0, s0, c0, h, m, s, c;
        double seconds;
    };
    // The first case crosses midnight: 0.25 - 86399.50 is -86399.25, and a day of 86400 seconds
    // added gives 0.75. The last stays within one day: 86399.99 - 0.01 = 86399.98.
    const Case cases[] = {
        {23, 59, 59, 50, 0, 0, 0, 25, 0.75},
        {10, 0, 0, 0, 10, 0, 20, 0, 20.0},
        {12, 30, 0, 0, 12, 30, 0, 0, 0.0},
        {0, 0, 0, 1, 23, 59, 59, 99, 86399.98},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ElapsedBetween(c.h0, c.m0, c.s0, c.c0, c.h, c.m, c.s, c.c), c.seconds, 1e-9);
}

TEST_F(UserFileTest, SaveKeepsWhatTheHostWroteMeanwhile) {
    WriteUsers(4);
    UserRecord before;
    ASSERT_TRUE(ReadUserRecord(2, before));
    UserRecord after = before;
    after.Level = 77;
    // The host changes the same caller while the operator edits.
    users_[1].TimeLeft = 3;
    // Neither field differs between before and after, so the save has to take both from the disk
    // and put only Level 77 on top.
    users_[1].Uploads = 500;
    std::vector<uint8_t> all = FileBytes();
    std::vector<uint8_t> host = Bytes(users_[1]);
    // Record 2 starts one record size into the file, since numbering is from 1.
    std::copy(host.begin(), host.end(), all.begin() + rec::kUserRecordSize);
    WriteFile(all);

    EXPECT_TRUE(SaveUser(2, before, after));
    users_[1].Level = 77;
    ExpectFileIsUsers();
    EXPECT_TRUE(UserFileIsOpen());
    // The current user is the merged record too, not the operator's older copy, which lacks the
    // host's 500.
    EXPECT_EQ(CurrentUser().Uploads, 500);
}

TEST_F(UserFileTest, SaveThatCannotLockSaysSoAndKeepsTheFile) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only file" : "held by another open");
        WriteUsers(3);
        headless::Reset();
        dos::File holder; // another open holding the write lock
        if (readOnly)
            std::filesystem::permissions(dir_ / "USERLIST.QLM",
                                         std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read);
        else
            ASSERT_EQ(dos::Open(holder, "USERLIST.QLM", 1, dos::Access::kDenyWrite), dos::kOk);
        UserRecord before;
        ASSERT_TRUE(ReadUserRecord(1, before));
        UserRecord after = before;
        after.Deleted = 1;
        EXPECT_FALSE(SaveUser(1, before, after));
        // Only a lock is waited on; a read-only file will never take a write open.
        if (readOnly)
            EXPECT_LT(headless::PausedMillis(), 20000u);
        else
            EXPECT_GE(headless::PausedMillis(), 20000u);
        EXPECT_TRUE(Beeped());
        EXPECT_TRUE(UserFileIsOpen());
        EXPECT_EQ(UserCount(), 3);
        ExpectFileIsUsers();
        // The box is gone again and the operator can retry.
        EXPECT_EQ(headless::CharAt(10, 1), ' ');
        if (readOnly)
            std::filesystem::permissions(dir_ / "USERLIST.QLM", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        else
            (void)dos::Close(holder);
        // The same before and after serve for the retry, as the refused save changed nothing on
        // disk; the obstacle has to be removed first.
        EXPECT_TRUE(SaveUser(1, before, after));
        users_[0].Deleted = 1;
        ExpectFileIsUsers();
    }
}

} // namespace
} // namespace ue_test

namespace ue_test {
namespace {

// The host cut the file short while the operator edited its last user: the save says the user
// is no longer there and writes nothing past the end.
TEST_F(UserFileTest, SaveOfAUserTheHostCutOffSaysSoAndWritesNothing) {
    WriteUsers(3);
    UserRecord before;
    ASSERT_TRUE(ReadUserRecord(3, before));
    UserRecord after = before;
    after.Level = 99;
    users_.pop_back();
    // Two whole records and three bytes make 677, so record 3 would start at 674 but cannot be
    // read whole.
    std::vector<uint8_t> shorter = UsersBytes({1, 2, 3}); // and a torn record
    WriteFile(shorter);
    std::vector<std::string> boxes;
    headless::OnPause([&](unsigned ms) {
        // The message is picked up during its 2000 ms pause, as it need not be on the screen once
        // the save returns.
        if (ms == 2000) boxes.push_back(scr::TrimBlanks(headless::RowText(11, 2, 78)));
    });
    EXPECT_EQ(SaveUserRecord(3, before, after), SaveResult::kGone);
    // The hook refers to the local boxes, so it is taken off before the test ends.
    headless::OnPause(nullptr);
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"ID# 3 is no longer in USERLIST.QLM; changes not saved"}));
    EXPECT_EQ(FileBytes(), shorter);
    EXPECT_TRUE(UserFileIsOpen());
}

TEST_F(UserFileTest, TrailingPartialRecordIsNeverTouched) {
    WriteUsers(2);
    const std::vector<uint8_t> tail = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    Store(tail);
    EXPECT_EQ(ue::session::UserCount(), 2);
    UserRecord before;
    ASSERT_TRUE(ue::session::ReadUserRecord(2, before));
    UserRecord after = before;
    after.Name = "Renamed";
    EXPECT_TRUE(ue::session::SaveUser(2, before, after));
    EXPECT_FALSE(ue::session::SaveUser(3, before, after)); // no third record to write
    users_[1].Name = "Renamed";
    // Compared as raw bytes because ExpectFileIsUsers wants a size of whole records, which the
    // five-byte tail rules out.
    EXPECT_EQ(FileBytes(), UsersBytes(tail));
}

} // namespace
} // namespace ue_test
