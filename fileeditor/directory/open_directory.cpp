/*
 * Keeps one directory handle, one record buffer and one changed flag in a single shared value and
 * hands them to the datafiles layer. Results pass through Check, which ends the program on a
 * failure, or through Took, which does the same and then turns a busy lock into false. Entry calls
 * act on whichever directory was opened last, so an open has to come first, and each ReadEntry
 * replaces the record that the next WriteEntry would store.
 */
#include "fileeditor/directory/open_directory.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_area.h"
#include "platform/process.h"
#include "upkeep/area_files.h"

namespace fe::dir {

namespace {

OpenDirectoryState state;

void Check(const dos::Failure& failure) {
    if (failure) platform::RuntimeError(failure);
}

// An operation under the lock: false when another process held it; a failed step is fatal.
bool Took(const datafiles::Locked& r) {
    Check(r.failure);
    return !r.inUse;
}

} // namespace

OpenDirectoryState& TheOpenDirectory() { return state; }

int OpenDirectory(const std::string& areaPath) {
    CloseDirectory();
    const int code = datafiles::OpenDirectory(state.file, areaPath).code;
    // What a transfer into the area left when it was stopped short never became a file of it.
    if (code == dos::kOk) dos::RemoveLeftArrivals(areaPath);
    return code;
}

int OpenDirectoryOrReadOnly(const std::string& areaPath) {
    CloseDirectory();
    const int code = datafiles::OpenDirectoryOrReadOnly(state.file, areaPath).code;
    // A read-only open also gives kOk, so the code alone does not show whether leftovers may be
    // deleted here.
    if (code == dos::kOk && !DirectoryReadOnly()) dos::RemoveLeftArrivals(areaPath);
    return code;
}

bool DirectoryReadOnly() { return datafiles::OpenedReadOnly(state.file); }

dos::Access AreaAccess() {
    return DirectoryReadOnly() ? dos::Access::kRead : dos::Access::kReadWrite;
}

int OpenAreaFile(dos::File& f, std::string_view path) {
    return upkeep::OpenAreaFile(f, path, AreaAccess());
}

void CloseDirectory() { Check(datafiles::CloseDirectory(state.file)); }

bool DirectoryOpen() { return datafiles::IsOpen(state.file); }

datafiles::DirectoryFile& OpenDirectoryFile() { return state.file; }

datafiles::DirectoryFile& OpenDirectoryOf(const std::string& areaPath) {
    // Compares the open handle with the path's DIR.QLM, so a directory already open keeps its
    // handle; switching leaves the record buffer and the changed flag as they were.
    if (DirectoryOpen() && dos::IsNamedFile(state.file.file, InArea(areaPath, "DIR.QLM")))
        return state.file;
    CloseDirectory();
    Check(datafiles::OpenDirectory(state.file, areaPath));
    return state.file;
}

int EntryCount() {
    if (!datafiles::IsOpen(state.file)) return 0;
    int64_t n = 0;
    Check(datafiles::CountEntries(state.file, n));
    // Entry numbers are int, so a larger count is capped: 2147483648 gives 2147483647 instead of a
    // negative number.
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

rec::FileRecord& CurrentEntry() { return state.current; }

void ReadEntry(int n) { Check(datafiles::ReadEntry(state.file, n, state.current)); }

void WriteEntry(int n) { Check(datafiles::WriteEntry(state.file, n, state.current)); }

bool AppendEntry(const rec::FileRecord& record) {
    return Took(datafiles::AppendEntry(state.file, record));
}

bool OpenForAppend(datafiles::DirectoryFile& other, const std::string& areaPath) {
    return Took(datafiles::OpenForAppend(other, areaPath));
}

void AppendAndClose(datafiles::DirectoryFile& other, const rec::FileRecord& record) {
    Check(datafiles::AppendAndClose(other, record));
}

bool AppendEntryTo(const std::string& areaPath, const rec::FileRecord& record) {
    datafiles::DirectoryFile other;
    // The argument's type also brings datafiles into the name lookup, which has a function of the
    // same name; the qualifier keeps the call on this one.
    if (!fe::dir::OpenForAppend(other, areaPath)) return false;
    fe::dir::AppendAndClose(other, record);
    return true;
}

void MarkEntry(int n, std::string_view marker) { Check(WriteMark(n, marker)); }

// Only the name and description change, so entry n must already be in the buffer or another
// record's fields are written over it. The buffer stays marked even when the write fails.
dos::Failure WriteMark(int n, std::string_view marker) {
    state.current.FileName = std::string(marker);
    state.current.Description.clear();
    return datafiles::WriteEntry(state.file, n, state.current);
}

bool CompactDirectory(const std::string& areaPath) {
    return Took(datafiles::CompactDirectory(OpenDirectoryOf(areaPath)));
}

bool RestoreDirectoryFile(const std::string& areaPath) {
    const datafiles::DirectoryRestore r = datafiles::RestoreDirectory(areaPath);
    Check(r.failure);
    return r.restored;
}

bool DirectoryChanged() { return state.changed; }

void SetDirectoryChanged(bool value) { state.changed = value; }

} // namespace fe::dir
