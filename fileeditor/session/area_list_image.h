// The picker's area list as last drawn, for the screens that show it again or hang lines below
// it (the area menu's delete dialog, a move's or copy's choice of destination).
#pragma once

#include "screen/screen.h"

namespace fe::session {

struct ListImage {
    scr::CellBuffer cells{}; // AreaListImage: screen rows 1 to the list's bottom border, 80 columns
    int rows = 0;            // rows held; 0 until the list is first drawn
    int lastListRow = 2;     // row of the last area line; the bottom border is the row after
};

// The one list image of the program; the picker's DrawAreaList takes it.
ListImage& PickerListImage();

inline int LastListRow() { return PickerListImage().lastListRow; }
inline const scr::CellBuffer& AreaListImage() { return PickerListImage().cells; }
inline int AreaListImageRows() { return PickerListImage().rows; }

} // namespace fe::session
