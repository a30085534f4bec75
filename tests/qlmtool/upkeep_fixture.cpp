/*
 * Lays out a scratch host with three areas, runs the qlmtool program in it through a shell, and
 * runs the file list screen in this process, so that a test can set the two results side by side.
 * SetUp fills host_, root_ and drives_, which Tool and MakeArc then depend on. Entries are handled
 * as raw strings of 133 bytes: AddedRecord places each field by its offset, which keeps the
 * expected bytes independent of the record encoder. The open directory, its changed flag and the
 * clock belong to the process, so TearDown resets them for the next test.
 */
#include "tests/qlmtool/upkeep_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/file_list_screen.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "records/area_record.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"
#include "tests/support/host_builder.h"

namespace upkeeptest {

namespace fs = std::filesystem;

namespace {

// An unset variable reads as empty text, since a std::string cannot be built from the null that
// getenv returns.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Inside single quotes the shell leaves the backslashes of DOS paths alone. A quote in the text
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Writes a length byte and then the characters, cut at cap. The bytes behind a shorter text are
// left as they were, and raw must already reach to at + cap.
void PutText(std::string& raw, size_t at, size_t cap, const std::string& text) {
    raw[at] = char(text.size() > cap ? cap : text.size());
    for (size_t i = 0; i < text.size() && i < cap; ++i) raw[at + 1 + i] = text[i];
}

} // namespace

std::string ReadBytes(const fs::path& p) { return testsupport::ReadFile(p); }

void WriteBytes(const fs::path& p, const std::string& bytes) {
    // The directory of a new area may not be there yet; one that exists is no error.
    fs::create_directories(p.parent_path());
    testsupport::WriteFile(p, bytes);
}

// 10 has its top bit at 3, so the first byte is 132; the remaining 2 is shifted up by 36, which
// puts 0x20 in the last byte. Values must stay below 2^40, or the shift count turns negative.
std::array<uint8_t, 6> Real6Of(uint64_t value) {
    std::array<uint8_t, 6> b{};
    if (value == 0) return b;
    // Zero has returned above, so some bit is set and the search stops at 0 at the latest.
    int exponent = 63;
    while (!(value >> exponent)) --exponent;
    const uint64_t fraction = (value - (uint64_t(1) << exponent)) << (39 - exponent);
    b[0] = uint8_t(exponent + 129);
    for (int i = 0; i < 5; ++i) b[1 + i] = uint8_t(fraction >> (8 * i));
    return b;
}

std::string AddedRecord(const std::string& name, const std::string& description, uint64_t date,
                        uint64_t time) {
    // Name at 0, description at 13, Private at 86, uploader at 87, date at 118, time at 124,
    // download count at 130 and cost at 132.
    std::string raw(133, '\0');
    PutText(raw, 0, 12, name);
    PutText(raw, 13, 72, description);
    raw[86] = 0;
    PutText(raw, 87, 30, "SYSOP");
    auto d = Real6Of(date), t = Real6Of(time);
    for (int i = 0; i < 6; ++i) {
        raw[118 + i] = char(d[i]);
        raw[124 + i] = char(t[i]);
    }
    raw[130] = raw[131] = 0;
    raw[132] = 1;
    return raw;
}

std::string Entry(const std::string& name, int seed) {
    rec::FileRecord r = testsupport::EntryOf({.name = name,
                                              .description = "about " + name,
                                              .downloads = int16_t(seed * 3),
                                              .cost = uint8_t(seed + 1),
                                              .date = 198703150.0 + seed * 10,
                                              .time = 101500.0 + seed,
                                              .uploader = "A CALLER",
                                              .privateFlag = uint8_t(seed % 2)});
    // Letters in lower case, so that a change of case reaching behind a name's length is noticed.
    // The seed shifts the pattern, which tells apart two entries of the same name.
    for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = uint8_t('a' + (seed * 7 + i) % 26);
    return testsupport::RecordBytes(r);
}

// The length is read unsigned and held to the field's 12 characters. The record must not be empty.
std::string NameOf(const std::string& raw) {
    size_t len = uint8_t(raw[0]) > 12 ? 12 : uint8_t(raw[0]);
    return raw.substr(1, len);
}

std::string Join(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += r;
    return out;
}

// A tail shorter than a record is dropped: 300 bytes give two records. Tests that must notice
// stray bytes compare the whole file instead.
std::vector<std::string> Split(const std::string& bytes) {
    std::vector<std::string> out;
    for (size_t at = 0; at + 133 <= bytes.size(); at += 133) out.push_back(bytes.substr(at, 133));
    return out;
}

// The new area's number is one more than the count before it, so the first one added after SetUp
// is area 4.
void AddArea(const fs::path& list, const std::string& path, const std::string& description) {
    const rec::AreaRecord a = testsupport::AreaOf({.description = description,
                                                   .path = path,
                                                   .upload = 0,
                                                   .access = 0,
                                                   .lastDate = 0,
                                                   .lastTime = 0});
    WriteBytes(list, ReadBytes(list) + testsupport::RecordBytes(a));
}

// The name goes to the shell unquoted and must be a plain word.
bool HaveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

void UpkeepHost::SetUp() {
    // The home C:\QLM is where the working directory lies on the drives.
    ASSERT_NO_FATAL_FAILURE(host_.Make({.prefix = "qlm-upkeep"}));
    root_ = host_.Root();
    drives_ = host_.Drives();
    // The order here gives the area numbers, and Area() repeats it.
    testsupport::HostBuilder(host_).Areas(
        std::vector<testsupport::AreaFields>{{.description = "Uploads", .path = "C:\\QLM\\UPLOADS"},
                                           {.description = "Games", .path = "C:\\QLM\\GAMES"},
                                           {.description = "Utilities", .path = "C:\\QLM\\UTIL"}});

    testsupport::StartHeadlessSession();
}

void UpkeepHost::TearDown() {
    fe::dir::CloseDirectory();
    fe::dir::SetDirectoryChanged(false);
    headless::FixClock(nullptr);
    host_.Remove();
}

// Any number but 1 and 2 gives UTIL, so tests reach the areas they add through Home().
fs::path UpkeepHost::Area(int n) const {
    return Home() / (n == 1 ? "UPLOADS" : n == 2 ? "GAMES" : "UTIL");
}

// Areas count from 1; a number outside the list gives -1, which is no date.
double UpkeepHost::LastFileDate(int n) const {
    const std::vector<rec::AreaRecord> areas = testsupport::AreasIn(ReadBytes(AreaList()));
    return n >= 1 && size_t(n) <= areas.size() ? areas[size_t(n - 1)].LastFileDate : -1;
}

Result UpkeepHost::Tool(const std::string& args) const {
    // Several may run at once.
    static std::atomic<int> runs{0};
    // Each run gets an error file of its own, so threads calling Tool together do not mix their
    // messages.
    const fs::path errFile = root_ / ("stderr-" + std::to_string(++runs) + ".txt");
    // The arguments go in unquoted: a test puts quotes around a DOS path itself, or the shell
    // would eat its backslashes.
    std::string cmd = "cd " + Quote(Home().string()) + " && QLM_DRIVES=" + Quote(drives_) + " " +
                      Quote(Env("QLM_BINARY_DIR") + "/qlmtool/qlmtool") + " " + args + " 2>" +
                      Quote(errFile.string()) + " </dev/null";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The exit code stays -1 for a program ended by a signal. The error file is read only after
    // this, when the program has finished writing it.
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadBytes(errFile);
    return r;
}

void UpkeepHost::Editor(int n) const {
    // The test may have changed the list on disk since the table was last read.
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(n);
    // A failed ASSERT leaves this function only; the calling test goes on.
    ASSERT_EQ(fe::dir::OpenDirectory(fe::areas::AreaPath(n)), 0);
    fe::dir::FileListScreen();
    fe::dir::CloseDirectory();
}

void UpkeepHost::MakeArc(const fs::path& dir, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& members,
                         const char* command) const {
    const fs::path work = root_ / "arcwork";
    // Every call uses this one folder, so calls must follow one another.
    fs::remove_all(work);
    fs::create_directories(work);
    std::string names;
    for (const auto& [member, content] : members) {
        WriteBytes(work / member, content);
        names += " " + member;
    }
    std::string cmd = "cd " + Quote(work.string()) + " && arc " + command + " " + name + names +
                      " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // An archive of the same name in dir is replaced.
    fs::rename(work / name, dir / name);
    fs::remove_all(work);
}

} // namespace upkeeptest
