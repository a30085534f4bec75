/*
 * Gives each directory test a temporary host of its own and native access to the files the editor
 * code works on. A test seeds the area list and DIR.QLM through the write helpers, runs the editor
 * by DOS path, then reads the results back from disk, not through the editor's own buffers.
 * WriteAreas has to come before OpenArea, which looks the path up in the table loaded there. The
 * open directory, the changed flag and the fixed clock live outside the fixture, so TearDown
 * resets them.
 */
#include "dir_fixture.h"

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
#include "tests/support/host_builder.h"

namespace dirtest {

namespace fs = std::filesystem;

void DirFixture::SetUp() {
    // A failed Make returns from SetUp here, before root_ is set.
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

// The path must not begin with a slash: operator/ would then drop root_ and leave the scratch
// tree.
fs::path DirFixture::Native(const std::string& relative) const { return root_ / relative; }

void DirFixture::WriteAreas(const std::vector<Area>& areas) {
    std::vector<testsupport::AreaFields> list;
    for (const Area& a : areas) list.push_back({.description = a.description, .path = a.path});
    testsupport::HostBuilder(host_).Areas(list);
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(1);
}

void DirFixture::WriteDir(const std::string& relativeDir,
                          const std::vector<rec::FileRecord>& entries) {
    WriteFile(relativeDir + "/DIR.QLM", testsupport::DirectoryBytes(entries));
}

std::vector<rec::FileRecord> DirFixture::ReadDir(const std::string& relativeDir,
                                                 const std::string& file) const {
    return testsupport::EntriesIn(DirBytes(relativeDir, file));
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
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(fe::dir::OpenDirectory(fe::areas::AreaPath(n)), 0);
}

void DirFixture::FixClock1987() {
    // Static, because FixClock is handed only the address and the reading must outlive this call.
    // The 1 after the day is the weekday, Monday.
    static const platform::ClockReading reading{1987, 12, 21, 1, 14, 5, 9, 0};
    headless::FixClock(&reading);
}

double DirFixture::AreaLastFileDate(int n) const {
    const std::vector<rec::AreaRecord> areas = testsupport::AreasIn(ReadFile("c/QLM/FILEAREA.QLM"));
    // Areas count from 1: with two areas, n = 2 reads areas[1], while 0 and 3 give -1.
    return n >= 1 && size_t(n) <= areas.size() ? areas[size_t(n - 1)].LastFileDate : -1;
}

rec::FileRecord Entry(const std::string& name, const std::string& description, int cost,
                      int downloads) {
    return testsupport::EntryOf({.name = name,
                                 .description = description.empty() ? "about " + name : description,
                                 .downloads = static_cast<int16_t>(downloads),
                                 .cost = static_cast<uint8_t>(cost),
                                 .date = 198703150,
                                 .time = 140509,
                                 .uploader = "A CALLER"});
}

std::vector<std::string> Names(const std::vector<rec::FileRecord>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.FileName);
    return out;
}

} // namespace dirtest
