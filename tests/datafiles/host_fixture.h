// A host laid out as real ones are, for the data file tests: drive C: is a scratch directory's
// root with the home C:\QLM as the working directory, and D: a second drive beside it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/headless.h"

namespace datafiletest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const Bytes& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes Join(const std::vector<Bytes>& records) {
    Bytes all;
    for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// A LenString of capacity cap written at offset: the length byte, then the characters.
inline void PutText(Bytes& record, size_t offset, const std::string& text) {
    record[offset] = uint8_t(text.size());
    std::copy(text.begin(), text.end(), record.begin() + long(offset) + 1);
}

class Host : public ::testing::Test {
protected:
    std::filesystem::path top, c, d, home;
    std::filesystem::path oldCwd;

    void SetUp() override {
        char pattern[] = "/tmp/qlm-datafiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top = pattern;
        c = top / "c";
        d = top / "d";
        home = c / "QLM";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(d);
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(home);
        setenv("QLM_DRIVES", ("C=" + c.string() + ",D=" + d.string()).c_str(), 1);
        ASSERT_EQ(dos::ReloadDrives(), "");
        headless::Reset();
    }

    void TearDown() override {
        headless::OnPause(nullptr);
        std::filesystem::current_path(oldCwd);
        std::filesystem::remove_all(top);
        unsetenv("QLM_DRIVES");
        dos::ReloadDrives();
    }

    std::vector<std::string> FilesIn(const std::filesystem::path& dir) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace datafiletest
