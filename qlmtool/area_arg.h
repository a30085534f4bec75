// The AREA argument of the commands that work on one area: the area's number in FILEAREA.QLM or
// the DOS path of its directory.
#pragma once

#include <string>
#include <vector>

namespace tool {

struct AreaArgument {
    std::string path;        // the area's directory, a DOS path
    int number = 0;          // its number in the area list; 0 when AREA was a path
    std::string description; // its Description as stored (ListedAreas only)
};

// Resolves AREA; 0, or the exit code after its one line on standard error (1 for an unreadable
// area list, 2 for a number the list does not hold).
int ResolveArea(const std::string& area, AreaArgument& out);

// Every area of FILEAREA.QLM, in its order (at most the 255 an 8-bit count holds): 0, or the DOS
// error code that kept the list from being read (the areas read before it stay in areas).
int ListedAreas(std::vector<AreaArgument>& areas);

// The first area of the list whose directory holds the same DIR.QLM as path; 0 when none is
// (or there is no readable list).
int AreaNumberOf(const std::string& path);

// The first of the areas met before that shares area's DIR.QLM (the same file on disk) or its
// directory (the same directory on disk, with or without a DIR.QLM); nullptr when none does.
const AreaArgument* SharedWith(const std::vector<const AreaArgument*>& before,
                               const AreaArgument& area);

} // namespace tool
