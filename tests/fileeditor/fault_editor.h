// The file editor's state before a fault-loop row's operation, shared by the rows of the file
// list and of the archive menu.
#pragma once

#include <stdexcept>
#include <string>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/directory_file.h"
#include "platform/headless.h"
#include "tests/fileeditor/fault_host.h"

namespace faulthost {

// The program as the main loop leaves it for the file list of area 1.
inline void InAreaOne() {
    headless::FixClock(&kClock);
    fe::areas::ReloadAreaTable();
    fe::areas::SetCurrentArea(1);
    if (fe::dir::OpenDirectory(kAreaOne) != 0) throw std::runtime_error("no DIR.QLM in area 1");
}

// The archive menu's keys: the bar from item `from` to item `to`, then Enter.
inline std::string Pick(int from, int to) {
    std::string keys;
    for (int i = 0; i < (to - from + 7) % 7; ++i) keys += std::string("\0M", 2);
    return keys + "\r";
}

} // namespace faulthost
