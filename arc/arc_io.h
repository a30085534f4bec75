// The buffered byte reader and writer of the archive operations: buffers over a DOS file or
// over memory (tests, the fuzzer), with the position and end flag of the archive. The buffers
// hold 64 KiB rather than DOS's 4096 bytes: the same bytes in a sixteenth of the system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace arc {

constexpr uint32_t kBufferBytes = 64 * 1024;

struct ByteReader {
    dos::File file;                  // used when memory is null
    const uint8_t* memory = nullptr; // a whole archive held by the caller
    size_t memorySize = 0;
    uint8_t buffer[kBufferBytes];
    uint32_t index = 0;    // next byte in the buffer
    uint32_t filled = 0;   // bytes in the buffer
    uint64_t position = 0; // bytes handed out since the archive was opened
    bool atEnd = true;     // no more bytes
    bool stopped = false;  // ended by its consumer (a writer's limit): only a seek brings it back
    bool open = false;
};

// Opens the archive and fills the buffer; the DOS error code (0 = opened).
[[nodiscard]] int OpenReader(ByteReader& r, std::string_view path);
// Opens a writer's file that CloseWriter kept as its work file (keepWork) from its start.
[[nodiscard]] int OpenReader(ByteReader& r, const dos::Arrival& kept);
void OpenMemoryReader(ByteReader& r, const uint8_t* data, size_t size);
void CloseReader(ByteReader& r);
void RefillReader(ByteReader& r); // reads the next bytes at the position; atEnd when none

// The next byte; 0 once the end flag is set. The buffer is refilled as soon as it is used up,
// so the end flag is set by handing out the last byte of the file.
inline uint8_t GetByte(ByteReader& r) {
    if (r.atEnd) return 0;
    uint8_t b = r.buffer[r.index++];
    ++r.position;
    if (r.index >= r.filled) RefillReader(r);
    return b;
}
// Bytes of the buffer not handed out yet (none once the end flag is set).
inline uint32_t Buffered(const ByteReader& r) { return r.atEnd ? 0 : r.filled - r.index; }
// Hands out n of the buffered bytes at once, as n calls of GetByte would.
inline void Consume(ByteReader& r, uint32_t n) {
    r.index += n;
    r.position += n;
    if (r.index >= r.filled) RefillReader(r);
}
void ReadBytes(ByteReader& r, uint8_t* out, uint32_t n);
// Moves the read position n bytes on (a member's data) and refills from there, also after a stop.
void SkipBytes(ByteReader& r, uint64_t n);
// Moves the read position to an absolute offset (within the buffered bytes without reading).
void SeekReader(ByteReader& r, uint64_t position);
// Ends the reader for its consumer (a decoder whose output must stop): it hands out no more
// bytes until a seek.
void StopReader(ByteReader& r);

struct ByteWriter {
    dos::Arrival arrival;          // the output file's arrival, when neither of the others is set
    std::string* memory = nullptr; // collects the bytes instead (tests)
    bool discard = false;          // keeps nothing (the fuzzer)
    // Hands each flushed buffer to sink instead (a decoding on another thread), when set.
    void (*sink)(void* context, const uint8_t* bytes, uint32_t n) = nullptr;
    void* sinkContext = nullptr;
    uint8_t buffer[kBufferBytes];
    uint32_t count = 0;
    uint64_t written = 0; // bytes put since opened
    int error = 0;        // the first DOS error of a write
    bool open = false;
    // The file is only read and let go, never landed (READ's copy): CloseWriter leaves it whole
    // under its work name, open in arrival, for OpenReader and then dos::EndArrival.
    bool keepWork = false;
    // A memory writer with a limit keeps the first limit bytes only. The first time a flush
    // finds that many put, it ends the reader named in stop, so that a decoder reading from it
    // stops at its next input byte: a huge member costs neither memory nor time.
    uint64_t limit = 0; // 0: no limit
    ByteReader* stop = nullptr;
    bool limitReached = false;
};

// Starts the file at path: its bytes go to a new work file beside it (dos::BeginArrival),
// which takes the file's place only when CloseWriter has written it whole. The DOS error code.
[[nodiscard]] int OpenWriter(ByteWriter& w, std::string_view path);
void OpenMemoryWriter(ByteWriter& w, std::string* out);
void OpenDiscardWriter(ByteWriter& w);
void OpenSinkWriter(ByteWriter& w, void (*sink)(void* context, const uint8_t* bytes, uint32_t n),
                    void* context);
void OpenLimitedMemoryWriter(ByteWriter& w, std::string* out, uint64_t limit, ByteReader* stop);
void FlushWriter(ByteWriter& w);
// Gives the file the packed date and time once its last byte is written (a later write would
// change it).
void SetWriterTime(ByteWriter& w, uint32_t packed);
// Writes what is left and closes; a file goes in its place, whole, or not at all. The first DOS
// error of the output (0 = all written and in place).
[[nodiscard]] int CloseWriter(ByteWriter& w);
// Closes without keeping anything: the work file goes, a file of that name stays as it was.
void DiscardWriter(ByteWriter& w);

inline void PutByte(ByteWriter& w, uint8_t b) {
    w.buffer[w.count++] = b;
    ++w.written;
    if (w.count == kBufferBytes) FlushWriter(w);
}

// PutByte of every byte of a span: the buffer is written out each time it fills, as there.
void PutBytes(ByteWriter& w, const uint8_t* bytes, size_t n);

} // namespace arc
