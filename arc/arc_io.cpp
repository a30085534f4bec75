/*
 * Buffers byte input and output for the decoders. A reader draws on a file or a memory block and
 * refills its buffer from position; running dry, a failed read and StopReader all show up as
 * atEnd. A writer collects bytes in its buffer, and FlushWriter passes them to a file, a string or
 * a callback, or drops them. File output goes to a work file that takes its final name in
 * CloseWriter, provided no write failed; DiscardWriter abandons it.
 */
#include "arc/arc_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "arc/arc_io_testing.h"

namespace arc {

namespace {

// The reader over its file once opened: from the start, the buffer filled.
int Started(ByteReader& r, int rc) {
    // A failed open leaves the reader as CloseReader left it: closed, empty and at its end.
    if (rc != 0) return rc;
    r.open = true;
    r.stopped = false;
    r.position = 0;
    RefillReader(r);
    return 0;
}

} // namespace

int OpenReader(ByteReader& r, std::string_view path) {
    // Must come before memory is cleared: CloseReader looks at memory to tell whether there is a
    // file to close.
    CloseReader(r);
    r.memory = nullptr;
    r.memorySize = 0;
    return Started(r, dos::Open(r.file, path, 1, dos::Access::kRead));
}

int OpenReader(ByteReader& r, const dos::Arrival& kept) {
    CloseReader(r);
    r.memory = nullptr;
    r.memorySize = 0;
    return Started(r, dos::OpenArrivalWork(kept, r.file));
}

void OpenMemoryReader(ByteReader& r, const uint8_t* data, size_t size) {
    CloseReader(r);
    r.memory = data;
    r.memorySize = size;
    r.open = true;
    r.position = 0;
    RefillReader(r);
}

void CloseReader(ByteReader& r) {
    if (r.open && r.memory == nullptr) (void)dos::Close(r.file);
    r.open = false;
    r.atEnd = true;
    r.stopped = false;
    r.index = r.filled = 0;
}

void RefillReader(ByteReader& r) {
    r.index = 0;
    r.filled = 0;
    // While stopped, a refill reports the end even if the source has more; SeekReader or a new
    // open lifts that.
    if (r.stopped) {
        r.atEnd = true;
        return;
    }
    if (r.open && r.memory != nullptr) {
        if (r.position < r.memorySize) {
            r.filled = uint32_t(std::min<uint64_t>(kBufferBytes, r.memorySize - r.position));
            std::memcpy(r.buffer, r.memory + r.position, r.filled);
        }
    } else if (r.open) {
        uint32_t done = 0;
        // A read error leaves filled at 0 and so looks like the end of the file.
        if (dos::ReadBlock(r.file, r.buffer, kBufferBytes, done) == 0) r.filled = done;
    }
    r.atEnd = r.filled == 0;
}

void ReadBytes(ByteReader& r, uint8_t* out, uint32_t n) {
    while (n > 0) {
        // An empty buffer is taken for the end, so this loop counts on Consume to refill it while
        // data remains.
        const uint32_t k = std::min(n, Buffered(r));
        if (k == 0) { // the end: GetByte gives zeros
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, r.buffer + r.index, k);
        Consume(r, k);
        out += k;
        n -= k;
    }
}

void StopReader(ByteReader& r) { r.atEnd = r.stopped = true; }

void SeekReader(ByteReader& r, uint64_t position) {
    if (!r.open) return;
    r.stopped = false;
    // A position inside the buffer needs no read: the buffer holds the file's bytes there.
    const uint64_t bufferStart = r.position - r.index;
    // With position 5000, index 904 and filled 1000 the buffer covers 4096 to 5095, and a seek to
    // 4100 just sets index to 4. A reader at its end, or one that was stopped, takes the long way,
    // since RefillReader has to work out atEnd afresh.
    if (!r.atEnd && position >= bufferStart && position < bufferStart + r.filled) {
        r.index = uint32_t(position - bufferStart);
        r.position = position;
        return;
    }
    r.position = position;
    if (r.memory == nullptr) {
        int64_t size = 0;
        // Past the end of the file there is nothing to read; DOS would seek there anyway.
        if (dos::ByteSize(r.file, size) != 0 || position >= uint64_t(size) ||
            dos::Seek(r.file, int64_t(position)) != 0) {
            r.index = r.filled = 0;
            r.atEnd = true;
            return;
        }
    }
    RefillReader(r);
}

void SkipBytes(ByteReader& r, uint64_t n) { SeekReader(r, r.position + n); }

namespace {

// One hook for the whole program, shared by every writer; null means steps go unreported.
void (*stepHook)(OutputStep) = nullptr;

void Step(OutputStep step) {
    if (stepHook) stepHook(step);
}

bool ToFile(const ByteWriter& w) { return w.memory == nullptr && !w.discard && w.sink == nullptr; }

// A file writer's bytes to its work file, unless a write failed already.
void WriteOut(ByteWriter& w, const uint8_t* bytes, uint32_t n) {
    // The first error sticks: later writes are skipped, and CloseWriter returns that error.
    if (w.error != 0) return;
    w.error = dos::WriteWork(w.arrival.work, bytes, n);
    if (w.error == 0) Step(OutputStep::kWritten);
}

// The writer emptied, writing to its file unless another Open says otherwise.
void Reset(ByteWriter& w) {
    // keepWork is not touched here, so whoever sets it must clear it again, as ExtractNext does.
    w.limit = 0;
    w.stop = nullptr;
    w.limitReached = false;
    w.memory = nullptr;
    w.discard = false;
    w.sink = nullptr;
    w.sinkContext = nullptr;
    w.count = 0;
    w.written = 0;
    w.error = 0;
}

} // namespace

void OnOutputStep(void (*hook)(OutputStep step)) { stepHook = hook; }

int OpenWriter(ByteWriter& w, std::string_view path) {
    Reset(w);
    int rc = dos::BeginArrival(w.arrival, path);
    w.open = rc == 0;
    if (w.open) Step(OutputStep::kCreated);
    return rc;
}

void OpenMemoryWriter(ByteWriter& w, std::string* out) {
    Reset(w);
    w.memory = out;
    w.open = true;
}

void OpenSinkWriter(ByteWriter& w, void (*sink)(void* context, const uint8_t* bytes, uint32_t n),
                    void* context) {
    Reset(w);
    w.sink = sink;
    w.sinkContext = context;
    w.open = true;
}

void OpenLimitedMemoryWriter(ByteWriter& w, std::string* out, uint64_t limit, ByteReader* stop) {
    OpenMemoryWriter(w, out);
    // Set after OpenMemoryWriter, whose Reset clears them. A limit of 0 means no limit to
    // FlushWriter.
    w.limit = limit;
    w.stop = stop;
    w.limitReached = false;
}

void OpenDiscardWriter(ByteWriter& w) {
    Reset(w);
    w.discard = true;
    w.open = true;
}

void FlushWriter(ByteWriter& w) {
    if (w.count == 0) return;
    if (w.sink != nullptr) {
        w.sink(w.sinkContext, w.buffer, w.count);
    } else if (w.memory != nullptr && w.limit != 0) {
        // written must already include the buffered bytes, as PutBytes and SettleCrc see to. With
        // limit 10000, written 12288 and count 4096, before is 8192: 1808 bytes are appended and
        // the stop reader is halted.
        const uint64_t before = w.written - w.count;
        if (before < w.limit)
            w.memory->append(reinterpret_cast<const char*>(w.buffer),
                             size_t(std::min<uint64_t>(w.count, w.limit - before)));
        if (w.written >= w.limit && !w.limitReached) {
            w.limitReached = true;
            if (w.stop != nullptr) StopReader(*w.stop);
        }
    } else if (w.memory != nullptr) {
        w.memory->append(reinterpret_cast<const char*>(w.buffer), w.count);
    } else if (!w.discard && w.open) {
        WriteOut(w, w.buffer, w.count);
    }
    // The buffer is emptied even when the write failed, so a decoder can go on putting bytes
    // without overrunning it.
    w.count = 0;
}

void PutBytes(ByteWriter& w, const uint8_t* bytes, size_t n) {
    // A whole buffer's worth goes out from the span itself: the same writes, one copy fewer.
    while (w.count == 0 && n >= kBufferBytes && ToFile(w) && w.open) {
        // Bypassing the buffer is right only while it is empty; otherwise these bytes would
        // overtake the ones waiting there.
        WriteOut(w, bytes, kBufferBytes);
        w.written += kBufferBytes;
        bytes += kBufferBytes;
        n -= kBufferBytes;
    }
    while (n > 0) {
        const uint32_t k = uint32_t(std::min<size_t>(n, kBufferBytes - w.count));
        std::memcpy(w.buffer + w.count, bytes, k);
        w.count += k;
        w.written += k;
        bytes += k;
        n -= k;
        // Flushing as soon as the buffer fills leaves room for at least one byte on the next
        // round, so k is never 0.
        if (w.count == kBufferBytes) FlushWriter(w);
    }
}

void SetWriterTime(ByteWriter& w, uint32_t packed) {
    if (!w.open || !ToFile(w)) return;
    // Everything buffered goes out before the stamp, because a later write could change the file's
    // time again. Call this after the last PutBytes and before CloseWriter.
    FlushWriter(w);
    if (w.error == 0) (void)dos::SetFileTime(w.arrival.work.file, packed);
}

int CloseWriter(ByteWriter& w) {
    if (!w.open) return 0;
    FlushWriter(w);
    w.open = false;
    if (!ToFile(w)) return w.error;
    if (w.error == 0) {
        Step(OutputStep::kWhole);
        // Returns without EndArrival, so the work file stays in w.arrival and the caller has to
        // end it.
        if (w.keepWork) return 0;
        w.error = dos::LandArrival(w.arrival, true);
        if (w.error == 0) Step(OutputStep::kLanded);
    }
    dos::EndArrival(w.arrival); // removes a work file that did not land
    return w.error;
}

void DiscardWriter(ByteWriter& w) {
    if (!w.open) return;
    w.open = false;
    // Buffered bytes are dropped unwritten, as the work file is about to go. Once this has run,
    // CloseWriter finds the writer closed and returns 0.
    w.count = 0;
    if (ToFile(w)) dos::EndArrival(w.arrival);
}

} // namespace arc
