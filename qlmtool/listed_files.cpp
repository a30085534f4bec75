/*
 * Gathers the files that the entries of the listed areas name, and matches each name against one
 * search of its directory. ReadListedFiles passes over an area that shares its directory with an
 * earlier one; ReadDirectory then appends the directory before its files, so that each file's
 * directory index is good for PathOf. Names are upper-cased before they are compared or looked up.
 * The lookups are binary searches, so a list handed to FoundAt or SizeIn must be sorted by name.
 */
#include "qlmtool/listed_files.h"

#include <algorithm>
#include <unordered_set>

#include "datafiles/directory_file.h"
#include "datafiles/entry_names.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "records/file_record.h"
#include "records/text.h"

namespace tool {

namespace {

constexpr const char* kAreaList = "FILEAREA.QLM";
// Bounds the buffer: a directory of 5000 entries is read as 2048, 2048 and 904.
constexpr uint32_t kBlock = 2048; // entries read at a time

// A line on standard error; the progress line makes way for it.
void Say(Progress* progress, const std::string& line) {
    if (progress) progress->Clear();
    (void)Fail(0, line);
}

void ReadDirectory(ListedFiles& out, const AreaArgument& area, Progress* progress) {
    const std::string dirFile = datafiles::InArea(area.path, "DIR.QLM");
    const std::string where = "area " + std::to_string(area.number) + ": " + dirFile + ": ";
    datafiles::DirectoryFile d;
    int64_t count = 0;
    dos::Failure f = datafiles::OpenDirectoryReadOnly(d, area.path);
    if (f.code == dos::kFileNotFound || f.code == dos::kPathNotFound) {
        Say(progress, where + "not found; the area has no entries to compare");
        return;
    }
    // The count is tried only after a good open, so f holds the failure of whichever step went
    // wrong.
    if (!f) f = datafiles::CountEntries(d, count);
    if (f) {
        Say(progress, where + ReadProblem(dirFile, f.code) + "; area left out");
        out.failed = true;
        return;
    }
    // Taken before the push, so it is the index of the area added next. A directory that failed
    // above gets no index.
    const auto directory = static_cast<uint32_t>(out.directories.size());
    out.directories.push_back(area);
    const bool home = dos::IsHomeDirectory(area.path);
    const std::vector<FoundFile> found = FilesIn(area.path);
    std::unordered_set<std::string> seen; // the directory's names met so far, upper-cased
    std::vector<uint8_t> block(size_t(std::min<int64_t>(count, kBlock)) * rec::kFileRecordSize);
    for (int64_t at = 0; at < count;) {
        const auto chunk = static_cast<uint32_t>(std::min<int64_t>(count - at, kBlock));
        // at counts from 0 and entries from 1: after one full block, at is 2048 and the read
        // starts at entry 2049. On a failure the files of the earlier blocks stay in out, and the
        // break still reaches the close.
        if (dos::Failure r = datafiles::ReadRawEntries(d, at + 1, chunk, block.data())) {
            Say(progress, where + ReadProblem(dirFile, r.code) + "; the entries from " +
                              std::to_string(at + 1) + " on are left out");
            out.failed = true;
            break;
        }
        for (uint32_t i = 0; i < chunk; ++i) {
            const uint8_t* record = block.data() + size_t(i) * rec::kFileRecordSize;
            if (datafiles::IsMarkedEntry(record)) continue;
            std::string name = rec::GetText(record, rec::FileField("FileName"));
            if (datafiles::EntryFileBarFor(name, home) != datafiles::EntryFileBar::kNone) continue;
            std::string upper = rec::UpperCase(name);
            // The size must be looked up before the insert, which moves upper away. Marked and
            // barred entries never reach seen, so a deleted entry does not hide a later live one
            // of the same name.
            const int64_t size = SizeIn(found, upper);
            if (!seen.insert(std::move(upper)).second) continue;
            out.files.push_back({directory, at + i + 1, std::move(name), size});
        }
        at += chunk;
    }
    (void)datafiles::CloseDirectory(d);
}

} // namespace

// Returns 0 even when single directories could not be read; the caller must look at out.failed for
// those.
int ReadListedFiles(ListedFiles& out, Progress* progress) {
    out = ListedFiles{};
    std::vector<AreaArgument> areas;
    if (int rc = ListedAreas(areas))
        return Fail(1, std::string(kAreaList) + ": " + ReadProblem(kAreaList, rc));
    std::vector<const AreaArgument*> before;
    for (const AreaArgument& area : areas) {
        if (progress) progress->Show("area", area.number, int64_t(areas.size()));
        if (SharedWith(before, area)) continue;
        // Noted before the read, so a directory that fails is not tried again under a later area.
        // The pointers hold because areas no longer changes.
        before.push_back(&area);
        ReadDirectory(out, area, progress);
    }
    return 0;
}

std::string PathOf(const ListedFiles& listed, const ListedFile& file) {
    return datafiles::InArea(listed.directories[file.directory].path, rec::UpperCase(file.name));
}

namespace {

// The plain files the search dir\*.* finds from its first result rc on.
std::vector<FoundFile> Found(int rc, dos::SearchRec& rec) {
    std::vector<FoundFile> files;
    for (; rc == dos::kOk; rc = dos::FindNext(rec))
        if (!(rec.attr & dos::kDirectory)) files.push_back({rec.name, rec.size});
    return files;
}

} // namespace

std::vector<FoundFile> FilesIn(const std::string& dir) {
    dos::SearchRec rec;
    return Found(dos::FindFirst(dir + "\\*.*", dos::kAnyFile, rec), rec);
}

AreaListing ListArea(const std::string& dir) {
    AreaListing out;
    dos::SearchRec rec;
    const int rc = dos::FindFirst(dir + "\\*.*", dos::kAnyFile, rec, out.unseen);
    // A search that matches nothing has still read the directory, so it counts as read with no
    // files.
    out.read = rc == dos::kOk || rc == dos::kNoMoreFiles;
    out.files = Found(rc, rec);
    return out;
}

size_t FoundAt(const std::vector<FoundFile>& found, const std::string& upperName) {
    auto f = std::lower_bound(found.begin(), found.end(), upperName,
                              [](const FoundFile& a, const std::string& n) { return a.name < n; });
    // The search stops at the first name not below the wanted one, so equality must be checked:
    // B.ZIP among A.ZIP and C.ZIP stops at 1, and the result is 2, the size of the list.
    return f != found.end() && f->name == upperName ? size_t(f - found.begin()) : found.size();
}

int64_t SizeIn(const std::vector<FoundFile>& found, const std::string& upperName) {
    const size_t at = FoundAt(found, upperName);
    return at == found.size() ? -1 : found[at].size;
}

} // namespace tool
