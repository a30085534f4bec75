// The area list FILEAREA.QLM in the home directory, with its work file temparea.qlm and its
// backup filearea.bak: a file of 76-byte AreaRecords, area n being record n - 1.
//
// Everything goes through an explicit handle and answers with the failed step named
// (dos::Failure: the operation, the file's full DOS path, the code); nothing here asks, shows or
// ends the program. The file editor keeps its table on top (fileeditor/areas/area_list.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "records/area_record.h"

namespace datafiles {

// The names as the programs spell them: the list is opened as "FileArea.QLM", created and
// named in messages as "FILEAREA.QLM"; the removal creates "TempArea.QLM" and renames
// "temparea.qlm" and "filearea.qlm". DOS matches them without regard to case.
inline constexpr std::string_view kAreaListName = "FILEAREA.QLM";
inline constexpr std::string_view kAreaListWorkName = "TEMPAREA.QLM";
inline constexpr std::string_view kAreaListBackupName = "FILEAREA.BAK";

// The number of areas is an 8-bit count: records past the 255th are no areas.
constexpr int kMaxAreaCount = 255;

struct AreaList {
    dos::File file; // open between OpenAreaList (or CreateAreaList) and CloseAreaList
};

bool IsOpen(const AreaList& list);

// Opens the list for reading and writing. A missing list answers code 2 (or 3); the caller
// decides what to offer.
[[nodiscard]] dos::Failure OpenAreaList(AreaList& list);
// Creates the list empty (length 0) and leaves it open.
[[nodiscard]] dos::Failure CreateAreaList(AreaList& list);
// Nothing to do when the list is not open.
[[nodiscard]] dos::Failure CloseAreaList(AreaList& list);

// Whole records of the open list (a trailing partial record is no area; there may be more than
// any table holds).
[[nodiscard]] dos::Failure CountAreas(AreaList& list, int64_t& areas);
// Area n (1-based) of the open list.
[[nodiscard]] dos::Failure ReadArea(AreaList& list, int64_t n, rec::AreaRecord& out);
[[nodiscard]] dos::Failure WriteArea(AreaList& list, int64_t n, const rec::AreaRecord& record);
// Writes the record as the area after the last one.
[[nodiscard]] dos::Failure AppendArea(AreaList& list, const rec::AreaRecord& record);

// The two steps of a removal after the new list is written, for the caller's pauses (and for
// tests that stop the program there).
enum class RemovalStep {
    kBackupKept, // filearea.bak holds the old list; FILEAREA.QLM still names it
    kReplaced,   // FILEAREA.QLM is the new list
};
// Rebuilds the open list without area n through temparea.qlm: writes the other areas in their
// order, flushes and closes it, closes the list, keeps the old list as filearea.bak (any older
// backup goes) and then puts the new one in FILEAREA.QLM's place in one step, so that
// FILEAREA.QLM names a whole list at every instant. onStep runs after each of those two steps.
// A failure removes temparea.qlm (no start takes it for a removal cut short) and leaves the list
// as it was.
[[nodiscard]] dos::Failure RemoveArea(AreaList& list, int64_t n,
                                      void (*onStep)(RemovalStep step) = nullptr);

// A removal cut short between two renames (an older program's, or a crash) leaves no list beside
// a temparea.qlm of whole records and a filearea.bak. Finishing it renames temparea.qlm to
// FILEAREA.QLM.
struct ListRestore {
    bool restored = false; // temparea.qlm is FILEAREA.QLM now
    dos::Failure failure;  // the rename that would have finished it failed
};
ListRestore RestoreAreaList();

// Opens the list, sets area n's LastFileDate, writes it back and closes the list. Nothing is
// written when the list has no area n.
[[nodiscard]] dos::Failure StampLastFileDate(int64_t n, double dateNumber);

} // namespace datafiles
