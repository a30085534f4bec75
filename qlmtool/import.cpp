// qlmtool import: F4's entries for every new file of an area, with descriptions from the
// directory's FILES.BBS or the archives' FILE_ID.DIZ (or DESC.SDI), appended through the
// upkeep code the editor uses (upkeep/) under DIR.QLM's lock, and the area's LastFileDate stamped as F4 stamps it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/area_list_file.h"
#include "datafiles/directory_file.h"
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "qlmtool/host_files.h"
#include "qlmtool/skip_copies.h"
#include "qlmtool/subcommands.h"
#include "qlmtool/upkeep.h"
#include "texts/format.h"
#include "upkeep/entries.h"
#include "upkeep/import_files.h"

namespace tool {

namespace {

// Each text follows the file name directly, hence the leading blank; those that name a source end
// in a colon and a blank because the description is printed right after them.
const char* SourceText(upkeep::DescriptionSource s) {
    switch (s) {
    case upkeep::DescriptionSource::kFilesBbs:
        return " from FILES.BBS: ";
    case upkeep::DescriptionSource::kFileIdDiz:
        return " from FILE_ID.DIZ: ";
    case upkeep::DescriptionSource::kDescSdi:
        return " from DESC.SDI: ";
    case upkeep::DescriptionSource::kNone:
        break;
    }
    return " without a description";
}

// Why the description member of an archive was not read: "REASON; MEMBER not read".
std::string UnreadText(const upkeep::UnreadDescription& u) {
    std::string why;
    // Only the unreadable case carries a DOS error code; statuses without a case of their own
    // count as a damaged archive.
    switch (u.why) {
    case arc::ForeignTextStatus::kEncrypted:
        why = "encrypted archive";
        break;
    case arc::ForeignTextStatus::kTooLarge:
        why = "over 1 MB long";
        break;
    case arc::ForeignTextStatus::kOverLimit:
        why = "over 1 MB to decode";
        break;
    case arc::ForeignTextStatus::kTimedOut:
        why = "over 5 seconds to read";
        break;
    case arc::ForeignTextStatus::kUnreadable:
        why = "cannot be read (DOS error " + dos::CodeText(u.dosError) + ")";
        break;
    default:
        why = "damaged archive";
    }
    // An encrypted archive with FILE_ID.DIZ gives "encrypted archive; FILE_ID.DIZ not read".
    return why + "; " + u.member + " not read";
}

// The area whose LastFileDate F4 would stamp: the one named by number, or the first whose
// directory this is.
int StampedArea(const AreaArgument& a) { return a.number ? a.number : AreaNumberOf(a.path); }

} // namespace

// Plans first, reports what the plan leaves out, then appends and stamps. Returns 2 for wrong
// usage and 1 for a failure, which can also come after the entries were added: a stamp that fails
// does not take them back.
int Import(const std::vector<std::string>& args) {
    bool dryRun = false, skipCopies = false;
    std::vector<std::string> rest;
    // Options may stand before or after the area; an unknown option lands in rest as well, so
    // beside an area it makes two words and brings the usage line.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--dry-run") {
            dryRun = true;
        } else if (args[i] == "--skip-copies") {
            skipCopies = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 1) return Fail(2, "usage: qlmtool import AREA [--dry-run] [--skip-copies]");
    UpkeepArea u;
    // From here on, the returns written out below call EndUpkeep first, until the common call
    // after the append.
    if (int code = BeginUpkeep(rest[0], u)) return code;
    const std::string& path = u.area.path;
    // A dry run and a real run work from the same plan, so both report the same skipped names and
    // archives.
    upkeep::ImportPlan plan = upkeep::PlanImport(u.dir);
    Check(plan.failure);
    // An unreadable FILES.BBS stops the import before anything is appended; otherwise files would
    // get entries without the descriptions it holds for them.
    if (plan.filesBbsError != 0) {
        EndUpkeep(u);
        return Fail(1, datafiles::InArea(path, "FILES.BBS") + ": cannot be read (DOS error " +
                           dos::CodeText(plan.filesBbsError) + "); nothing added");
    }
    // These lines go to standard error but leave the exit status alone. The name's form decides
    // the wording: a valid 8.3 name is reported as no file of this area, any other as no plain
    // name.
    for (const upkeep::FilesBbsEntry& e : plan.skipped)
        std::fprintf(stderr, "qlmtool: %s line %d: %s is not %s; skipped\n",
                     Shown(datafiles::InArea(path, "FILES.BBS")).c_str(), e.line,
                     Shown(e.name).c_str(),
                     dos::IsValid83(e.name) ? "a file of this area" : "a plain 8.3 file name");
    // Names left out by rule, not failures: a line each on standard output.
    for (const upkeep::BarredName& b : plan.barred) {
        // This case has its wording from the upkeep code, a whole sentence, so it does not share
        // the two forms below.
        if (b.why == upkeep::ImportBar::kReadsAsMark) {
            std::printf("%s\n", upkeep::ReadsAsMarkNotice(Shown(b.name)).c_str());
            continue;
        }
        const char* why = b.why == upkeep::ImportBar::kHostOwnFile
                              ? "is one of the host's own files"
                              : "is not a name DOS can open";
        if (b.line == 0) {
            std::printf("%s %s: not added.\n", Shown(b.name).c_str(), why);
        } else {
            std::printf("%s line %d: %s %s; skipped\n",
                        Shown(datafiles::InArea(path, "FILES.BBS")).c_str(), b.line,
                        Shown(b.name).c_str(), why);
        }
    }
    // One line for each archive whose description was not read, ARC or other, by name.
    std::vector<std::pair<std::string, std::string>> unread;
    // Both lists are merged into one so that the messages come out in name order rather than by
    // archive type.
    for (const std::string& name : plan.unreadable)
        unread.emplace_back(name, "damaged archive; FILE_ID.DIZ not read");
    for (const upkeep::UnreadDescription& u : plan.unreadOther)
        unread.emplace_back(u.name, UnreadText(u));
    // Stable, so equal names keep the order in which they were put in, those of plan.unreadable
    // first.
    std::stable_sort(unread.begin(), unread.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, text] : unread)
        std::fprintf(stderr, "qlmtool: %s: %s\n", Shown(datafiles::InArea(path, name)).c_str(),
                     text.c_str());
    bool uncompared = false; // the copies were looked for in part: exit status 1
    // Has to come before the append and the count below, since both take plan.files as this step
    // leaves it. It runs in a dry run too, so that the preview matches.
    if (skipCopies) {
        if (int code = LeaveOutCopies(plan, path, uncompared)) {
            EndUpkeep(u);
            return code;
        }
    }

    // The only step that adds entries; a dry run or an empty plan passes it by.
    if (!dryRun && !plan.files.empty()) {
        const datafiles::Appended r = upkeep::AddPlannedEntries(u.dir, plan);
        Check(r.failure);
        // The area is given up before the message, and nothing is reported as added.
        if (r.inUse) {
            EndUpkeep(u);
            return InUse(u);
        }
        // The message promises that nothing was added, so the list of added files below must not
        // be reached.
        if (r.notWritten) {
            EndUpkeep(u);
            return Fail(1, u.dirFile + ": cannot be written (DOS error " +
                               dos::CodeText(r.notWritten.code) + "); nothing added");
        }
    }
    // The append is over, so the area is let go before the printing and the work on FILEAREA.QLM.
    EndUpkeep(u);
    for (const upkeep::ImportFile& f : plan.files)
        std::printf("%s %s%s%s\n", dryRun ? "would add" : "added", Shown(f.name).c_str(),
                    SourceText(f.source), Shown(f.description).c_str());
    // Printed for no files as well: 0 gives "0 files added to", 1 gives "1 file added to".
    const size_t n = plan.files.size();
    std::printf("%zu file%s %s %s\n", n, n == 1 ? "" : "s",
                dryRun ? "would be added to" : "added to", Shown(path).c_str());
    // An incomplete search for copies gives status 1 even when the entries were added and the date
    // stamped.
    const int done = uncompared ? 1 : 0;
    // LastFileDate moves only when entries were really added.
    if (dryRun || n == 0) return done;
    const int area = StampedArea(u.area);
    // Number 0 means that no area of the list was found for this directory, so there is no date to
    // stamp; that is not an error.
    if (area == 0) return done;
    // Checked beforehand to give a plain message; the entries are in DIR.QLM by now and stay
    // there, and only the stamp is reported as not done.
    if (!dos::Exists("FILEAREA.QLM") || dos::IsReadOnly("FILEAREA.QLM"))
        return Fail(1, "FILEAREA.QLM: cannot be written; LastFileDate of area " +
                           std::to_string(area) + " not stamped");
    // The stamp can still fail after the check above, and then the message adds the DOS failure
    // itself.
    if (dos::Failure f = datafiles::StampLastFileDate(area, texts::CurrentDateNumber()))
        return Fail(1, "FILEAREA.QLM: cannot be written; LastFileDate of area " +
                           std::to_string(area) + " not stamped: " + dos::Describe(f));
    return done;
}

} // namespace tool
