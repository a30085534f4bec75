// The DOS error codes every file service answers with (kOk = 0 = success).
#pragma once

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

} // namespace dos
