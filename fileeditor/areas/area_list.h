// The area list FILEAREA.QLM and the in-memory area table.
//
// The table (count, descriptions and paths of the first 50 areas) with the current area number,
// and the open list's handle, are one value each in areas/area_list.cpp, on top of
// datafiles/area_list_file.h.
// The list file is opened by OpenAreaList, used by the record operations, and closed by
// CloseAreaList; between operations it is closed. Every failed file operation on the list ends
// the program through platform::RuntimeError, naming the step, the file and the code.
#pragma once

#include <cstdint>
#include <string>

#include "datafiles/area_list_file.h"
#include "records/area_record.h"

namespace fe::areas {

constexpr int kMaxAreas = 50; // the table holds 50; nothing past entry 50 is ever written

// The table, as last loaded.
int AreaCount();                           // 0..50
const std::string& AreaDescription(int n); // 1..AreaCount(); empty text outside
const std::string& AreaPath(int n);        // 1..AreaCount(); empty text outside
int CurrentArea();                         // 1 after start-up
void SetCurrentArea(int n);

// Opens "FileArea.QLM" for reading and writing; when it is missing, asks whether to create it
// (AskToCreateAreaList) and ends the program when the operator declines. A list missing beside a
// temparea.qlm of whole records and filearea.bak (a removal cut short) is restored from
// temparea.qlm instead, with a box that says so.
void OpenAreaList();
void CloseAreaList();
// The open list's handle, for the code that reads it through datafiles/ (the catalog).
datafiles::AreaList& AreaListHandle();
int64_t AreaListRecords(); // whole records in the open list (may exceed 50)

// Opens the list, runs the first-area dialog on a just-created list, reads every record into
// the table (the first 50) and closes the list. The picker draws the list after it.
void LoadAreaTable();
// The table filled from the list file, without the first-area dialog of a just-created list
// (LoadAreaTable's last step).
void ReloadAreaTable();

// Record operations on the open list; n is the area number (record n - 1).
rec::AreaRecord ReadArea(int n);
void WriteArea(int n, const rec::AreaRecord& record);
void AppendArea(const rec::AreaRecord& record);
// Rebuilds the list without area n through temparea.qlm, keeping the old list as filearea.bak
// first and then putting the new one in place in one step. The hook runs after each of the two
// steps (the delete dialog blanks its line there). A failure removes temparea.qlm before the
// runtime error.
void RemoveArea(int n, void (*afterRename)() = nullptr);

// Opens the list, sets area n's LastFileDate to today, writes it back, closes the list.
void StampLastFileDate(int n);
// Area n's AreaPath followed by "\DIR.QLM".
std::string AreaDirectoryFile(int n);

} // namespace fe::areas
