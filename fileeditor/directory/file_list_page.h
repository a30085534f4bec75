// Drawing the file list screen: its fixed rows and one page of nine entries.
#pragma once

#include <cstdint>
#include <string>

#include "records/file_record.h"

namespace fe::dir {

// The function-key bar (row 25) and the column header (rows 2-4).
void DrawListFrame();
// Row 1 and the entries top..bottom (stopping after the last), blank rows after the last one.
void DrawPage(const std::string& areaName, const std::string& areaPath, int top, int bottom);
// The two rows of one entry at row (and row + 1).
void DrawEntry(int row, int n, const rec::FileRecord& record, const std::string& areaPath);

// "MM/DD/YY" of a packed DOS date, the year as year - 1900 cut to two characters.
std::string ListDate(uint32_t packed);

} // namespace fe::dir
