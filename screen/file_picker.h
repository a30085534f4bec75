// The directory file picker: names in an area's directory that its directory file does not list.
#pragma once

#include <string>
#include <vector>

namespace scr {

constexpr int MaxNewFiles = 500;
constexpr int PickerPageSize = 85; // 5 columns of 17 rows
constexpr int PickerColumnRows = 17;

// Fills newFiles (cleared first, at most 500) with the upper-cased names found by mask that are
// not in existing and are not DIR.QLM or DIR.BAK; plain directories are skipped.
void CollectNewFiles(const std::string& mask, std::vector<std::string>& newFiles,
                     const std::vector<std::string>& existing);
// Shows the sorted new names and returns the chosen one, or "" when nothing was chosen. Nothing
// is drawn when there are no new names.
std::string PickFile(const std::string& mask, const std::vector<std::string>& existing);

// Box of a page with n names: top row 4, left column 3.
struct PickerBox {
    int columns, height, width;
};
PickerBox PickerGeometry(int n);

} // namespace scr
