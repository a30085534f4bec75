// Add, delete, modify and global cost: the operations that change the open directory in place.
#pragma once

#include <string>
#include <vector>

namespace fe::dir {

// F4: an entry for a file of the area's directory that no entry names yet.
void AddEntry();
// F5: marks an entry "DELETED", and on request erases its file.
void DeleteEntry();
// F6: edits a copy of an entry's fields; F10 writes it back.
void ModifyEntry();
// F8: one cost (its low 8 bits) for every entry.
void SetGlobalCost();

// The upper-cased names of every entry, for the add picker, with DIR.TMP and DIR.BA$ (the work
// names of a rebuild and of its backup), which the picker must not offer either. Every entry
// counts, so no listed file is offered again, however long the directory.
std::vector<std::string> ListedNames();

// The names of the area's directory that F4 never offers (datafiles::EntryFileBarFor): the
// host's own files when the directory is the home, and the names DOS cannot open.
std::vector<std::string> NeverOfferedNames(const std::string& areaPath);

} // namespace fe::dir
