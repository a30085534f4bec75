// Extracting and testing the members of an open archive, free of screen code: each step
// answers with one member's result, and the caller decides what the operator is told. The
// members land as arc_member.h says: a work file, renamed over the name only when whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "arc/arc_member.h"
#include "arc/decode_ahead.h"

namespace arc {

// An archive open for reading, with what its extractions share: the decoder (its tables and
// the run-length byte that lives across members) and the output of the member in progress.
// While an extraction runs, a worker decodes ahead of it (decode_ahead.h): it owns reader
// then, and decoder holds the state after the last member handed out.
struct Archive {
    std::string path;
    ByteReader reader;
    Decoder decoder;
    ByteWriter writer;
    std::unique_ptr<DecodeAhead> ahead;
    uint64_t resumeAt = 0; // where the worker starts again: the end of the last member handed out
};

// Opens the archive at path for reading; the DOS error code (0 = opened).
[[nodiscard]] int OpenArchiveFile(Archive& a, std::string_view path);
// Closes the archive and lets the decoding tables go.
void CloseArchiveFile(Archive& a);

// The members an extraction takes.
struct MemberChoice {
    std::string name;       // empty: every member; otherwise each member of exactly that name
    std::string outputName; // the name written instead of the member's own (empty: its own)
    // The file is only to be read and let go (READ's copy): it stays whole under its work
    // name, open in the archive's writer.arrival, for OpenReader and then dos::EndArrival.
    bool keepWork = false;
};

// One step: a chosen member and what became of it, or how the reading of the archive ended.
struct MemberStep {
    HeaderRead read;   // kMember: the member handled; kEnd, or the header's failure
    MemberWrite write; // kMember only
};

// Removes the work files that an extraction killed before its end left in directory: each
// extraction does so once, after the archive opened and before its first member.
void ClearLeftWork(std::string_view directory);

// Extracts the next chosen member into directory (members not chosen are skipped), or answers
// the end of the archive or its failure. The worker goes on decoding the members after it; the
// reader is the worker's until the extraction answers the end or CloseArchiveFile, which stops
// it.
MemberStep ExtractNext(Archive& a, std::string_view directory, const MemberChoice& choice);

// Decodes the next member without writing anything: write.outcome is kWritten when it decodes
// whole with its CRC, kCrcMismatch, or kStopped with the decoder's failure in write.unpack.
MemberStep TestNext(Archive& a);

} // namespace arc
