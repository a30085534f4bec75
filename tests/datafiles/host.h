// A host laid out as real ones are, for the data file modules: drive C: is a scratch directory,
// the home C:\QLM below it is the current directory, and the headless clock counts the pauses.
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

namespace datafiles_test {

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string pattern = "/tmp/qlm-datafiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        home_ = root_ / "QLM";
        std::filesystem::create_directory(home_);
        std::filesystem::current_path(home_);
        setenv("QLM_DRIVES", ("C=" + root_.string()).c_str(), 1);
        ASSERT_EQ(dos::ReloadDrives(), "");
        headless::Reset();
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        unsetenv("QLM_DRIVES");
        dos::ReloadDrives();
        std::filesystem::permissions(home_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path Path(const std::string& name) const { return home_ / name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(home_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path old_, root_, home_;
};

} // namespace datafiles_test
