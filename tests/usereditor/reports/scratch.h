// A scratch host directory per test: the current directory (drive C:) is a fresh mkdtemp
// directory, the headless screen is reset, and a program end throws ProgramEnded.
#pragma once

#include <gtest/gtest.h>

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
#include "usereditor/shell/user_file.h"

namespace reports_test {

struct ProgramEnded {
    int code;
    std::string text;
};

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string pattern = "/tmp/qlm-reports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        unsetenv("QLM_DRIVES");
        dos::ReloadDrives();
        headless::Reset();
        scr::ScreenInit();
        platform::OnExit([](int code, const std::string& text) { throw ProgramEnded{code, text}; });
    }
    void TearDown() override {
        ue::shell::CloseUserFile();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Files the program made are found as DOS finds them, without regard to case.
    std::string ReadText(const std::string& name) const {
        std::ifstream in(dos::NativePath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return dos::Exists(name); }
    // Writes USERLIST.QLM and opens it as the program does at start-up.
    void OpenUsers(const std::vector<uint8_t>& bytes) {
        WriteBytes("USERLIST.QLM", bytes);
        ASSERT_EQ(ue::shell::OpenUserFile(ue::shell::UserFileRead), ue::shell::OpenResult::kOpen);
    }

    std::filesystem::path old_;
    std::filesystem::path dir_;
};

} // namespace reports_test
