// Whole-file operations by name: rename, link, replace, backup, erase, directories.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_errors.h"

namespace dos {

// Whole-file operations by name.
[[nodiscard]] Error Rename(std::string_view from, std::string_view to); // never replaces: 5
// Gives a plain file a second name on its drive, never over an existing one (5), so that both
// name it until one is erased; 17 across drives (or Linux file systems), 5 where the disk has no
// links.
[[nodiscard]] Error Link(std::string_view from, std::string_view to);
// Puts from in to's place in one atomic step, replacing to when it exists (a read-only or
// missing to as well), so that to names the old file or the new one at every instant. Both must
// lie in one directory of one drive. Only the rebuilds use it; DOS programs see Rename.
[[nodiscard]] Error Replace(std::string_view from, std::string_view to);
// Keeps name as backup before a rebuild replaces it: a second name of the file (a copy where the
// disk has no links) is made under the backup's name with the last character of its extension
// made "$" ("DIR.BA$") and then replaces any older backup in one step (under the upper-cased name),
// so a failure or a kill leaves the older backup whole. name is not changed.
[[nodiscard]] Error KeepBackup(std::string_view name, std::string_view backup);
// An interrupted rebuild that can be finished: name is missing while its work file, a file of
// whole records of recordSize bytes, and its backup are both there. Renaming work to name then
// finishes it.
bool Restorable(std::string_view name, std::string_view work, std::string_view backup,
                uint32_t recordSize);
[[nodiscard]] Error Erase(std::string_view name);
[[nodiscard]] Error MakeDir(std::string_view name);
[[nodiscard]] Error RemoveDir(std::string_view name);

} // namespace dos
