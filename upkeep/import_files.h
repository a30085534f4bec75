// The file work of an import: entries, as F4 makes them, for every file of an area's directory
// that has none yet, with a description from the directory's FILES.BBS or from the FILE_ID.DIZ
// (or DESC.SDI) inside an archive. No screen; qlmtool shows the results.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "arc/foreign_archive_text.h"
#include "datafiles/directory_file.h"
#include "platform/dos_failure.h"

namespace upkeep {

// Text made into one Description: control characters dropped (a tab counts as a blank), each
// line trimmed of blanks, empty lines left out, the lines joined with single blanks, cut to the
// field's 72 characters.
std::string DescriptionFromText(std::string_view text);

// A file's line in a FILES.BBS: its name, blanks, the description; the following lines that
// start with blanks or "|" go on with the description.
struct FilesBbsEntry {
    int line = 0;            // 1-based, of the name
    std::string name;        // as written
    std::string description; // made by DescriptionFromText
};
std::vector<FilesBbsEntry> ParseFilesBbs(std::string_view text);

// The FILE_ID.DIZ of an ARC archive made into a description (empty when it has none); false,
// with no description, when the archive or that member is damaged. The member is decoded a
// piece at a time until the description is full, at most its first MiB.
bool ArchiveDescription(const std::string& archive, std::string& description);

// The description files an import never lists.
bool IsDescriptionFileName(std::string_view upperName);

enum class DescriptionSource { kNone, kFilesBbs, kFileIdDiz, kDescSdi };

struct ImportFile {
    std::string name; // upper case, as the picker offers it
    std::string description;
    DescriptionSource source = DescriptionSource::kNone;
};

// A name an import never takes, a file of the directory or a FILES.BBS line.
enum class ImportBar {
    kHostOwnFile, // one of the host's own files, the area's directory being the home
    kUnsafeName,  // a name DOS cannot open
    kReadsAsMark, // upper-cased it would be the marker DELETED or MOVED (files only)
};
struct BarredName {
    std::string name; // upper case as found, or as written in FILES.BBS
    int line = 0;     // its FILES.BBS line; 0 for a file of the directory
    ImportBar why = ImportBar::kUnsafeName;
};

// An archive of another format than ARC whose description member could not be read.
struct UnreadDescription {
    std::string name;   // the archive, as in files
    std::string member; // FILE_ID.DIZ or DESC.SDI
    // Why: none of kRead, kNoMember, kArc and kNotArchive.
    ::arc::ForeignTextStatus why = ::arc::ForeignTextStatus::kDamaged;
    int dosError = 0; // kUnreadable
};

struct ImportPlan {
    std::vector<ImportFile> files;       // in the picker's order
    std::vector<BarredName> barred;      // files, then FILES.BBS lines, in the order found
    std::vector<FilesBbsEntry> skipped;  // FILES.BBS lines naming no plain 8.3 file of the area
    std::vector<std::string> unreadable; // archives whose FILE_ID.DIZ could not be read
    int filesBbsError = 0;               // the DOS code of a FILES.BBS that could not be read
    // The archives of other formats whose description member could not be read.
    std::vector<UnreadDescription> unreadOther;
    dos::Failure failure; // reading DIR.QLM failed: the plan is empty
};

// What an import into areaPath would add, reading only: every plain file of the directory that
// the add picker would offer (no entry names it; not DIR.QLM, DIR.BAK or DIR.TMP, nor a name of
// the names the add picker leaves out), except the description files FILES.BBS, DESCRIPT.ION and
// FILE_ID.DIZ and the names that would read as a mark. The area is the open directory d's.
ImportPlan PlanImport(datafiles::DirectoryFile& d);

// F4's entries for the planned files, appended to d in one write under its lock, with the date
// and time now.
[[nodiscard]] datafiles::Appended AddPlannedEntries(datafiles::DirectoryFile& d,
                                                    const ImportPlan& plan);

} // namespace upkeep
