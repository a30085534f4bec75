// Shared by the area and picker tests: a scratch host whose areas lie on drive C:'s root, the
// program's exit turned into an exception, and area lists written through the shared builder.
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
#include "tests/support/host_builder.h"
#include "tests/support/scratch_host.h"

namespace areatest {

using testsupport::KeysUsedUp;
using testsupport::ProgramEnded;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

inline rec::AreaRecord Area(const std::string& description, const std::string& path,
                            uint8_t upload = 10, uint8_t access = 10, double date = 198703150,
                            double time = 140509) {
    return testsupport::AreaOf({.description = description,
                                .path = path,
                                .upload = upload,
                                .access = access,
                                .lastDate = date,
                                .lastTime = time});
}

inline std::vector<uint8_t> Encode(const rec::AreaRecord& r) {
    return testsupport::AsBytes(testsupport::RecordBytes(r));
}

inline std::vector<uint8_t> ListBytes(const std::vector<rec::AreaRecord>& areas) {
    return testsupport::AsBytes(testsupport::AreaListBytes(areas));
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
        testsupport::HostBuilder(host).AreaList(areas);
    }
    // Makes the directory of a path on C: with a DIR.QLM of the given bytes.
    std::filesystem::path MakeAreaDir(const std::string& relative,
                                      const std::vector<uint8_t>& dirQlm = {}) {
        testsupport::HostBuilder(host).Directory(
            "C:\\" + relative,
            std::string_view(reinterpret_cast<const char*>(dirQlm.data()), dirQlm.size()));
        return root / relative;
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
