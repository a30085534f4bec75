#include "dir_fixture.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/area_record.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"

namespace dirtest {

namespace fs = std::filesystem;

void DirFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-dir"}));
    root_ = host_.Root();
    testsupport::StartHeadlessSession();
}

void DirFixture::TearDown() {
    fe::dir::CloseDirectory();
    fe::dir::SetDirectoryChanged(false);
    headless::FixClock(nullptr);
    host_.Remove();
}

fs::path DirFixture::Native(const std::string& relative) const { return root_ / relative; }

void DirFixture::WriteAreas(const std::vector<Area>& areas) {
    std::string bytes;
    for (const Area& a : areas) {
        rec::AreaRecord r;
        r.Description = a.description;
        r.AreaPath = a.path;
        r.UploadLevel = 10;
        r.AccessLevel = 10;
        r.LastFileDate = 198001012;
        r.LastFileTime = 120000;
        uint8_t raw[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(r, raw);
        bytes.append(reinterpret_cast<char*>(raw), sizeof raw);
        // "C:\FILES\ONE" -> "c/FILES/ONE"
        std::string rel(1, static_cast<char>(std::tolower(a.path[0])));
        for (char ch : a.path.substr(2))
            rel += ch == '\\' ? '/' : static_cast<char>(std::toupper(ch));
        fs::create_directories(Native(rel));
        if (!fs::exists(Native(rel) / "DIR.QLM")) WriteFile(rel + "/DIR.QLM", "");
    }
    WriteFile("c/QLM/FILEAREA.QLM", bytes);
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(1);
}

void DirFixture::WriteDir(const std::string& relativeDir,
                          const std::vector<rec::FileRecord>& entries) {
    std::string bytes;
    for (const auto& e : entries) {
        uint8_t raw[rec::kFileRecordSize];
        rec::EncodeFileRecord(e, raw);
        bytes.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    WriteFile(relativeDir + "/DIR.QLM", bytes);
}

std::vector<rec::FileRecord> DirFixture::ReadDir(const std::string& relativeDir,
                                                 const std::string& file) const {
    std::string bytes = DirBytes(relativeDir, file);
    std::vector<rec::FileRecord> out;
    for (size_t at = 0; at + rec::kFileRecordSize <= bytes.size(); at += rec::kFileRecordSize)
        out.push_back(rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(&bytes[at])));
    return out;
}

std::string DirFixture::DirBytes(const std::string& relativeDir, const std::string& file) const {
    return ReadFile(relativeDir + "/" + file);
}

void DirFixture::WriteFile(const std::string& relative, const std::string& content) const {
    fs::create_directories(Native(relative).parent_path());
    testsupport::WriteFile(Native(relative), content);
}

std::string DirFixture::ReadFile(const std::string& relative) const {
    return testsupport::ReadFile(Native(relative));
}

bool DirFixture::Exists(const std::string& relative) const { return fs::exists(Native(relative)); }

void DirFixture::OpenArea(int n) {
    fe::areas::SetCurrentArea(n);
    ASSERT_EQ(fe::dir::OpenDirectory(fe::areas::AreaPath(n)), 0);
}

void DirFixture::FixClock1987() {
    static const platform::ClockReading reading{1987, 12, 21, 1, 14, 5, 9, 0};
    headless::FixClock(&reading);
}

double DirFixture::AreaLastFileDate(int n) const {
    std::string bytes = ReadFile("c/QLM/FILEAREA.QLM");
    size_t at = static_cast<size_t>(n - 1) * rec::kAreaRecordSize;
    if (at + rec::kAreaRecordSize > bytes.size()) return -1;
    return rec::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(&bytes[at])).LastFileDate;
}

rec::FileRecord Entry(const std::string& name, const std::string& description, int cost,
                      int downloads) {
    rec::FileRecord r;
    r.FileName = name;
    r.Description = description.empty() ? "about " + name : description;
    r.Private = 0;
    r.Uploader = "A CALLER";
    r.DateAdded = 198703150;
    r.TimeAdded = 140509;
    r.DownloadCount = static_cast<int16_t>(downloads);
    r.Cost = static_cast<uint8_t>(cost);
    return r;
}

std::vector<std::string> Names(const std::vector<rec::FileRecord>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.FileName);
    return out;
}

} // namespace dirtest
