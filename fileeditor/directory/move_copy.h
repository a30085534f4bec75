// Moving entries (F2) and copying one entry (F3) to another area, with the file itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_failure.h"

namespace fe::dir {

constexpr int kMaxMoveList = 15;
constexpr size_t kCopyBlock = 4096;

// The entry numbers of a typed move line that holds a ",": one number per token, 0 for a token
// that does not convert (the empty one included), tokens cut to 3 characters, at most 15.
std::vector<int> ParseMoveList(std::string_view line);

void MoveEntries();
void CopyEntry();

// One file on its way to another area, in two halves around the writing of its entry, so that a
// file and its entry are never parted. BeginCopyFile puts the file under its final name: a move
// within a drive gives it the target's name beside its own (a link, keeping its date);
// otherwise it is copied into a work file beside the target (dos::Arrival) that takes the
// target's name in one step only when whole, the file it replaces kept meanwhile. The source
// stays. EndCopyFile, once the entry is written, removes what the transfer kept: a move's
// source name and the replaced file. UndoCopyFile, when the entry cannot be written, puts
// everything back as it was.
struct FileTransfer {
    std::string source, target; // trimmed
    bool move = false;
    bool sameFile = false; // both name one file (or the target is a directory file): untouched
    bool linked = false;   // a move within the drive: the target is a second name of the file
    bool copied = false;   // a copy has the target's name
    dos::Arrival arrival;
};

// 0, 5 when both paths name the same file or the target is one of the area's directory files
// (nothing touched), otherwise the DOS code of the failing step (nothing changed): 101 when the
// copy could not be written whole (a full disk). Only with replace does the file go over an
// existing target; without, a target that appeared meanwhile gives 5.
int BeginCopyFile(FileTransfer& t, std::string_view source, std::string_view target, bool move,
                  bool replace);
// The DOS code of erasing a move's copied source, or 0.
int EndCopyFile(FileTransfer& t);
// The target's second name or the copy removed, and the file the copy replaced back under the
// target's name; the step that failed, or none.
dos::Failure UndoCopyFile(FileTransfer& t);

// Transfers one file in one go (Begin and End), over an existing target.
int CopyFile(std::string_view source, std::string_view target, bool move);

// The steps of a transfer, for tests that stop the program at one of them.
enum class TransferStep {
    kCopying,      // the work file holds the copy's first block, not yet the rest
    kCopied,       // the work file holds the whole copy
    kReplacedKept, // the file the copy replaces has its second name
    kLanded,       // the file has its final name (copied or linked); no entry yet
    kListed,       // the destination's entry is written
    kMarked,       // a move's source entry reads MOVED; the source's file is still there
};
void OnTransferStep(void (*hook)(TransferStep step));

} // namespace fe::dir
