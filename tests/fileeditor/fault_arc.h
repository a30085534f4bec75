// The archive of the fault loop's extraction rows, shared by the archive menu's rows and
// qlmtool's arc extract: three small members of different methods, one of them named like a
// file the directory already holds, and the check of what an extraction may leave in a
// directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/arc/arc_test_encoder.h"
#include "tests/support/fault_loop.h"

namespace faultarc {

using faultloop::State;
using testsupport::ScratchHost;

// The members' bytes: stored, packed (runs of a byte) and crunched (method 8).
inline const std::string kOne = "the first member, stored\r\n";
inline const std::string kTwo = "Packed: aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb\r\n";
inline const std::string kThree = "crunched, crunched, crunched and crunched again\r\n";
inline const std::string kGames =
    arctest::EncodeMember("ONE.TXT", 2, kOne) + arctest::EncodeMember("TWO.TXT", 3, kTwo) +
    arctest::EncodeMember("THREE.TXT", 8, kThree) + arctest::EndMarker();
// The file of TWO.TXT's name the directory holds before.
inline const std::string kOldTwo = "the operator's own TWO.TXT\r\n";

// Work files seen in the directory by the checks since the loop began: a kill must leave some,
// or the rows never saw the next start remove one.
inline int workFilesSeen = 0;

// A file an extraction may write: its bytes before (nothing: absent) and the member's.
struct Landing {
    std::string name;
    std::optional<std::string> old, made;
};

// The directory (relative to the host root, ending in "/") holds the files it held before
// (others) and each landing's old bytes or its member's whole bytes, and nothing else but the
// work files of arrivals. kNew when every landing holds its member, kOld when some hold their old
// bytes (an extraction that stopped: the members before it landed whole).
inline State MembersState(const ScratchHost& host, const std::string& dir,
                          const std::vector<std::string>& others,
                          const std::vector<Landing>& landings, std::string& why) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(host.Root() / dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".QLM-ARRIVING.")) {
            ++workFilesSeen;
            continue;
        }
        const bool landing = std::any_of(landings.begin(), landings.end(),
                                         [&](const Landing& l) { return l.name == name; });
        if (!landing && std::find(others.begin(), others.end(), name) == others.end()) {
            why = dir + name + ": a file the operation never makes";
            return faultloop::kNeither;
        }
    }
    bool allNew = true;
    for (const Landing& l : landings) {
        const fs::path p = host.Root() / dir / l.name;
        std::optional<std::string> has;
        if (fs::exists(p)) has = testsupport::ReadFile(p);
        if (has == l.made) continue;
        allNew = false;
        if (has != l.old) {
            why = dir + l.name +
                  (has ? ": " + std::to_string(has->size()) + " bytes, torn" : ": gone");
            return faultloop::kNeither;
        }
    }
    return allNew ? faultloop::kNew : faultloop::kOld;
}

} // namespace faultarc

// QLM_FAULT_LOOP_TESTS that also counts the work files the checks saw: a kill must leave some
// (which the loop's next start then had to remove, leaving the files of a clean run), while a
// failure removes its own, but where the failed call was that removal: leftByFailures(op) of
// them.
#define QLM_FAULT_LOOP_ARC_TESTS(Suite, operations, leftByFailures)                                \
    class Suite : public ::testing::TestWithParam<faultloop::Case> {};                             \
    TEST_P(Suite, EveryCallFailedAndKilledInTurn) {                                                \
        faultarc::workFilesSeen = 0;                                                               \
        faultloop::RunLoop(*GetParam().op, GetParam().mode);                                       \
        if (GetParam().mode == faultloop::Mode::kKill) {                                           \
            EXPECT_GT(faultarc::workFilesSeen, 0) << "no kill left a work file";                   \
        } else {                                                                                   \
            EXPECT_EQ(faultarc::workFilesSeen, leftByFailures(*GetParam().op))                     \
                << "work files left by failed runs";                                               \
        }                                                                                          \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Loop, Suite, ::testing::ValuesIn(faultloop::Cases(operations)),       \
                             faultloop::CaseName)
