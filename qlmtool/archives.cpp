// qlmtool arc: list, test and extract through the file editor's archive code. Messages go to
// standard error instead of the editor's boxes; the member-name rules are the editor's. Names
// from the archive are printed with their control bytes escaped. An ARCHIVE or DIR that holds a
// "/" is the operator's Linux path, used as it stands; any other is a DOS path.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "arc/arc_member.h"
#include "platform/dos.h"
#include "platform/dos_failure.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"
#include "records/arc_header.h"
#include "records/packed_time.h"
#include "texts/format.h"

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
    case UnpackResult::kLengthError:
        return "fails length check";
    case UnpackResult::kOk:
        break;
    }
    return "";
}

std::string Two(int v) { return v < 10 ? '0' + std::to_string(v) : std::to_string(v); }

const char* HeaderFailure(fe::arc::HeaderResult r) {
    using fe::arc::HeaderResult;
    switch (r) {
    case HeaderResult::kNotArchive:
        return "not an ARC archive";
    case HeaderResult::kLengthError:
        return "archive length error";
    case HeaderResult::kShortHeader:
        return "archive length error: the file ends inside a member header";
    case HeaderResult::kUnknownMethod:
        return "unknown method";
    case HeaderResult::kMember:
    case HeaderResult::kEnd:
        break;
    }
    return "";
}

// A member name as printed: control bytes escaped, padded to the 12 columns of a DOS name.
std::string NameColumn(const std::string& name) {
    std::string shown = Shown(name);
    return name.size() < 12 ? shown + std::string(12 - name.size(), ' ') : shown;
}

void Say(const std::string& line) { std::fprintf(stderr, "qlmtool: %s\n", line.c_str()); }

// An ARCHIVE or DIR as printed: a Linux path in the operator's own bytes, a DOS path from code
// page 437, control bytes escaped in both.
std::string ShownName(const std::string& name) {
    return dos::IsLinuxPathName(name) ? ShownLinuxPath(dos::NameText(name)) : Shown(name);
}

// A member's file in DIR as printed.
std::string ShownMember(const std::string& dir, const std::string& name) {
    const std::string shown = ShownName(dir);
    const char separator = dos::IsLinuxPathName(dir) ? '/' : '\\';
    return shown + (shown.ends_with(separator) ? "" : std::string(1, separator)) + Shown(name);
}

// One extracted member's outcome on standard error; true when it counts as a failure.
bool Report(const fe::arc::MemberWrite& m, const std::string& name, const std::string& dir) {
    using fe::arc::MemberOutcome;
    const std::string shown = Shown(name);
    switch (m.outcome) {
    case MemberOutcome::kWritten:
        return false;
    case MemberOutcome::kCrcMismatch:
        Say(shown + ": fails CRC check");
        break;
    case MemberOutcome::kUnsafeName:
        Say("member " + shown + " not extracted: unsafe name");
        break;
    case MemberOutcome::kArchiveItself:
        Say("member " + shown + " not extracted: it would replace the archive being read");
        break;
    case MemberOutcome::kNotPlainFile:
        Say("member " + shown + " not extracted: " + ShownMember(dir, name) +
            " is not a plain file");
        break;
    case MemberOutcome::kCannotCreate:
        Say(shown + ": cannot be created (DOS error " + dos::CodeText(m.code) + ")");
        break;
    case MemberOutcome::kStopped:
        Say(shown + ": " + DecodeFailure(m.unpack) + "; nothing written");
        break;
    case MemberOutcome::kWriteFailed:
        Say(shown + ": write failed (DOS error " + dos::CodeText(m.code) + "); nothing written");
        break;
    }
    return true;
}

int Run(Mode mode, const std::string& archive, const std::string& dir) {
    using namespace fe::arc;
    ByteReader reader;
    if (int rc = OpenReader(reader, archive)) {
        Say(ShownName(archive) + ": cannot be opened (DOS error " + dos::CodeText(rc) + ")");
        return 1;
    }
    Decoder decoder;
    if (mode != Mode::kList) AllocateTables(decoder);
    if (mode == Mode::kExtract) dos::RemoveLeftArrivals(dir);
    int failures = 0;
    for (;;) {
        HeaderRead h = ReadHeaderBytes(reader);
        if (h.result == HeaderResult::kEnd) break;
        if (h.result != HeaderResult::kMember) {
            Say(ShownName(archive) + ": " + HeaderFailure(h.result) +
                (h.name.empty() ? "" : " in member " + Shown(h.name)));
            ++failures;
            break;
        }
        const std::string name = ArcName(h.header);
        const uint64_t end = reader.position + ArcSize(h.header);
        if (mode == Mode::kList) {
            rec::FileTime t =
                rec::UnpackFileTime(uint32_t(ArcDate(h.header)) << 16 | ArcTime(h.header));
            std::printf("%s %10u %10u  method %d  %04d-%s-%s %s:%s:%s  crc %s\n",
                        NameColumn(name).c_str(), ArcLength(h.header), ArcSize(h.header), h.method,
                        t.year, Two(t.month).c_str(), Two(t.day).c_str(), Two(t.hour).c_str(),
                        Two(t.minute).c_str(), Two(t.second).c_str(),
                        texts::HexWord(ArcCrc(h.header)).c_str());
            SkipBytes(reader, ArcSize(h.header));
            continue;
        }
        ByteWriter writer;
        if (mode == Mode::kExtract) {
            MemberWrite m =
                WriteMember(reader, writer, decoder, h.header, h.method, dir, name, archive);
            if (Report(m, name, dir)) ++failures;
            continue;
        }
        OpenDiscardWriter(writer);
        decoder.in = &reader;
        decoder.out = &writer;
        UnpackResult r = UnpackMember(decoder, h.header, h.method);
        (void)CloseWriter(writer);
        if (r != UnpackResult::kOk) {
            Say(Shown(name) + ": " + DecodeFailure(r));
            ++failures;
        } else if (decoder.crc != ArcCrc(h.header)) {
            Say(Shown(name) + ": fails CRC check");
            ++failures;
        } else {
            std::printf("%s ok\n", NameColumn(name).c_str());
        }
        SeekReader(reader, end);
    }
    if (mode != Mode::kList) ReleaseTables(decoder);
    CloseReader(reader);
    return failures ? 1 : 0;
}

bool IsLinuxPath(const std::string& argument) { return argument.find('/') != std::string::npos; }

// The platform's name for an ARCHIVE or DIR argument.
std::string PathArgument(const std::string& argument) {
    return IsLinuxPath(argument) ? dos::LinuxPathName(argument) : argument;
}

} // namespace

bool NeedsNoHome(const std::vector<std::string>& args) {
    if (args.size() < 3 || args[0] != "arc") return false;
    if (args.size() == 3 && (args[1] == "list" || args[1] == "test")) return IsLinuxPath(args[2]);
    return args.size() == 4 && args[1] == "extract" && IsLinuxPath(args[2]) && IsLinuxPath(args[3]);
}

int Arc(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[1] == "list") return Run(Mode::kList, PathArgument(args[2]), "");
    if (args.size() == 3 && args[1] == "test") return Run(Mode::kTest, PathArgument(args[2]), "");
    if (args.size() == 4 && args[1] == "extract") {
        const std::string dir = PathArgument(args[3]);
        if (!dos::DirectoryExists(dir)) {
            Say(ShownName(dir) + ": no such directory");
            return 1;
        }
        return Run(Mode::kExtract, PathArgument(args[2]), dir);
    }
    return Fail(2, "usage: qlmtool arc list ARCHIVE | arc test ARCHIVE | arc extract ARCHIVE DIR");
}

} // namespace tool
