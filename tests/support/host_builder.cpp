/*
 * Turns plain field sets into encoded area and file records, joins them into the bytes of
 * FILEAREA.QLM and DIR.QLM, and puts those on the scratch host. The overloads taking fields build
 * records, the overloads taking records build bytes, and the byte overloads do the writing. The
 * builder keeps no state but its reference to the host, which must be made first and outlive it.
 * Each call writes at once and returns the builder for chaining, so the order of calls decides
 * what a later one finds on disk.
 */
#include "tests/support/host_builder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

rec::AreaRecord AreaOf(const AreaFields& fields) {
    rec::AreaRecord r;
    r.Description = fields.description;
    r.AreaPath = fields.path;
    r.UploadLevel = fields.upload;
    r.AccessLevel = fields.access;
    r.LastFileDate = fields.lastDate;
    r.LastFileTime = fields.lastTime;
    // Encoding into the record's own bytes and decoding those gives the caller what the layout can
    // hold, not the fields as they were typed.
    rec::EncodeAreaRecord(r, r.bytes.data());
    return rec::DecodeAreaRecord(r.bytes.data());
}

rec::FileRecord EntryOf(const EntryFields& fields) {
    rec::FileRecord r;
    r.FileName = fields.name;
    r.Description = fields.description;
    r.Private = fields.privateFlag;
    r.Uploader = fields.uploader;
    r.DateAdded = fields.date;
    r.TimeAdded = fields.time;
    r.DownloadCount = fields.downloads;
    r.Cost = fields.cost;
    rec::EncodeFileRecord(r, r.bytes.data());
    return rec::DecodeFileRecord(r.bytes.data());
}

