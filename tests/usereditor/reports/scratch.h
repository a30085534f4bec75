// A scratch host per test laid out as a real one (the home C:\QLM the current directory, D:
// beside C:), the headless screen reset, and a program end throwing ProgramEnded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"
#include "usereditor/session/user_file.h"

namespace reports_test {

using testsupport::ProgramEnded;

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-reports"}));
        dir_ = host_.Home();
        testsupport::StartHeadlessSession({.keysThrow = false});
    }
    void TearDown() override {
        ue::session::CloseUserFile();
        host_.Remove();
    }

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        testsupport::WriteBytes(Path(name), bytes);
    }
    // Files the program made are found as DOS finds them, without regard to case.
    std::string ReadText(const std::string& name) const {
        return testsupport::ReadFile(dos::NativePath(name));
    }
    bool Exists(const std::string& name) const { return dos::Exists(name); }
    // Writes USERLIST.QLM and opens it as the program does at start-up.
    void OpenUsers(const std::vector<uint8_t>& bytes) {
        WriteBytes("USERLIST.QLM", bytes);
        ASSERT_EQ(ue::session::OpenUserFile(ue::session::UserFileRead),
                  ue::session::OpenResult::kOpen);
    }

    testsupport::ScratchHost host_;
    std::filesystem::path dir_; // the home C:\QLM
};

} // namespace reports_test
