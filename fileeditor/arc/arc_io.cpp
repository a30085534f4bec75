/*
 * Buffered byte input from a file or a memory block, and buffered output to a file, a string or
 * nowhere. A reader's position moves together with its index, so position - index is where the
 * buffer starts in the source. A writer's written count includes the bytes still in its buffer,
 * which FlushWriter hands on. A limited writer can also end the reader that feeds it, which stops
 * a decoder early.
 */
#include "fileeditor/arc/arc_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fe::arc {

int OpenReader(ByteReader& r, std::string_view path) {
    // Closing comes before memory is cleared, because CloseReader looks at memory to tell whether
    // there is a file handle to close.
    CloseReader(r);
    r.memory = nullptr;
    r.memorySize = 0;
    int rc = dos::Open(r.file, path, 1, dos::Access::kRead);
    if (rc != 0) return rc;
    r.open = true;
    r.stopped = false;
    r.position = 0;
    RefillReader(r);
    return 0;
}

// Only the pointer is kept, so the data must outlive the reader's use of it.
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
    // Once a limited writer has stopped the reader, no refill or seek brings it back to life;
    // closing or reopening does.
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
        // A failed read leaves filled at 0 and so looks like the end of the data.
        if (dos::ReadBlock(r.file, r.buffer, kBufferBytes, done) == 0) r.filled = done;
    }
    r.atEnd = r.filled == 0;
}

void ReadBytes(ByteReader& r, uint8_t* out, uint32_t n) {
    while (n > 0) {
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

void SeekReader(ByteReader& r, uint64_t position) {
    if (!r.open) return;
    // A position inside the buffer needs no read: the buffer holds the file's bytes there.
    const uint64_t bufferStart = r.position - r.index;
    // With position 5000 and index 904 the buffer starts at 4096, so a seek to 4100 just sets
    // index to 4.
    if (!r.atEnd && position >= bufferStart && position < bufferStart + r.filled) {
        r.index = uint32_t(position - bufferStart);
        r.position = position;
        return;
    }
    // Set before the refill, since a memory reader copies from position.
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

int OpenWriter(ByteWriter& w, std::string_view path) {
    w.limit = 0;
    w.stop = nullptr;
    w.limitReached = false;
    w.memory = nullptr;
    w.discard = false;
    w.count = 0;
    w.written = 0;
    w.error = 0;
    int rc = dos::Create(w.file, path, 1);
    w.open = rc == 0;
    return rc;
}

void OpenMemoryWriter(ByteWriter& w, std::string* out) {
    w.limit = 0;
    w.stop = nullptr;
    w.limitReached = false;
    w.memory = out;
    w.discard = false;
    w.count = 0;
    w.written = 0;
    w.error = 0;
    w.open = true;
}

// A limit of 0 means no limit to FlushWriter, so this needs a positive one to have any effect.
void OpenLimitedMemoryWriter(ByteWriter& w, std::string* out, uint64_t limit, ByteReader* stop) {
    OpenMemoryWriter(w, out);
    w.limit = limit;
    w.stop = stop;
    w.limitReached = false;
}

void OpenDiscardWriter(ByteWriter& w) {
    w.limit = 0;
    w.stop = nullptr;
    w.limitReached = false;
    w.memory = nullptr;
    w.discard = true;
    w.count = 0;
    w.written = 0;
    w.error = 0;
    w.open = true;
}

void FlushWriter(ByteWriter& w) {
    if (w.count == 0) return;
    if (w.memory != nullptr && w.limit != 0) {
        // With limit 100, written 120 and count 50, 70 bytes went out earlier and 30 of these 50
        // are appended; the rest is dropped.
        const uint64_t before = w.written - w.count;
        if (before < w.limit)
            w.memory->append(reinterpret_cast<const char*>(w.buffer),
                             size_t(std::min<uint64_t>(w.count, w.limit - before)));
        if (w.written >= w.limit && !w.limitReached) {
            w.limitReached = true;
            // atEnd ends the reading at once, and stopped keeps a later refill from clearing it.
            if (w.stop != nullptr) w.stop->atEnd = w.stop->stopped = true;
        }
    } else if (w.memory != nullptr) {
        w.memory->append(reinterpret_cast<const char*>(w.buffer), w.count);
    } else if (!w.discard && w.open && w.error == 0) {
        uint32_t done = 0;
        int rc = dos::WriteBlock(w.file, w.buffer, w.count, done);
        // The first error sticks: later flushes skip the disk, and CloseWriter returns it.
        if (rc != 0 || done != w.count) w.error = rc != 0 ? rc : int(dos::kWriteFailed);
    }
    w.count = 0;
}

int CloseWriter(ByteWriter& w) {
    if (!w.open) return 0;
    FlushWriter(w);
    if (w.memory == nullptr && !w.discard) {
        int rc = dos::Close(w.file);
        // The close still happens after a write error, but its own code does not replace the
        // earlier one.
        if (w.error == 0) w.error = rc;
    }
    w.open = false;
    return w.error;
}

} // namespace fe::arc
