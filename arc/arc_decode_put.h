// The byte getter and the two output paths every decoder shares. Decoded bytes go straight
// into the writer's buffer, a byte or a span at a time; the CRC is taken over each buffer
// before it is written out, and over the rest when the member ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "arc/arc_crc.h"
#include "arc/arc_decode.h"

namespace arc {

constexpr int kNone = -1;
constexpr uint8_t kRleMarker = 0x90;

// The next byte of the member's data, or kNone at its end (or when the archive ended first).
inline int NextCodedByte(Decoder& d) {
    if (d.remaining == 0) return kNone;
    if (d.in->atEnd) {
        d.truncated = true;
        return kNone;
    }
    --d.remaining;
    return GetByte(*d.in);
}

// The member's bytes already in the reader's buffer (at most the remaining count); none means
// the data has ended. TakeCoded hands n of them out, as n calls of NextCodedByte would.
inline uint32_t CodedAtHand(const Decoder& d) {
    const uint32_t b = Buffered(*d.in);
    return b < d.remaining ? b : d.remaining;
}
inline const uint8_t* CodedBytes(const Decoder& d) { return d.in->buffer + d.in->index; }
inline void TakeCoded(Decoder& d, uint32_t n) {
    d.remaining -= n;
    Consume(*d.in, n);
}
// What NextCodedByte notes when it finds no byte: the archive ended before the member did.
inline void NoteDataEnd(Decoder& d) {
    if (d.remaining != 0 && d.in->atEnd) d.truncated = true;
}

// Adds the bytes put since the last call to the CRC and the count; an output past the stated
// length stops the reader, so that the decoder ends at its next byte.
inline void SettleCrc(Decoder& d) {
    ByteWriter& w = *d.out;
    const uint32_t n = w.count - d.crcFrom;
    d.crc = CrcOf(w.buffer + d.crcFrom, n, d.crc);
    w.written += n;
    d.produced += n;
    d.crcFrom = w.count;
    if (d.produced > d.length && !d.pastLength) {
        d.pastLength = true;
        StopReader(*d.in);
    }
}

// Past the stated length nothing more goes out: the member has failed already.
inline void FlushOut(Decoder& d) {
    SettleCrc(d);
    if (d.pastLength)
        d.out->count = 0;
    else
        FlushWriter(*d.out);
    d.crcFrom = 0;
}

inline void CrcPut(Decoder& d, uint8_t b) {
    ByteWriter& w = *d.out;
    w.buffer[w.count++] = b;
    if (w.count == kBufferBytes) FlushOut(d);
}

inline void CrcPutSpan(Decoder& d, const uint8_t* p, size_t n) {
    ByteWriter& w = *d.out;
    while (n > 0) {
        const size_t k = std::min<size_t>(n, kBufferBytes - w.count);
        std::memcpy(w.buffer + w.count, p, k);
        w.count += uint32_t(k);
        p += k;
        n -= k;
        if (w.count == kBufferBytes) FlushOut(d);
    }
}

inline void CrcPutRun(Decoder& d, uint8_t b, size_t n) {
    ByteWriter& w = *d.out;
    while (n > 0) {
        const size_t k = std::min<size_t>(n, kBufferBytes - w.count);
        std::memset(w.buffer + w.count, b, k);
        w.count += uint32_t(k);
        n -= k;
        if (w.count == kBufferBytes) FlushOut(d);
    }
}

inline void RlePut(Decoder& d, uint8_t c) {
    if (!d.rleAfterMarker) {
        if (c == kRleMarker) {
            d.rleAfterMarker = true;
        } else {
            CrcPut(d, c);
            d.rleLast = c;
        }
        return;
    }
    d.rleAfterMarker = false;
    if (c == 0) {
        CrcPut(d, kRleMarker); // the last byte stays
        return;
    }
    CrcPutRun(d, d.rleLast, size_t(c) - 1);
}

// RlePut of every byte of a span: the bytes between markers go out as one copy.
inline void RlePutSpan(Decoder& d, const uint8_t* p, size_t n) {
    const uint8_t* end = p + n;
    while (p < end) {
        if (d.rleAfterMarker) {
            RlePut(d, *p++);
            continue;
        }
        const void* found = std::memchr(p, kRleMarker, size_t(end - p));
        const uint8_t* plain = found != nullptr ? static_cast<const uint8_t*>(found) : end;
        if (plain > p) {
            CrcPutSpan(d, p, size_t(plain - p));
            d.rleLast = plain[-1];
        }
        if (plain == end) return;
        d.rleAfterMarker = true;
        p = plain + 1;
    }
}

template <bool kRle> inline void Emit(Decoder& d, uint8_t c) {
    if constexpr (kRle) {
        RlePut(d, c);
    } else {
        CrcPut(d, c);
    }
}

template <bool kRle> inline void EmitSpan(Decoder& d, const uint8_t* p, size_t n) {
    if constexpr (kRle) {
        RlePutSpan(d, p, n);
    } else {
        CrcPutSpan(d, p, n);
    }
}

UnpackResult Unsqueeze(Decoder& d);
UnpackResult Uncrunch(Decoder& d, bool newHash, bool rle);
UnpackResult UnpackLzw(Decoder& d, int maxBits, bool rle);

} // namespace arc
