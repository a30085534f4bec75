// USERLIST.QLM through its own handles: the sharing wait against a real second process, the
// named failures, and the block reads.
#include "datafiles/user_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"
#include "tests/datafiles/host_fixture.h"
#include "tests/support/held_lock.h"

namespace {

using datafiles::UserFileOpen;

class UserFile : public datafiletest::Host {
protected:
    // Seconds of the (virtual) clock since a reading, as a stopwatch beside the code's own.
    static double Since(const platform::ClockReading& t0) {
        const platform::ClockReading t = platform::Now();
        auto seconds = [](const platform::ClockReading& r) {
            return r.hour * 3600 + r.minute * 60 + r.second + r.hundredths / 100.0;
        };
        double d = seconds(t) - seconds(t0);
        return d < 0 ? d + 86400 : d;
    }
    std::string UserList() const { return Path("USERLIST.QLM").string(); }
};

// The host holds the file for longer than the wait: the write open gives up after 20 seconds,
// naming the step, the full DOS path and the code; a read open meanwhile is not held up at all.
TEST_F(UserFile, WriteOpenGivesUpAfterTwentySecondsOfAnotherProcessesLock) {
    Write("USERLIST.QLM", std::string(2 * 337, 'u'));
    testsupport::HeldLock host;
    ASSERT_TRUE(host.Start(UserList())) << "tools/holdlock did not take the lock";

    datafiles::UserFile reader;
    EXPECT_TRUE(datafiles::OpenUserFile(reader, datafiles::UserFileRead).opened());
    EXPECT_EQ(headless::PausedMillis(), 0u);
    EXPECT_EQ(datafiles::UserCount(reader), 2);

    datafiles::UserFile writer;
    const platform::ClockReading start = platform::Now();
    const UserFileOpen r = datafiles::OpenUserFile(writer, datafiles::UserFileWrite);
    const double waited = Since(start);
    EXPECT_EQ(r.outcome, UserFileOpen::kTimedOut);
    EXPECT_EQ(dos::Describe(r.failure), "opening C:\\QLM\\USERLIST.QLM (5, access denied)");
    EXPECT_FALSE(datafiles::IsOpen(writer));
    EXPECT_GE(waited, 20.0);
    EXPECT_LT(waited, 21.0);
}

// Held for 5 seconds: the write open gets the file after about 5 seconds, and then holds the
// lock itself, as another process sees.
TEST_F(UserFile, WriteOpenGetsTheFileOnceTheLockIsGone) {
    Write("USERLIST.QLM", std::string(337, 'u'));
    testsupport::HeldLock host;
    ASSERT_TRUE(host.Start(UserList(), testsupport::LockKind::kFlock));
    headless::OnPause([&](unsigned) {
        if (headless::PausedMillis() >= 5000) host.Release();
    });
    datafiles::UserFile writer;
    const platform::ClockReading start = platform::Now();
    const UserFileOpen r = datafiles::OpenUserFile(writer, datafiles::UserFileWrite);
    const double waited = Since(start);
    headless::OnPause(nullptr);
    EXPECT_TRUE(r.opened());
    EXPECT_FALSE(r.failure);
    EXPECT_GE(waited, 5.0);
    EXPECT_LT(waited, 6.0);
    for (testsupport::LockKind kind :
         {testsupport::LockKind::kFlock, testsupport::LockKind::kPosix})
        EXPECT_EQ(testsupport::TryLock(UserList(), kind), 5) << testsupport::KindName(kind);
    datafiles::CloseUserFile(writer);
    EXPECT_EQ(testsupport::TryLock(UserList(), testsupport::LockKind::kFlock), 0);
}

// What no wait can mend fails at once: a missing file (2) for either access, and a read-only
// file (5) for writing, which it will never take.
TEST_F(UserFile, FailuresThatNoWaitMendsComeAtOnceNamed) {
    struct Case {
        bool present;
        datafiles::UserFileAccess access;
        const char* described;
    };
    const Case cases[] = {
        {false, datafiles::UserFileRead, "opening C:\\QLM\\USERLIST.QLM (2, file not found)"},
        {false, datafiles::UserFileWrite, "opening C:\\QLM\\USERLIST.QLM (2, file not found)"},
        {true, datafiles::UserFileWrite, "opening C:\\QLM\\USERLIST.QLM (5, access denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.described);
        headless::Reset();
        std::filesystem::remove(Path("USERLIST.QLM"));
        if (c.present) {
            Write("USERLIST.QLM", std::string(337, 'u'));
            std::filesystem::permissions(Path("USERLIST.QLM"), std::filesystem::perms::owner_read);
        }
        datafiles::UserFile f;
        const UserFileOpen r = datafiles::OpenUserFile(f, c.access);
        EXPECT_EQ(r.outcome, UserFileOpen::kFailed);
        EXPECT_EQ(dos::Describe(r.failure), c.described);
        EXPECT_FALSE(datafiles::IsOpen(f));
        EXPECT_EQ(headless::PausedMillis(), 0u);
    }
}

// Every whole record, in file order, across several blocks; the trailing partial record is
// never handed out.
TEST_F(UserFile, ReadEveryUserHandsOutEveryWholeRecordInOrder) {
    std::string bytes;
    for (int k = 1; k <= 600; ++k) bytes += std::string(337, char(k % 256));
    bytes += std::string(100, 'x');
    Write("USERLIST.QLM", bytes);
    std::vector<int64_t> numbers;
    int wrong = 0;
    const dos::Failure failure = datafiles::ReadEveryUser([&](int64_t n, const uint8_t* record) {
        numbers.push_back(n);
        for (int at = 0; at < 337; ++at)
            if (record[at] != uint8_t(n % 256)) ++wrong;
    });
    EXPECT_FALSE(failure) << dos::Describe(failure);
    ASSERT_EQ(numbers.size(), 600u);
    for (size_t k = 0; k < numbers.size(); ++k) ASSERT_EQ(numbers[k], int64_t(k + 1));
    EXPECT_EQ(wrong, 0);
}

TEST_F(UserFile, ReadEveryUserOfAMissingFileNamesIt) {
    int taken = 0;
    const dos::Failure failure =
        datafiles::ReadEveryUser([&](int64_t, const uint8_t*) { ++taken; });
    EXPECT_EQ(dos::Describe(failure), "opening C:\\QLM\\USERLIST.QLM (2, file not found)");
    EXPECT_EQ(taken, 0);
}

} // namespace
