// Shared by the area and picker tests: a scratch host whose drive C: root is the home, the
// program's exit turned into an exception, and area lists written byte by byte.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/areas/area_list_testing.h"
#include "fileeditor/shell/area_picker.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/area_record.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"

namespace areatest {

using testsupport::KeysUsedUp;
using testsupport::ProgramEnded;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

inline rec::AreaRecord Area(const std::string& description, const std::string& path,
                            uint8_t upload = 10, uint8_t access = 10, double date = 198703150,
                            double time = 140509) {
    rec::AreaRecord r;
    r.Description = description;
    r.AreaPath = path;
    r.UploadLevel = upload;
    r.AccessLevel = access;
    r.LastFileDate = date;
    r.LastFileTime = time;
    return r;
}

inline std::vector<uint8_t> Encode(const rec::AreaRecord& r) {
    std::vector<uint8_t> bytes(rec::kAreaRecordSize);
    rec::EncodeAreaRecord(r, bytes.data());
    return bytes;
}

inline std::vector<uint8_t> ListBytes(const std::vector<rec::AreaRecord>& areas) {
    std::vector<uint8_t> bytes;
    for (const auto& a : areas) {
        auto one = Encode(a);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// A fresh host laid out as a real one, the home C:\QLM (the working directory) below the drive
// root where the areas lie, with no other drive (the tests of a missing drive use D:), the
// headless screen started, and the key script and the program's exit turned into exceptions.
class ScratchHost : public ::testing::Test {
protected:
    testsupport::ScratchHost host;
    std::filesystem::path root; // C:\, where the areas lie
    std::filesystem::path home; // C:\QLM, where the area list lies

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            host.Make({.prefix = "qlm-areas", .cdrom = false}));
        root = host.DriveC();
        home = host.Home();
        testsupport::StartHeadlessSession();
        fe::shell::ResetPicker();
        fe::areas::SetCurrentArea(1);
    }

    void TearDown() override {
        fe::areas::CloseAreaList();
        host.Remove();
    }

    std::filesystem::path ListFile() const { return home / "FILEAREA.QLM"; }
    void WriteList(const std::vector<rec::AreaRecord>& areas) {
        WriteBytes(ListFile(), ListBytes(areas));
    }
    // Makes the directory of a path on C: with a DIR.QLM of the given bytes.
    std::filesystem::path MakeAreaDir(const std::string& relative,
                                      const std::vector<uint8_t>& dirQlm = {}) {
        std::filesystem::path d = root / relative;
        std::filesystem::create_directories(d);
        WriteBytes(d / "DIR.QLM", dirQlm);
        return d;
    }
    void Key(uint8_t scan) { headless::ExtendedKey(scan); }
    void Type(const std::string& text) { headless::Keys(text); }
};

// Five areas on C: named Area One .. Area Five with paths C:\A1 .. C:\A5.
inline std::vector<rec::AreaRecord> NumberedAreas(int n) {
    std::vector<rec::AreaRecord> areas;
    for (int i = 1; i <= n; ++i)
        areas.push_back(Area("Area " + std::to_string(i), "C:\\A" + std::to_string(i)));
    return areas;
}

} // namespace areatest