std::string RecordBytes(const rec::AreaRecord& area) {
    // The encoder writes through a bare pointer and cannot grow the string, so the string has its
    // full record size beforehand.
    std::string out(rec::kAreaRecordSize, '\0');
    rec::EncodeAreaRecord(area, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

std::string RecordBytes(const rec::FileRecord& entry) {
    std::string out(rec::kFileRecordSize, '\0');
    rec::EncodeFileRecord(entry, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

std::string AreaListBytes(const std::vector<rec::AreaRecord>& areas) {
    std::string out;
    for (const rec::AreaRecord& a : areas) out += RecordBytes(a);
    return out;
}

std::string DirectoryBytes(const std::vector<rec::FileRecord>& entries) {
    std::string out;
    for (const rec::FileRecord& e : entries) out += RecordBytes(e);
    return out;
}

std::vector<uint8_t> AsBytes(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<rec::AreaRecord> AreasIn(std::string_view bytes) {
    std::vector<rec::AreaRecord> out;
    // The bound is on the end of a record, not its start: with 76-byte records, 160 bytes give
    // those at 0 and 76, and the 8 bytes from 152 on are dropped.
    for (size_t at = 0; at + rec::kAreaRecordSize <= bytes.size(); at += rec::kAreaRecordSize)
        out.push_back(rec::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    return out;
}

std::vector<rec::FileRecord> EntriesIn(std::string_view bytes) {
    std::vector<rec::FileRecord> out;
    for (size_t at = 0; at + rec::kFileRecordSize <= bytes.size(); at += rec::kFileRecordSize)
        out.push_back(rec::DecodeFileRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    return out;
}

namespace {

std::vector<rec::AreaRecord> AreasOf(const std::vector<AreaFields>& areaFields) {
    std::vector<rec::AreaRecord> records;
    for (const AreaFields& a : areaFields) records.push_back(AreaOf(a));
    return records;
}

} // namespace

const HostBuilder& HostBuilder::AreaList(const std::vector<rec::AreaRecord>& areas) const {
    return AreaList(AreaListBytes(areas));
}

const HostBuilder& HostBuilder::AreaList(std::string_view bytes) const {
    // A name without drive or leading separator resolves to the home, wherever the layout has put
    // it.
    host_.Put("FILEAREA.QLM", bytes);
    return *this;
}

const HostBuilder& HostBuilder::AreaList(const std::vector<AreaFields>& areas) const {
    return AreaList(AreasOf(areas));
}

const HostBuilder& HostBuilder::Areas(const std::vector<rec::AreaRecord>& areas) const {
    // The list keeps each path as the caller spelled it; only the copy used for the directory is
    // upper-cased below.
    AreaList(areas);
    for (const rec::AreaRecord& a : areas) {
        // Made as DOS makes directories, in upper case; none on a drive the host lacks.
        std::string path = a.AreaPath;
        for (char& c : path) c = char(std::toupper(static_cast<unsigned char>(c)));
        // The comparison relies on the upper-casing just done, so "d:\two" counts as D:. Without
        // this skip "E:\X" would be made on C:, since Native sends every letter but D there. A
        // path without a drive letter goes on and is resolved from the home.
        if (path.size() >= 2 && path[1] == ':' && path[0] != 'C' && path[0] != 'D') continue;
        const fs::path dir = host_.Native(path);
        fs::create_directories(dir);
        // A DIR.QLM written by an earlier Directory call survives, as does one shared by two areas
        // with the same path.
        if (!fs::exists(dir / "DIR.QLM")) WriteFile(dir / "DIR.QLM", "");
    }
    return *this;
}

const HostBuilder& HostBuilder::Areas(const std::vector<AreaFields>& areas) const {
    return Areas(AreasOf(areas));
}

const HostBuilder& HostBuilder::AppendArea(const rec::AreaRecord& area) const {
    // The whole list is read and written again. A missing list reads as "", so the area then
    // becomes its first record.
    host_.Put("FILEAREA.QLM", host_.Read("FILEAREA.QLM") + RecordBytes(area));
    return *this;
}

const HostBuilder& HostBuilder::Directory(std::string_view areaPath,
                                          std::string_view bytes) const {
    // The path is used in the case given, unlike in Areas, and Linux tells the cases apart. A
    // trailing backslash does no harm, as Native skips empty parts; an empty path means the root
    // of C:, not the home.
    host_.Put(std::string(areaPath) + "\\DIR.QLM", bytes);
    return *this;
}

const HostBuilder& HostBuilder::Directory(std::string_view areaPath,
                                          const std::vector<rec::FileRecord>& entries) const {
    return Directory(areaPath, DirectoryBytes(entries));
}

const HostBuilder& HostBuilder::Directory(std::string_view areaPath,
                                          const std::vector<EntryFields>& entries) const {
    std::vector<rec::FileRecord> records;
    for (const EntryFields& e : entries) records.push_back(EntryOf(e));
    return Directory(areaPath, records);
}

const HostBuilder& HostBuilder::File(std::string_view dosPath, size_t size,
                                     std::optional<FileDate> date) const {
    std::string bytes(size, '\0');
    // The letters start over after Z, so byte 26 is "A" again and a 30-byte file ends in "ABCD".
    for (size_t i = 0; i < size; ++i) bytes[i] = char('A' + i % 26);
    host_.Put(dosPath, bytes);
    if (!date) return *this;
    std::tm local{};
    // The tm fields count years from 1900 and months from 0: December 1987 is 87 and 11.
    local.tm_year = date->year - 1900;
    local.tm_mon = date->month - 1;
    local.tm_mday = date->day;
    local.tm_hour = date->hour;
    local.tm_min = date->minute;
    local.tm_sec = date->second;
    // A negative value lets mktime work out whether daylight saving time held on that date; a
    // fixed 0 or 1 could shift the hour.
    local.tm_isdst = -1;
    const timespec at{std::mktime(&local), 0};
    const timespec times[2] = {at, at};
    // Access and modification time are both set. A failure is reported against the test with the
    // path, but the builder carries on.
    EXPECT_EQ(utimensat(AT_FDCWD, host_.Native(dosPath).c_str(), times, 0), 0) << dosPath;
    return *this;
}

} // namespace testsupport
