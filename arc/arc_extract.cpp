#include "arc/arc_extract.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "records/arc_header.h"

namespace arc {

int OpenArchiveFile(Archive& a, std::string_view path) {
    a.ahead.reset(); // an extraction left before its end lets go of the reader
    a.path = std::string(path);
    return OpenReader(a.reader, path);
}

void CloseArchiveFile(Archive& a) {
    a.ahead.reset();
    CloseReader(a.reader);
    ReleaseTables(a.decoder);
}

void ClearLeftWork(std::string_view directory) { dos::RemoveLeftArrivals(directory); }

namespace {

// Ends the worker; the reader goes back to where the extraction stands, unless the worker read
// on to the archive's end.
void StopAhead(Archive& a, bool rewind) {
    if (!a.ahead) return;
    a.ahead.reset();
    if (rewind) SeekReader(a.reader, a.resumeAt);
}

} // namespace

MemberStep ExtractNext(Archive& a, std::string_view directory, const MemberChoice& choice) {
    if (a.ahead && !a.ahead->Runs(choice.name, choice.outputName)) StopAhead(a, true);
    if (!a.ahead) {
        a.resumeAt = a.reader.position;
        a.ahead = std::make_unique<DecodeAhead>(a.reader, a.decoder.rleLast, choice.name,
                                                choice.outputName);
    }
    MemberStep s;
    AheadEvent h = a.ahead->Take();
    s.read = h.read;
    if (s.read.result != HeaderResult::kMember) {
        StopAhead(a, false);
        return s;
    }
    const rec::ArcHeader& header = s.read.header;
    const std::string name = ArcName(header);
    const std::string_view target = choice.outputName.empty() ? name : choice.outputName;
    a.resumeAt = h.dataAt + ArcSize(header);
    // The worker decoded it on a guess that the checks here refuse: it starts again after it,
    // from decoder's run-length byte, which is still the one from before it.
    const auto undecoded = [&] {
        if (h.decoding) StopAhead(a, true);
    };
    s.write.outcome = CheckMemberTarget(directory, name, target, a.path);
    if (s.write.outcome != MemberOutcome::kWritten) {
        undecoded();
        return s;
    }
    const std::string path = std::string(directory) + "\\" + std::string(target);
    if (int rc = OpenWriter(a.writer, path)) {
        s.write.outcome = MemberOutcome::kCannotCreate;
        s.write.code = rc;
        undecoded();
        return s;
    }
    a.ahead->Landing(false);
    AheadEvent e;
    for (e = a.ahead->Take(); e.kind == AheadEvent::Kind::kData; e = a.ahead->Take()) {
        PutBytes(a.writer, e.bytes.data(), e.bytes.size());
        a.ahead->GiveBack(std::move(e.bytes));
    }
    a.decoder.crc = e.crc;
    a.decoder.maxBits = e.maxBits;
    a.decoder.rleLast = e.rleAfter;
    s.write.unpack = e.unpack;
    if (s.write.unpack != UnpackResult::kOk) {
        a.ahead->Landing(true);
        DiscardWriter(a.writer);
        s.write.outcome = MemberOutcome::kStopped;
        return s;
    }
    a.ahead->Landing(true);
    a.writer.keepWork = choice.keepWork;
    SetWriterTime(a.writer, uint32_t(ArcDate(header)) << 16 | ArcTime(header));
    if (int rc = CloseWriter(a.writer)) {
        // A failed write usually ends the program: the worker stops here rather than outlive
        // it, and starts again if the extraction goes on.
        s.write.outcome = MemberOutcome::kWriteFailed;
        s.write.code = rc;
        StopAhead(a, true);
    } else if (e.crc != ArcCrc(header)) {
        s.write.outcome = MemberOutcome::kCrcMismatch;
    }
    a.writer.keepWork = false;
    return s;
}

MemberStep TestNext(Archive& a) {
    StopAhead(a, true);
    MemberStep s;
    s.read = ReadHeaderBytes(a.reader);
    if (s.read.result != HeaderResult::kMember) return s;
    const rec::ArcHeader& h = s.read.header;
    const uint64_t end = a.reader.position + ArcSize(h);
    OpenDiscardWriter(a.writer);
    a.decoder.in = &a.reader;
    a.decoder.out = &a.writer;
    s.write.unpack = UnpackMember(a.decoder, h, s.read.method);
    (void)CloseWriter(a.writer);
    if (s.write.unpack != UnpackResult::kOk)
        s.write.outcome = MemberOutcome::kStopped;
    else if (a.decoder.crc != ArcCrc(h))
        s.write.outcome = MemberOutcome::kCrcMismatch;
    SeekReader(a.reader, end);
    return s;
}

} // namespace arc
