/*
 * Runs the archive reading and decoding on a worker thread and passes the results to the caller
 * through one bounded queue. For a member it decodes, the worker queues a header event, then data
 * blocks, then an end event; the caller draws them in that order with Take and may return emptied
 * buffers through GiveBack. One mutex guards the queue, its counts, the flags and the spare
 * buffers, while the reader, decoder, writer and the block being filled are used by the worker
 * alone once it runs.
 */
#include "arc/decode_ahead.h"

#include <string>
#include <utility>

#include "arc/arc_member.h"
#include "records/arc_header.h"

namespace arc {

DecodeAhead::DecodeAhead(ByteReader& reader, uint8_t rle, std::string name, std::string outputName)
    : reader_(reader), name_(std::move(name)), outputName_(std::move(outputName)) {
    decoder_.rleLast = rle;
    OpenSinkWriter(writer_, &DecodeAhead::Sink, this);
    // Started last, since Run uses the decoder and writer set up above at once.
    worker_ = std::thread([this] { Run(); });
}

DecodeAhead::~DecodeAhead() { Stop(); }

void DecodeAhead::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a Post between testing its condition and going to sleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

AheadEvent DecodeAhead::Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || done_; });
    if (queue_.empty()) return {}; // cannot happen: the worker's last event is a header
    AheadEvent e = std::move(queue_.front());
    queue_.pop_front();
    // blocks_ counts just the kData events in the queue, so headers and ends leave it alone.
    if (e.kind == AheadEvent::Kind::kData) --blocks_;
    lock.unlock();
    changed_.notify_all();
    return e;
}

bool DecodeAhead::Post(AheadEvent e) {
    const bool data = e.kind == AheadEvent::Kind::kData;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // With landing_ false, a third data block waits until Take removes one, while a header or
        // end event still passes as long as fewer than 64 events are queued. Lowering the bound
        // drops nothing: with 10 blocks queued, the worker waits until one is left.
        changed_.wait(lock, [&] {
            return stopping_ || (queue_.size() < kEvents &&
                                 (!data || blocks_ < (landing_ ? kBlocks : kBlocksWriting)));
        });
        if (stopping_) return false;
        queue_.push_back(std::move(e));
        if (data) ++blocks_;
    }
    changed_.notify_all();
    return true;
}

void DecodeAhead::Landing(bool landing) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        landing_ = landing;
    }
    changed_.notify_all();
}

void DecodeAhead::GiveBack(std::vector<uint8_t>&& bytes) {
    bytes.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(bytes));
}

bool DecodeAhead::PostBlock() {
    if (block_.empty()) return true;
    AheadEvent e;
    e.kind = AheadEvent::Kind::kData;
    // The swap leaves block_ empty without capacity; a spare buffer, already cleared by GiveBack,
    // then brings its old capacity back.
    e.bytes.swap(block_);
    if (!Post(std::move(e))) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            block_.swap(spare_.back());
            spare_.pop_back();
        }
    }
    block_.reserve(kBlockBytes);
    return true;
}

// The decoder's flushes: gathered into blocks; once stopped, the reader ends so that the
// decoder stops at its next byte.
void DecodeAhead::Sink(void* self, const uint8_t* bytes, uint32_t n) {
    auto& a = *static_cast<DecodeAhead*>(self);
    a.block_.insert(a.block_.end(), bytes, bytes + n);
    if (a.block_.size() >= kBlockBytes && !a.PostBlock()) StopReader(a.reader_);
}

void DecodeAhead::Run() {
    block_.reserve(kBlockBytes);
    for (;;) {
        AheadEvent h;
        h.read = ReadHeaderBytes(reader_);
        if (h.read.result != HeaderResult::kMember) {
            // The end of the archive or its failure: the last event.
            (void)Post(std::move(h));
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            break;
        }
        // Taken out of h, with the method below, because Post moves h away before the decoding
        // needs them.
        const rec::ArcHeader header = h.read.header;
        const std::string name = ArcName(header);
        if (!name_.empty() && name != name_) {
            SkipBytes(reader_, ArcSize(header));
            continue;
        }
        const bool decoding =
            SafeMemberName(name) && SafeMemberName(outputName_.empty() ? name : outputName_);
        // Worked out before decoding moves the position.
        const uint64_t end = reader_.position + ArcSize(header);
        const int method = h.read.method;
        h.dataAt = reader_.position;
        h.decoding = decoding;
        if (!Post(std::move(h))) return;
        if (decoding) {
            decoder_.in = &reader_;
            decoder_.out = &writer_;
            AheadEvent e;
            e.kind = AheadEvent::Kind::kEnd;
            e.unpack = UnpackMember(decoder_, header, method);
            // A member that failed keeps none of what was still in the buffer.
            if (e.unpack == UnpackResult::kOk) FlushWriter(writer_);
            writer_.count = 0;
            e.crc = decoder_.crc;
            e.maxBits = decoder_.maxBits;
            e.rleAfter = decoder_.rleLast;
            // The last, usually short, block goes ahead of the end event, so the caller has all
            // the member's data when it sees the result. Blocks of a member that fails later may
            // already have been handed over.
            if (!PostBlock() || !Post(std::move(e))) return;
        }
        // Puts the reader at the next header wherever the decoder stopped, and passes over the
        // data of a member that was not decoded.
        SeekReader(reader_, end);
    }
    // Wakes a Take that waits on done_.
    changed_.notify_all();
}

} // namespace arc
