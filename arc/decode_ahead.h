// Decoding ahead: the chosen members of an archive are read and decoded on a worker thread into
// a small bounded queue of output blocks, while the caller writes, flushes and lands the member
// before. The worker only reads the archive and runs the decoder; every file call that writes
// stays with the caller, in the order a decoding on one thread makes them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"

namespace arc {

// What the worker hands over, in archive order.
struct AheadEvent {
    enum class Kind { kHeader, kData, kEnd };
    Kind kind = Kind::kHeader;
    // kHeader: a chosen member (or how the reading ended), where its data starts, and whether
    // the worker decodes it (its data and end follow).
    HeaderRead read;
    uint64_t dataAt = 0;
    bool decoding = false;
    std::vector<uint8_t> bytes; // kData: the next decoded bytes, as the decoder flushed them
    // kEnd: the decoder's answer and state after the member.
    UnpackResult unpack = UnpackResult::kOk;
    uint16_t crc = 0;
    int maxBits = 0;
    uint8_t rleAfter = 0;
};

class DecodeAhead {
public:
    // Starts the worker on reader, at its position, with the run-length byte rle. The worker
    // decodes the members chosen by name (empty: every one) whose member name and target name
    // (outputName, or the member's own) are safe; the caller checks the rest.
    DecodeAhead(ByteReader& reader, uint8_t rle, std::string name, std::string outputName);
    ~DecodeAhead(); // stops the worker and waits for it
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    bool Runs(const std::string& name, const std::string& outputName) const {
        return name == name_ && outputName == outputName_;
    }
    AheadEvent Take(); // the next event, waiting for it
    // Hands a kData event's bytes back once written, for the worker to fill again: the same
    // few blocks serve the whole archive, with no fresh pages for each.
    void GiveBack(std::vector<uint8_t>&& bytes);
    void Stop(); // ends the worker at its next step and waits for it
    // While the caller writes a member out it keeps up with the worker: a few blocks ahead do.
    // While it lands one (and waits on its flush) the worker may run further ahead.
    void Landing(bool landing);

private:
    static constexpr size_t kBlockBytes = 1u << 18;
    static constexpr size_t kBlocks = 16;       // decoded blocks queued at most
    static constexpr size_t kBlocksWriting = 2; // and while the caller writes
    static constexpr size_t kEvents = 64;       // events of any kind queued at most

    void Run();
    bool Post(AheadEvent e); // false once stopped
    bool PostBlock();        // the bytes gathered so far, if any
    static void Sink(void* self, const uint8_t* bytes, uint32_t n);

    ByteReader& reader_;
    const std::string name_, outputName_;
    Decoder decoder_;
    ByteWriter writer_;
    std::vector<uint8_t> block_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<AheadEvent> queue_;
    std::vector<std::vector<uint8_t>> spare_;
    size_t blocks_ = 0;
    bool stopping_ = false; // under mutex_
    bool landing_ = true;
    bool done_ = false; // the worker posted its last event
    std::thread worker_;
};

} // namespace arc
