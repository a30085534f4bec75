// qlmtool arc: list, test and extract through the file editor's archive code. Messages go to
// standard error instead of the editor's boxes; the member-name rules are the editor's.
#include <cstdio>
#include <memory>
#include <string>

#include "fileeditor/arc/arc_decode.h"
#include "fileeditor/arc/arc_format.h"
#include "fileeditor/arc/arc_header.h"
#include "fileeditor/arc/arc_io.h"
#include "fileeditor/arc/archive_extract.h"
#include "platform/dos.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"
#include "screen/format.h"

namespace tool {
namespace {

enum class Mode { kList, kTest, kExtract };

const char* DecodeFailure(fe::arc::UnpackResult r) {
    using fe::arc::UnpackResult;
    switch (r) {
    case UnpackResult::kBadTree:
        return "invalid decode tree";
    case UnpackResult::kStackOverflow:
    case UnpackResult::kBadCodes:
        return "damaged compressed data";
    case UnpackResult::kBadMaxBits:
        return "packed with a code width other than 12 bits";
    case UnpackResult::kTruncated:
        return "archive ends inside the member";
    case UnpackResult::kBadMethod:
        return "unknown method";
    case UnpackResult::kOk:
        break;
    }
    return "";
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

int Run(Mode mode, const std::string& archive, const std::string& dir) {
    using namespace fe::arc;
    ByteReader reader;
    if (int rc = OpenReader(reader, archive))
        return Fail(1, archive + ": cannot be opened (DOS error " + std::to_string(rc) + ")");
    Decoder decoder;
    if (mode != Mode::kList) AllocateTables(decoder);
    int failures = 0;
    for (;;) {
        HeaderRead h = ReadHeaderBytes(reader);
        if (h.result == HeaderResult::kEnd) break;
        if (h.result != HeaderResult::kMember) {
            const char* why = h.result == HeaderResult::kNotArchive    ? "not an ARC archive"
                              : h.result == HeaderResult::kLengthError ? "archive length error"
                                                                       : "unknown method";
            std::fprintf(stderr, "qlmtool: %s: %s%s%s\n", archive.c_str(), why,
                         h.name.empty() ? "" : " in member ", h.name.c_str());
            ++failures;
            break;
        }
        const std::string name = ArcName(h.header);
        const uint64_t end = reader.position + ArcSize(h.header);
        if (mode == Mode::kList) {
            scr::FileTime t =
                scr::UnpackFileTime(uint32_t(ArcDate(h.header)) << 16 | ArcTime(h.header));
            std::printf("%-12s %10u %10u  method %d  %04d-%s-%s %s:%s:%s  crc %s\n", name.c_str(),
                        ArcLength(h.header), ArcSize(h.header), h.method, t.year,
                        Two(t.month).c_str(), Two(t.day).c_str(), Two(t.hour).c_str(),
                        Two(t.minute).c_str(), Two(t.second).c_str(),
                        scr::HexWord(ArcCrc(h.header)).c_str());
            SkipBytes(reader, ArcSize(h.header));
            continue;
        }
        ByteWriter writer;
        if (mode == Mode::kExtract) {
            if (!SafeMemberName(name)) {
                std::fprintf(stderr, "qlmtool: member %s not extracted: unsafe name\n",
                             name.c_str());
                ++failures;
                SeekReader(reader, end);
                continue;
            }
            if (int rc = OpenWriter(writer, dir + "\\" + name)) {
                std::fprintf(stderr, "qlmtool: %s: cannot be created (DOS error %d)\n",
                             name.c_str(), rc);
                ++failures;
                SeekReader(reader, end);
                continue;
            }
        } else {
            OpenDiscardWriter(writer);
        }
        decoder.in = &reader;
        decoder.out = &writer;
        UnpackResult r = UnpackData(decoder, h.method, ArcSize(h.header));
        if (r == UnpackResult::kOk && mode == Mode::kExtract) {
            FlushWriter(writer);
            if (writer.error == 0)
                (void)dos::SetFileTime(writer.file,
                                       uint32_t(ArcDate(h.header)) << 16 | ArcTime(h.header));
        }
        int wrc = CloseWriter(writer);
        if (r != UnpackResult::kOk) {
            std::fprintf(stderr, "qlmtool: %s: %s\n", name.c_str(), DecodeFailure(r));
            ++failures;
        } else if (wrc != 0) {
            std::fprintf(stderr, "qlmtool: %s: write failed (DOS error %d)\n", name.c_str(), wrc);
            ++failures;
        } else if (decoder.crc != ArcCrc(h.header)) {
            std::fprintf(stderr, "qlmtool: %s: fails CRC check\n", name.c_str());
            ++failures;
        } else if (mode == Mode::kTest) {
            std::printf("%-12s ok\n", name.c_str());
        }
        SeekReader(reader, end);
    }
    if (mode != Mode::kList) ReleaseTables(decoder);
    CloseReader(reader);
    return failures ? 1 : 0;
}

} // namespace

int Arc(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[1] == "list") return Run(Mode::kList, args[2], "");
    if (args.size() == 3 && args[1] == "test") return Run(Mode::kTest, args[2], "");
    if (args.size() == 4 && args[1] == "extract") {
        if (!dos::DirectoryExists(args[3])) return Fail(1, args[3] + ": no such directory");
        return Run(Mode::kExtract, args[2], args[3]);
    }
    return Fail(2, "usage: qlmtool arc list ARCHIVE | arc test ARCHIVE | arc extract ARCHIVE DIR");
}

} // namespace tool
