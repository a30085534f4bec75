// The user editor's bulletins and reports as main menu items: the three top-ten bulletins (items
// 5-7), the duplicate report (item 9) and the sorted user list that ends every run (item 10,
// F10). Each reads the user file once, from the first record to the last. The reports
// themselves, which show nothing and answer what became of them, are in reports/ (top_ten.h,
// duplicates.h and sorted_list.h).
#pragma once

#include <string_view>

#include "reports/report_result.h"
#include "reports/sorted_list.h"

namespace ue::reports {

// Items 5, 6 and 7: POSTERS.TXT, UPLOADS.TXT, DNLOADS.TXT in the current directory. Nothing is
// shown unless the report cannot be made in full (the user file cannot be read, or the file
// cannot be written): then an error box names it, and the older file stays as it was.
void TopPosters();
void TopUploaders();
void TopDownloaders();

// Item 9: DUPES.TXT, every pair of users sharing a phone number or a password. The progress
// number stays at row 1, column 1 of the screen. A report that cannot be made in full is
// reported as the bulletins are.
void DuplicateReport();
// The report with its progress number, without the box.
[[nodiscard]] ::reports::ReportResult WriteDuplicateReport();

// The user editor's answer to a report it could not write: an error box naming the file.
void ReportNotWritten(std::string_view name, int code);

// The sorted list with the wait line written at the cursor while another process holds
// SList.qlm.
::reports::SortedListResult WriteSortedList();

// Item 10 (and F10 in the main menu): closes the user file, writes SList.qlm through the paged
// sort, clears the screen and ends the program with exit code 0. A sort failure shows its line
// for 3 seconds first and prints it on standard error once the terminal is restored. A write or
// close error on SList.qlm ends it with the runtime error instead; a user file gone since
// start-up, with the not-available lines.
[[noreturn]] void FinishUpAndQuit();

} // namespace ue::reports
