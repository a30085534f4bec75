// DOS file services on Linux.
//
// Paths stay DOS paths ("C:\FILES\UPLOADS\DIR.QLM", "FILEAREA.QLM"): the host reads them from the
// data files. A drive table maps drive letters to Linux directories, from QLM_DRIVES
// ("C=/srv/dosc,D=/mnt/cdrom"); unset, drive C: is the working directory and no other drive
// exists. Set, only the drives it names exist, and the current drive and directory are the
// working directory's place among them: with C=/srv/dosc and the working directory
// /srv/dosc/QLM, "FILEAREA.QLM" is C:\QLM\FILEAREA.QLM, "\FILES" is C:\FILES, and a name on
// another drive without a leading "\" starts at that drive's root. Every path component is
// matched without regard to case; new
// files and directories get upper-case names. Every operation returns a DOS error code
// (kOk = 0 = success); nothing here ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum Error : int {
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpen = 4,
    kAccessDenied = 5, // also a read-only file opened for writing, and a sharing conflict
    kNotSameDevice = 17,
    kNoMoreFiles = 18,  // a directory search found nothing (more)
    kSeekError = 25,    // a seek to a negative record
    kReadPastEnd = 100, // a read of a whole record past the end
    kWriteFailed = 101, // disk full
    kNotAssigned = 102,
    kNotOpen = 103,
    kNotOpenForInput = 104,
    kNotOpenForOutput = 105,
    kBadNumber = 106,
};

enum class Access {
    kRead,      // read only, no lock: the host may read and write meanwhile (DOS mode 40h)
    kReadWrite, // the default of every file operation (a read-only file gives 5)
    kDenyWrite, // read/write holding a whole-file write lock, non-blocking (DOS mode 22h):
                // a lock held by another process is the sharing conflict 5
};

// An open file of fixed-size records (a text file is a file of 1-byte records). It closes itself
// when it goes out of scope, letting go of its lock with the descriptor; Close is for the callers
// that want the close's own code. One open is owned by one File: it moves, it is never copied, so
// no descriptor is closed twice.
struct File {
    int fd = -1;
    uint32_t recordSize = 128;
    Access access = Access::kReadWrite;
    std::string name; // the DOS name it was opened by, for messages

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // The open, its lock and its name go to the new File; the old one is left closed.
    File(File&& other) noexcept;
    // Closes this File first when it is open.
    File& operator=(File&& other) noexcept;
    ~File();
};

bool IsOpen(const File& f);

// Opens an existing file. The name is matched without regard to case.
[[nodiscard]] Error Open(File& f, std::string_view name, uint32_t recordSize,
                         Access access = Access::kReadWrite);
// Creates (or truncates) a file for reading and writing. A new file gets the upper-cased name;
// an existing one keeps its spelling. With lock, takes the whole-file write lock first (5 when
// another process holds it; nothing is truncated then).
[[nodiscard]] Error Create(File& f, std::string_view name, uint32_t recordSize, bool lock = false);
[[nodiscard]] Error Close(File& f); // 103 when not open

// Record access. Seek positions at a record number (0-based); Read and Write move by whole
// records. Read of records past the end gives 100 and reads nothing past the last whole record.
[[nodiscard]] Error Seek(File& f, int64_t record);
[[nodiscard]] Error Read(File& f, void* buffer, uint32_t records = 1);
[[nodiscard]] Error Write(File& f, const void* buffer, uint32_t records = 1);
// Block transfers: move up to count records, reporting how many were moved (short at the end of
// the file; a short write means the disk is full).
[[nodiscard]] Error ReadBlock(File& f, void* buffer, uint32_t count, uint32_t& done);
[[nodiscard]] Error WriteBlock(File& f, const void* buffer, uint32_t count, uint32_t& done);
// Size in whole records (a trailing partial record is not counted) and in bytes.
[[nodiscard]] Error RecordCount(File& f, int64_t& records);
[[nodiscard]] Error ByteSize(File& f, int64_t& bytes);
[[nodiscard]] Error Position(File& f, int64_t& record);
// Cuts the file at the current position.
[[nodiscard]] Error Truncate(File& f);
// Flushes the file to disk (for durable replaces: flush, close, then rename).
[[nodiscard]] Error Sync(File& f);

// The whole-file write lock of a deny-write open, on a file already open: an open file
// description lock and a flock, both non-blocking, so that processes using either kind (or
// classic POSIX locks) see it and are seen. 5 when another process, or another open in this one,
// holds a lock on the file. Unlock, or closing the file, lets go of both.
[[nodiscard]] Error Lock(File& f);
void Unlock(File& f);

// Packed DOS date and time: high word the date (bits 15-9 year - 1980, 8-5 month, 4-0 day), low
// word the time (15-11 hour, 10-5 minute, 4-0 seconds / 2). From and to the modification time,
// in local time.
[[nodiscard]] Error GetFileTime(File& f, uint32_t& packed);
[[nodiscard]] Error SetFileTime(File& f, uint32_t packed);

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

