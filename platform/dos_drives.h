// Drives: the drive table from QLM_DRIVES, the current drive and directory, and their space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Re-reads QLM_DRIVES and the working directory (tests set them before calling) and returns the
// table's error (below).
const std::string& ReloadDrives();
// Empty when the table is good; otherwise one line naming QLM_DRIVES and what is wrong: an entry
// without "=", a letter outside A-Z, a letter named twice, an empty or relative directory, one that
// does not exist, or a working directory on none of the drives. The programs refuse to start on
// it; the library goes on with the well-formed entries, relative names resolving from C:'s root.
const std::string& DriveTableError();
// True when the table's one fault is a working directory on none of its drives (its entries are
// well-formed): what needs no home may still run, with relative names from C:'s root.
bool HomeOnNoDrive();
// The current drive (1 = A:) and directory ("C:\QLM").
int CurrentDrive();
std::string CurrentDirectory();

// Drives: 0 = current, 1 = A:, 2 = B:, 3 = C:, ... Free and total bytes; -1 for a drive
// that does not exist.
int64_t DiskFree(int drive);
int64_t DiskSize(int drive);
bool DriveExists(int drive);
// The drive number (1 = A:) of a path: its drive letter, or the current drive.
int DriveOf(std::string_view path);

} // namespace dos
