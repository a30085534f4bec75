// DOS file services on Linux.
//
// Paths stay DOS paths ("C:\FILES\UPLOADS\DIR.QLM", "FILEAREA.QLM"): the host reads them from the
// data files. A drive table maps drive letters to Linux directories, from QLM_DRIVES
// ("C=/srv/dosc,D=/mnt/cdrom"); unset, drive C: is the working directory and no other drive
// exists. Set, only the drives it names exist, and the current drive and directory are the
// working directory's place among them: with C=/srv/dosc and the working directory
// /srv/dosc/QLM, "FILEAREA.QLM" is C:\QLM\FILEAREA.QLM, "\FILES" is C:\FILES, and a name on
// another drive without a leading "\" starts at that drive's root. Every path component is
// matched without regard to case; new files and directories get upper-case names. Every
// operation returns a DOS error code (kOk = 0 = success); nothing here ends the program.
//
// The services by concern, each in a header of its own that this one gathers:
//   dos_errors.h      the error codes
//   dos_drives.h      the drive table, the current drive and directory, free space
//   dos_names.h       names: resolution, what a name is, the name scope, valid 8.3 names
//   dos_files.h       open files: open, create, close, record access, locks, file times
//   dos_entries.h     operations by name: rename, link, replace, backup, erase, directories
//   dos_work_files.h  rebuilt files through a work file, and the files arriving in a directory
//   dos_search.h      directory search
#pragma once

#include "platform/dos_drives.h"
#include "platform/dos_entries.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_search.h"
#include "platform/dos_work_files.h"
