// The files that the entries of every area name, read without changing anything (every DIR.QLM
// opened read-only, so a read-only one or one on a CD-ROM counts): for the commands that compare
// the areas' files, dupfiles and import --skip-copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qlmtool/area_arg.h"
#include "qlmtool/progress.h"

namespace tool {

// A file that entries of a directory name, once however many of them name it (names match
// without regard to case).
struct ListedFile {
    uint32_t directory = 0; // in ListedFiles::directories
    int64_t entry = 0;      // the first entry that names it (1-based)
    std::string name;       // as that entry stores it
    int64_t size = -1;      // -1: no such file in the directory
};

struct ListedFiles {
    // One per directory on disk, under the first area of the list that has it.
    std::vector<AreaArgument> directories;
    std::vector<ListedFile> files; // by directory in the list's order, then by entry
    bool failed = false;           // something could not be read: its line went to standard error
};

// Reads FILEAREA.QLM (its first 255 areas) and each directory's DIR.QLM once. Entries marked
// DELETED or MOVED are left out, and so are names that no file operation may turn into a path
// (datafiles::EntryFileBarFor): they are never looked up. Sizes come from one directory search
// of each directory, so a name that is no 8.3 name, a link or a directory counts as missing. A
// DIR.QLM that does not exist gives the area no entries, with a line on standard error; one that
// cannot be read gives its line too and sets failed; progress, when given, shows the areas. 0, or
// 1 after its line when FILEAREA.QLM cannot be read.
int ReadListedFiles(ListedFiles& out, Progress* progress = nullptr);

// The DOS path of a listed file: its name upper-cased, in its directory.
std::string PathOf(const ListedFiles& listed, const ListedFile& file);

// A plain file as the directory search of dir finds it: its upper-case name and its size.
struct FoundFile {
    std::string name;
    int64_t size = 0;
};
// The plain files of the directory, sorted by name (as the search gives them).
std::vector<FoundFile> FilesIn(const std::string& dir);
// The same from one read of the directory, with what else that read saw, for check.
struct AreaListing {
    std::vector<FoundFile> files;
    std::vector<std::string> unseen; // the names no search shows (dos::LeftArrivalsAmong)
    bool read = false;               // false: the directory could not be read, files is empty
};
AreaListing ListArea(const std::string& dir);
// The place of the named file among them (sorted by name), found.size() when it is not there.
size_t FoundAt(const std::vector<FoundFile>& found, const std::string& upperName);
// Its size, -1 when it is not there.
int64_t SizeIn(const std::vector<FoundFile>& found, const std::string& upperName);

} // namespace tool
