#include "arc/arc_extract.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "records/arc_header.h"

namespace arc {

int OpenArchiveFile(Archive& a, std::string_view path) {
    a.path = std::string(path);
    return OpenReader(a.reader, path);
}

void CloseArchiveFile(Archive& a) {
    CloseReader(a.reader);
    ReleaseTables(a.decoder);
}

void ClearLeftWork(std::string_view directory) { dos::RemoveLeftArrivals(directory); }

MemberStep ExtractNext(Archive& a, std::string_view directory, const MemberChoice& choice) {
    MemberStep s;
    for (;;) {
        s.read = ReadHeaderBytes(a.reader);
        if (s.read.result != HeaderResult::kMember) return s;
        const std::string name = ArcName(s.read.header);
        if (choice.name.empty() || name == choice.name) break;
        SkipBytes(a.reader, ArcSize(s.read.header));
    }
    const std::string name = ArcName(s.read.header);
    const std::string_view target = choice.outputName.empty() ? name : choice.outputName;
    a.writer.keepWork = choice.keepWork;
    s.write = WriteMember(a.reader, a.writer, a.decoder, s.read.header, s.read.method, directory,
                          target, a.path);
    a.writer.keepWork = false;
    return s;
}

MemberStep TestNext(Archive& a) {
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
