// The data file tests' host: the shared scratch host (C:\QLM the home, D: beside it) and the
// records written byte by byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "tests/support/scratch_host.h"

namespace datafiletest {

using Bytes = std::vector<uint8_t>;
using testsupport::ReadBytes;

inline void WriteBytes(const std::filesystem::path& p, const Bytes& bytes) {
    std::filesystem::create_directories(p.parent_path());
    testsupport::WriteBytes(p, bytes);
}

inline Bytes Join(const std::vector<Bytes>& records) {
    Bytes all;
    for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// A LenString written at offset: the length byte, then the characters.
inline void PutText(Bytes& record, size_t offset, const std::string& text) {
    record[offset] = uint8_t(text.size());
    std::copy(text.begin(), text.end(), record.begin() + long(offset) + 1);
}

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

    std::vector<std::string> FilesIn(const std::filesystem::path& dir) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace datafiletest
