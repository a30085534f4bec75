// The data file tests' host: the shared scratch host (C:\QLM the home, D: beside it), its area
// list and directories written with the shared builder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "tests/support/host_builder.h"
#include "tests/support/scratch_host.h"

namespace datafiletest {

using testsupport::ReadFile;

class Host : public ::testing::Test {
protected:
    testsupport::ScratchHost host;
    std::filesystem::path c, d, home;

    void SetUp() override {
        host.Make({.prefix = "qlm-datafiles"});
        c = host.DriveC();
        d = host.DriveD();
        home = host.Home();
        headless::Reset();
    }

    void TearDown() override {
        headless::OnPause(nullptr);
        host.Remove();
    }

    // By DOS name (relative names in the home).
    std::filesystem::path Path(const std::string& name) const { return host.Native(name); }
    void Write(const std::string& name, const std::string& bytes) const { host.Put(name, bytes); }
    std::string Read(const std::string& name) const { return host.Read(name); }
    std::vector<std::string> Files() const { return FilesIn(home); }
    testsupport::HostBuilder Build() const { return testsupport::HostBuilder(host); }

    std::vector<std::string> FilesIn(const std::filesystem::path& dir) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace datafiletest
