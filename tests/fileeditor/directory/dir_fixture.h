// Scratch host for the directory tests: drives C: (the home C:\QLM below its root) and D: in a
// fresh temporary directory, an area list, directory files and area files written natively, the
// headless console reset.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "records/file_record.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"

namespace dirtest {

// What the fatal rule would have printed; thrown by the exit handler.
using testsupport::ProgramEnded;

struct Area {
    std::string description;
    std::string path; // DOS path, e.g. "C:\FILES\ONE"
};

class DirFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Native path of a DOS-like relative spelling: "c/FILES/ONE/A.TXT".
    std::filesystem::path Native(const std::string& relative) const;
    // Writes FILEAREA.QLM on C:, makes each area's directory and an empty DIR.QLM unless it
    // already exists, loads the table and makes area 1 current.
    void WriteAreas(const std::vector<Area>& areas);
    void WriteDir(const std::string& relativeDir, const std::vector<rec::FileRecord>& entries);
    std::vector<rec::FileRecord> ReadDir(const std::string& relativeDir,
                                         const std::string& file = "DIR.QLM") const;
    std::string DirBytes(const std::string& relativeDir, const std::string& file = "DIR.QLM") const;
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Opens area n's directory as the main loop does.
    void OpenArea(int n);
    // 21 December 1987, a Monday, 14:05:09.
    void FixClock1987();
    double AreaLastFileDate(int n) const;

    testsupport::ScratchHost host_;
    std::filesystem::path root_; // holds c (drive C:) and d (drive D:)
};

// An entry with the given name and a recognisable body.
rec::FileRecord Entry(const std::string& name, const std::string& description = "", int cost = 5,
                      int downloads = 2);
std::vector<std::string> Names(const std::vector<rec::FileRecord>& entries);

} // namespace dirtest
