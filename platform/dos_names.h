// DOS names: how they resolve to Linux paths, what they name, and which are valid 8.3 names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Nothing is created or written through a symbolic link at a file's own name: creating one
// or opening it for writing gives 5, a directory search does not report one, and Exists is
// false for one. Only a read-only open follows it.
bool Exists(std::string_view name); // a plain file (not a directory or a link) by that name
// True when something other than a plain file has that name: a directory, a symbolic link
// (whatever it points at), a FIFO or a device.
bool IsOtherThanFile(std::string_view name);
bool IsReadOnly(std::string_view name);
bool DirectoryExists(std::string_view name);
// True when both names resolve to the same existing file.
bool SameFile(std::string_view a, std::string_view b);
// True when the directory is the host's home, the working directory: the same directory on
// disk (device and inode), however it is spelt.
bool IsHomeDirectory(std::string_view name);

// While a NameScope lives, a directory read whole to match a name without regard to case (a
// name missing from it, or spelt in it in another case) is read once: its names are kept for the
// look-ups that follow, brought up to date by every change made through this layer, and read
// again when the directory's change time shows that another process changed it. An operation
// holds one for its length (a rebuild); the names go when the last scope ends, so no answer
// outlives the operation.
struct NameScope {
    NameScope();
    NameScope(const NameScope&);
    NameScope& operator=(const NameScope&) { return *this; } // the count of scopes stays
    ~NameScope();
};

// The Linux path a DOS name resolves to: existing components matched without regard to case,
// missing ones upper-cased. Empty when the drive does not exist.
std::string NativePath(std::string_view name);

// The name by which the functions here reach a Linux path that the operator gave (absolute, or
// relative to the working directory): the path is used as it stands, on no drive, whatever the
// drive table says (not matched without regard to case, not cut to 8.3; symbolic links among
// its directories are followed, as the operator named them). A DOS name joined below it with
// "\" is matched and made as in any directory, and the rules for a file's own name hold there
// too (nothing is written through a link).
std::string LinuxPathName(std::string_view linuxPath);
bool IsLinuxPathName(std::string_view name);
// A name as a message shows it: a Linux path name as its Linux path, with the DOS name below it
// joined by "/"; any other name as it is.
std::string NameText(std::string_view name);

// True when the text is a valid 8.3 file name (no path): 1-8 name characters, optionally a dot
// and 1-3 extension characters, none of them a control character, blank or one of
// \ / : * ? " < > | + , ; = [ ].
bool IsValid83(std::string_view name);

} // namespace dos