// A file written anew through a work file beside it: the work file is created, written,
// flushed and then put in the file's place in one step, so that the file holds the old contents
// whole or the new ones whole at every instant. Any failure removes the work file and leaves the
// file as it was.
struct WorkFile {
    File file;
    std::string target;                  // the file being replaced
    std::string name;                    // the work file
    Error error = kOk;                   // the first failure
    int64_t written = 0, sentToDisk = 0; // bytes written, and those whose writing has started
};
// Creates the work file (replacing a stale one). 5 when the target is read-only: a new version
// could not be created over it either.
[[nodiscard]] Error CreateWorkFile(WorkFile& w, std::string_view target, std::string_view workName,
                                   uint32_t recordSize);
// Writes count whole records; 101 when the disk takes fewer. After a failure it writes nothing
// and returns that failure again. The disk starts writing every megabyte as it is written, so
// that the flush of the commit has little left to wait for.
[[nodiscard]] Error WriteWork(WorkFile& w, const void* buffer, uint32_t count);
// Flushes and closes the work file, keeps the target as backup when one is named, and puts the
// work file in the target's place. 0, or the first failure (the work file is then gone).
[[nodiscard]] Error CommitWorkFile(WorkFile& w, std::string_view backup = {});
// Closes and removes the work file; the target stays as it was.
void DiscardWorkFile(WorkFile& w);

// A file arriving in a directory (a copy, a move across drives, an extracted member). It is
// written to a work file created new beside its final name (exclusively: nothing that is there
// is ever written through), flushed, and put under the final name in one step only when whole,
// so that the final name holds the old file or the whole new one at every instant. The work
// file's name, ".QLM-ARRIVING.<final name>.<n>", is no 8.3 name and longer than any entry's name:
// no directory search reports it, and no DOS name or entry reaches it. A file the arrival
// replaces may be kept, as ".QLM-REPLACED.<final name>.<n>", until the caller is done. The
// program holds a flock on each of them while it runs, so a work file that nobody holds is one
// a killed program left (LeftArrivals).
//   BeginArrival creates the work file; WriteWork(a.work, ...) writes it (1-byte records);
//   KeepReplaced keeps the file of the final name, if any, under its second name (a link, or a
//   copy where the disk has none) for UndoArrival;
//   LandArrival flushes the work file and puts it under the final name;
//   UndoArrival, after LandArrival, puts the kept file back (or removes the final name when
//   none was kept);
//   EndArrival lets go: a work file not landed and a kept file are removed.
struct Arrival {
    WorkFile work;         // work.target: the final DOS name; work.file: the open work file
    std::string dir;       // the Linux directory of the final name
    std::string finalName; // the final name's entry there (an existing spelling is kept)
    std::string workName;  // the work file's entry there
    std::string keptName;  // the kept file's entry there, while one is kept
    File kept;             // holds the kept file's flock
    bool landed = false;
};
// 3 for a missing directory; 5 when something other than a plain file, or a read-only file,
// has the final name: a new version could not be put over it.
[[nodiscard]] Error BeginArrival(Arrival& a, std::string_view target);
[[nodiscard]] Error KeepReplaced(Arrival& a);
// Over an existing file of the final name only when replace; otherwise 5 when one is there.
// A failure removes the work file, the final name untouched.
[[nodiscard]] Error LandArrival(Arrival& a, bool replace);
[[nodiscard]] Error UndoArrival(Arrival& a);
void EndArrival(Arrival& a);
// The entries of a directory's arrivals that no running program holds (a kill left them), in
// name order; RemoveLeftArrivals removes them.
std::vector<std::string> LeftArrivals(std::string_view directory);
void RemoveLeftArrivals(std::string_view directory);

// Directory search. Attributes: read-only 01h, hidden 02h, system 04h, volume 08h,
// directory 10h, archive 20h; any file 3Fh. Files are found whatever the mask; directories only
// with 10h in the mask. Names are reported upper-cased; names that are not valid 8.3 names are
// not seen. "." and ".." are not reported. Found entries come in name order.
enum Attr : uint8_t {
    kReadOnly = 0x01,
    kHidden = 0x02,
    kSystem = 0x04,
    kVolume = 0x08,
    kDirectory = 0x10,
    kArchive = 0x20,
    kAnyFile = 0x3F
};
struct SearchRec {
    std::string name; // 8.3 name, upper case
    uint8_t attr = 0;
    uint32_t time = 0; // packed date and time
    int64_t size = 0;
    // search state
    std::string dir;     // Linux directory searched
    std::string pattern; // upper-cased 8.3 pattern with * and ?
    uint8_t mask = 0;
    size_t next = 0;
    std::string entries;        // remaining names, '\n' separated (kept simple and copyable)
    std::shared_ptr<void> open; // the directory searched (a DIR), open while the search lives
};
// 18 (kNoMoreFiles) when nothing (more) matches, 3 when the directory does not exist.
[[nodiscard]] Error FindFirst(std::string_view mask, uint8_t attr, SearchRec& rec);
[[nodiscard]] Error FindNext(SearchRec& rec);

// Drives: 0 = current, 1 = A:, 2 = B:, 3 = C:, ... Free and total bytes; -1 for a drive
// that does not exist.
int64_t DiskFree(int drive);
int64_t DiskSize(int drive);
bool DriveExists(int drive);
// The drive number (1 = A:) of a path: its drive letter, or the current drive.
int DriveOf(std::string_view path);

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

// The whole-directory reads that name look-ups have made so far (tests count them).
uint64_t DirectoryPasses();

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

} // namespace dos
