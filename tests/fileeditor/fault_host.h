// The small host of the fault loop's directory operations, shared by the file editor's rows and
// qlmtool's (pack, sort and upper are F10, F7 and C without a screen): two areas on C: and a
// third locked out, the first with five entries (one marked) and an older DIR.BAK, and the
// states the rebuilds and the rewrites in place may leave.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "tests/support/fault_loop.h"
#include "tests/support/host_builder.h"

namespace faulthost {

using faultloop::State;
using testsupport::ScratchHost;

// Monday 15 June 1987, 14:05:09: the clock of every run.
inline const platform::ClockReading kClock{1987, 6, 15, 1, 14, 5, 9, 0};
inline constexpr double kToday = 198706151;

// As read back: an edit keeps the bytes behind a text's length.
inline rec::FileRecord Entry(const std::string& name, const std::string& description,
                             int cost = 5) {
    return testsupport::EntryOf({.name = name,
                                 .description = description,
                                 .downloads = 2,
                                 .cost = uint8_t(cost),
                                 .date = kToday,
                                 .time = 120000,
                                 .uploader = "Ann Uploader"});
}

// An entry as F4 and qlmtool import add it, at the clock's time.
inline rec::FileRecord Added(const std::string& name, const std::string& description) {
    rec::FileRecord r;
    r.FileName = name;
    r.Description = description;
    r.Uploader = "SYSOP";
    r.DateAdded = kToday;
    r.TimeAdded = 140509;
    r.Cost = 1;
    return r;
}

inline std::string Bytes(const rec::FileRecord& r) { return testsupport::RecordBytes(r); }

inline std::string Dir(const std::vector<rec::FileRecord>& entries) {
    return testsupport::DirectoryBytes(entries);
}

inline rec::AreaRecord Area(const std::string& description, const std::string& path,
                            int access = 10) {
    return testsupport::AreaOf({.description = description,
                                .path = path,
                                .upload = 10,
                                .access = uint8_t(access),
                                .lastDate = 198701011,
                                .lastTime = 90000});
}

inline std::string List(const std::vector<rec::AreaRecord>& areas) {
    return testsupport::AreaListBytes(areas);
}

// The host: two areas on C:, the first with five entries (one marked) and an older DIR.BAK.
inline const std::vector<rec::AreaRecord> kAreas = {Area("Area One", "C:\\FILES\\ONE"),
                                                    Area("Area Two", "C:\\FILES\\TWO"),
                                                    Area("Area Three", "C:\\FILES\\THREE", 200)};
inline const std::vector<rec::FileRecord> kEntries = {
    Entry("zip.arc", "An archive"), Entry("ABC.ARC", "Letters"), Entry("DELETED", ""),
    Entry("Abc.txt", "A text"), Entry("b.txt", "Bee")};
inline const std::string kOlderBackup = Dir({Entry("OLD.TXT", "the backup before")});
inline const std::string kOlderList = List({Area("Old Area", "C:\\OLD")});

inline constexpr const char* kList = "c/QLM/FILEAREA.QLM";
inline constexpr const char* kListBackup = "c/QLM/FILEAREA.BAK";
inline constexpr const char* kDirQlm = "c/FILES/ONE/DIR.QLM";
inline constexpr const char* kDirBak = "c/FILES/ONE/DIR.BAK";
inline constexpr const char* kAreaOne = "C:\\FILES\\ONE";

inline void Host(ScratchHost& host) {
    const testsupport::HostBuilder build(host);
    build.AreaList(kAreas);
    host.Put("FILEAREA.BAK", kOlderList);
    build.Directory("C:\\FILES\\ONE", kEntries);
    host.Put("C:\\FILES\\ONE\\DIR.BAK", kOlderBackup);
    for (const char* f : {"ZIP.ARC", "ABC.ARC", "ABC.TXT", "B.TXT"})
        host.Put(std::string("C:\\FILES\\ONE\\") + f, std::string("data of ") + f);
    build.Directory("C:\\FILES\\TWO", std::vector{Entry("X.TXT", "Ex")});
    host.Put("C:\\FILES\\TWO\\X.TXT", "x");
    build.Directory("C:\\FILES\\THREE", std::string_view());
}

// The program as the main loop leaves it for the file list of area 1.
inline void InAreaOne() {
    headless::FixClock(&kClock);
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(1);
    if (fe::dir::OpenDirectory(kAreaOne) != 0) throw std::runtime_error("no DIR.QLM in area 1");
}

// The archive menu's keys: the bar from item `from` to item `to`, then Enter.
inline std::string Pick(int from, int to) {
    std::string keys;
    for (int i = 0; i < (to - from + 7) % 7; ++i) keys += std::string("\0M", 2);
    return keys + "\r";
}

// A file rebuilt through a work file with a backup: the old file (the backup the older one or,
// once kept, the old file), or the new file with the old one as backup; rebuilt once more, the
// file made again from the new one, which is then the backup.
inline State Rebuilt(const ScratchHost& host, const char* file, const char* backup,
                     const std::string& old, const std::string& older, const std::string& made,
                     const std::string& again, std::string& why) {
    return faultloop::StateOf(host,
                              {{{file, {old}}, {backup, {older, old}}},
                               {{file, {made}}, {backup, {old}}},
                               {{file, {again}}, {backup, {made}}}},
                              why);
}

inline std::vector<std::string> Records(const std::vector<rec::FileRecord>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(Bytes(e));
    return out;
}

inline std::vector<rec::FileRecord> Changed(std::vector<rec::FileRecord> entries,
                                            void (*change)(rec::FileRecord&)) {
    for (auto& e : entries) change(e);
    return entries;
}

inline std::vector<rec::AreaRecord> Without(std::vector<rec::AreaRecord> areas, size_t n) {
    areas.erase(areas.begin() + long(n - 1));
    return areas;
}

// What F7 (qlmtool sort) makes of area 1, F10 (qlmtool pack) and "C" (qlmtool upper).
inline State SortedState(const ScratchHost& host, std::string& why) {
    const std::string sorted =
        Dir({kEntries[1], kEntries[3], kEntries[4], kEntries[2], kEntries[0]});
    return Rebuilt(host, kDirQlm, kDirBak, Dir(kEntries), kOlderBackup, sorted, sorted, why);
}

inline State CompactedState(const ScratchHost& host, std::string& why) {
    const std::string compacted = Dir({kEntries[0], kEntries[1], kEntries[3], kEntries[4]});
    return Rebuilt(host, kDirQlm, kDirBak, Dir(kEntries), kOlderBackup, compacted, compacted, why);
}

inline State UpperState(const ScratchHost& host, std::string& why) {
    std::vector<rec::FileRecord> upper = kEntries;
    upper[0].FileName = "ZIP.ARC";
    upper[3].FileName = "ABC.TXT";
    upper[4].FileName = "B.TXT";
    return faultloop::InPlace(host, kDirQlm, Records(kEntries), Records(upper), why);
}

} // namespace faulthost
