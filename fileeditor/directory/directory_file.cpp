#include "fileeditor/directory/directory_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/dos.h"
#include "platform/process.h"

namespace fe::dir {

namespace {

dos::File directory;
std::string directoryPath;
FileRecord current;
bool changed = false;

void Check(int code, std::string_view place) {
    if (code != dos::kOk) platform::RuntimeError(code, place);
}

void WriteRecordAt(dos::File& f, int64_t record, const FileRecord& r, std::string_view place) {
    std::array<uint8_t, kFileRecordSize> raw{};
    EncodeFileRecord(r, raw.data());
    Check(dos::Seek(f, record), place);
    Check(dos::Write(f, raw.data()), place);
}

int64_t Records(dos::File& f, std::string_view place) {
    int64_t n = 0;
    Check(dos::RecordCount(f, n), place);
    return n;
}

// The marker test on raw bytes: compaction needs no other field.
bool IsMarkedName(const uint8_t* r) {
    std::string_view name(reinterpret_cast<const char*>(r + 1),
                          r[0] > kFileNameCap ? kFileNameCap : r[0]);
    return name == kDeletedMarker || name == kMovedMarker;
}

} // namespace

std::string InArea(std::string_view areaPath, std::string_view name) {
    std::string path(areaPath);
    path += '\\';
    path += name;
    return path;
}

int OpenDirectory(const std::string& areaPath) {
    CloseDirectory();
    int code = dos::Open(directory, InArea(areaPath, "DIR.QLM"), kFileRecordSize);
    if (code != dos::kOk) return code;
    directoryPath = areaPath;
    return dos::Seek(directory, 0);
}

void CloseDirectory() {
    if (dos::IsOpen(directory)) Check(dos::Close(directory), "CloseDirectory");
}

bool DirectoryOpen() { return dos::IsOpen(directory); }

const std::string& DirectoryPath() { return directoryPath; }

int EntryCount() {
    if (!dos::IsOpen(directory)) return 0;
    int64_t n = Records(directory, "EntryCount");
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

FileRecord& CurrentEntry() { return current; }

void ReadEntry(int n) {
    std::array<uint8_t, kFileRecordSize> raw{};
    Check(dos::Seek(directory, n - 1), "ReadEntry");
    Check(dos::Read(directory, raw.data()), "ReadEntry");
    current = DecodeFileRecord(raw.data());
}

void ReadRawEntries(int first, int count, uint8_t* out) {
    Check(dos::Seek(directory, first - 1), "ReadEntry");
    Check(dos::Read(directory, out, static_cast<uint32_t>(count)), "ReadEntry");
}

void WriteEntry(int n) { WriteRecordAt(directory, n - 1, current, "WriteEntry"); }

void AppendEntry(const FileRecord& record) {
    WriteRecordAt(directory, Records(directory, "AppendEntry"), record, "AppendEntry");
}

void AppendEntryTo(const std::string& areaPath, const FileRecord& record) {
    dos::File other;
    Check(dos::Open(other, InArea(areaPath, "DIR.QLM"), kFileRecordSize), "AppendEntry");
    WriteRecordAt(other, Records(other, "AppendEntry"), record, "AppendEntry");
    Check(dos::Close(other), "AppendEntry");
}

void MarkEntry(int n, std::string_view marker) {
    current.FileName = std::string(marker);
    current.Description.clear();
    WriteEntry(n);
}

void CompactDirectory(const std::string& areaPath) {
    dos::File work;
    Check(dos::Create(work, InArea(areaPath, "DIR.TMP"), kFileRecordSize), "CompactDirectory");
    int64_t total = Records(directory, "CompactDirectory");
    constexpr int64_t kBlock = 2048;
    std::vector<uint8_t> in(kBlock * kFileRecordSize), out(kBlock * kFileRecordSize);
    Check(dos::Seek(directory, 0), "CompactDirectory");
    for (int64_t done = 0; done < total;) {
        auto chunk = static_cast<uint32_t>(total - done < kBlock ? total - done : kBlock);
        Check(dos::Read(directory, in.data(), chunk), "CompactDirectory");
        uint32_t kept = 0;
        for (uint32_t i = 0; i < chunk; ++i) {
            const uint8_t* r = in.data() + i * kFileRecordSize;
            if (IsMarkedName(r)) continue;
            std::copy(r, r + kFileRecordSize, out.data() + kept * kFileRecordSize);
            ++kept;
        }
        if (kept > 0) Check(dos::Write(work, out.data(), kept), "CompactDirectory");
        done += chunk;
    }
    // On disk before it replaces the old directory.
    Check(dos::Sync(work), "CompactDirectory");
    Check(dos::Close(work), "CompactDirectory");
    CloseDirectory();
    RotateDirectory(areaPath);
}

void RotateDirectory(const std::string& areaPath) {
    CloseDirectory();
    (void)dos::Erase(InArea(areaPath, "DIR.BAK"));
    Check(dos::Rename(InArea(areaPath, "DIR.QLM"), InArea(areaPath, "DIR.BAK")), "RotateDirectory");
    Check(dos::Rename(InArea(areaPath, "DIR.TMP"), InArea(areaPath, "DIR.QLM")), "RotateDirectory");
    Check(OpenDirectory(areaPath), "RotateDirectory");
}

bool DirectoryChanged() { return changed; }

void SetDirectoryChanged(bool value) { changed = value; }

} // namespace fe::dir
