// The data file modules' tests work on a scratch host (the home C:\QLM is the current
// directory) with the headless clock counting the pauses.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/support/scratch_host.h"

namespace datafiles_test {

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        host_.Make();
        headless::Reset();
    }

    std::filesystem::path Path(const std::string& name) const { return host_.Native(name); }
    void Write(const std::string& name, const std::string& bytes) const { host_.Put(name, bytes); }
    std::string Read(const std::string& name) const { return host_.Read(name); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(host_.Home()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::ScratchHost host_;
};

} // namespace datafiles_test
