// Shared by the area and picker tests: a scratch host directory as drive C:, the program's exit
// turned into an exception, and area lists written byte by byte.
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
#include "fileeditor/shell/area_picker.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/area_record.h"
#include "screen/screen.h"

namespace areatest {

struct ProgramEnded {
    int code;
    std::string text;
};
struct KeysUsedUp {};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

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

// A fresh scratch directory as drive C: and the working directory, the headless screen reset,
// the key script and the program's exit turned into exceptions.
class ScratchHost : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::filesystem::path oldCwd;

    void SetUp() override {
        char pattern[] = "/tmp/qlm-areas-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(root);
        setenv("QLM_DRIVES", ("C=" + root.string()).c_str(), 1);
        dos::ReloadDrives();
        headless::Reset();
        headless::OnKeysExhausted([] { throw KeysUsedUp{}; });
        platform::OnExit([](int code, const std::string& text) { throw ProgramEnded{code, text}; });
        scr::ScreenInit();
        fe::shell::ResetPicker();
        fe::areas::SetCurrentArea(1);
    }

    void TearDown() override {
        fe::areas::CloseAreaList();
        std::filesystem::current_path(oldCwd);
        std::filesystem::remove_all(root);
        unsetenv("QLM_DRIVES");
        dos::ReloadDrives();
    }

    std::filesystem::path ListFile() const { return root / "FILEAREA.QLM"; }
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
