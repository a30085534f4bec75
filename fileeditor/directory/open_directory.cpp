#include "fileeditor/directory/directory_file.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace fe::dir {

namespace {

datafiles::DirectoryFile directory;
rec::FileRecord current;
bool changed = false;

void Check(const dos::Failure& failure) {
    if (failure) platform::RuntimeError(failure);
}

// An operation under the lock: false when another process held it; a failed step is fatal.
bool Took(const datafiles::Locked& r) {
    Check(r.failure);
    return !r.inUse;
}

} // namespace

int OpenDirectory(const std::string& areaPath) {
    CloseDirectory();
    const int code = datafiles::OpenDirectory(directory, areaPath).code;
    // What a transfer into the area left when it was stopped short never became a file of it.
    if (code == dos::kOk) dos::RemoveLeftArrivals(areaPath);
    return code;
}

int OpenDirectoryOrReadOnly(const std::string& areaPath) {
    CloseDirectory();
    const int code = datafiles::OpenDirectoryOrReadOnly(directory, areaPath).code;
    if (code == dos::kOk && !DirectoryReadOnly()) dos::RemoveLeftArrivals(areaPath);
    return code;
}

bool DirectoryReadOnly() { return datafiles::OpenedReadOnly(directory); }

int OpenAreaFile(dos::File& f, std::string_view path) {
    if (!DirectoryReadOnly()) return dos::Open(f, path, 1);
    if (dos::IsOtherThanFile(path)) return dos::kAccessDenied;
    return dos::Open(f, path, 1, dos::Access::kRead);
}

void CloseDirectory() { Check(datafiles::CloseDirectory(directory)); }

bool DirectoryOpen() { return datafiles::IsOpen(directory); }

const std::string& DirectoryPath() { return directory.areaPath; }

datafiles::DirectoryFile& OpenDirectoryFile() { return directory; }

int EntryCount() {
    if (!datafiles::IsOpen(directory)) return 0;
    int64_t n = 0;
    Check(datafiles::CountEntries(directory, n));
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

rec::FileRecord& CurrentEntry() { return current; }

void ReadEntry(int n) { Check(datafiles::ReadEntry(directory, n, current)); }

void ReadRawEntries(int first, int count, uint8_t* out) {
    Check(datafiles::ReadRawEntries(directory, first, static_cast<uint32_t>(count), out));
}

void WriteEntry(int n) { Check(datafiles::WriteEntry(directory, n, current)); }

bool AppendEntry(const rec::FileRecord& record) {
    return Took(datafiles::AppendEntry(directory, record));
}

AppendResult AppendEntries(const std::vector<rec::FileRecord>& records) {
    const datafiles::Appended r = datafiles::AppendEntries(directory, records);
    Check(r.failure);
    return {r.inUse, r.notWritten.code};
}

bool OpenForAppend(datafiles::DirectoryFile& other, const std::string& areaPath) {
    return Took(datafiles::OpenForAppend(other, areaPath));
}

void AppendAndClose(datafiles::DirectoryFile& other, const rec::FileRecord& record) {
    Check(datafiles::AppendAndClose(other, record));
}

bool AppendEntryTo(const std::string& areaPath, const rec::FileRecord& record) {
    datafiles::DirectoryFile other;
    if (!fe::dir::OpenForAppend(other, areaPath)) return false;
    fe::dir::AppendAndClose(other, record);
    return true;
}

void MarkEntry(int n, std::string_view marker) { Check(WriteMark(n, marker)); }

dos::Failure WriteMark(int n, std::string_view marker) {
    current.FileName = std::string(marker);
    current.Description.clear();
    return datafiles::WriteEntry(directory, n, current);
}

bool BeginRebuild(DirectoryRebuild& r, const std::string&) {
    return Took(datafiles::BeginRebuild(directory, r));
}

void RebuildWrite(DirectoryRebuild& r, const uint8_t* records, uint32_t count) {
    Check(datafiles::RebuildWrite(directory, r, records, count));
}

void RotateDirectory(DirectoryRebuild& r) { Check(datafiles::RotateDirectory(directory, r)); }

void AbandonRebuild(DirectoryRebuild& r) { datafiles::AbandonRebuild(directory, r); }

bool CompactDirectory(const std::string&) { return Took(datafiles::CompactDirectory(directory)); }

bool RestoreDirectoryFile(const std::string& areaPath) {
    const datafiles::DirectoryRestore r = datafiles::RestoreDirectory(areaPath);
    Check(r.failure);
    return r.restored;
}

bool DirectoryChanged() { return changed; }

void SetDirectoryChanged(bool value) { changed = value; }

} // namespace fe::dir
