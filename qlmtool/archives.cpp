// qlmtool arc: list, test and extract through the archive code below the editors. Messages go to
// standard error instead of the editor's boxes; the member-name rules are the editor's. Names
// from the archive are printed with their control bytes escaped. An ARCHIVE or DIR that holds a
// "/" is the operator's Linux path, used as it stands; any other is a DOS path.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arc/arc_extract.h"
#include "arc/arc_format.h"
#include "arc/arc_methods.h"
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

std::string Two(int v) { return v < 10 ? '0' + std::to_string(v) : std::to_string(v); }

const char* HeaderFailure(arc::HeaderResult r) {
    using arc::HeaderResult;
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
    // The padding counts the bytes of the code page 437 name, not of the shown text: a character
    // above 7Fh is several bytes in UTF-8 but one column. A 5-byte name gets 7 blanks.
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
bool Report(const arc::MemberStep& s, const std::string& name, const std::string& dir) {
    const arc::MemberWrite& m = s.write;
    using arc::MemberOutcome;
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
        Say(shown + ": " + arc::FailureText(s.read.method, m.unpack, arc::Voice::kTool) +
            "; nothing written");
        break;
    case MemberOutcome::kWriteFailed:
        Say(shown + ": write failed (DOS error " + dos::CodeText(m.code) + "); nothing written");
        break;
    }
    return true;
}

// A member's line of arc list.
void List(const arc::HeaderRead& h) {
    const std::string name = ArcName(h.header);
    rec::FileTime t = rec::UnpackFileTime(uint32_t(ArcDate(h.header)) << 16 | ArcTime(h.header));
    std::printf("%s %10u %10u  method %d  %04d-%s-%s %s:%s:%s  crc %s\n", NameColumn(name).c_str(),
                ArcLength(h.header), ArcSize(h.header), h.method, t.year, Two(t.month).c_str(),
                Two(t.day).c_str(), Two(t.hour).c_str(), Two(t.minute).c_str(),
                Two(t.second).c_str(), texts::HexWord(ArcCrc(h.header)).c_str());
}

// One tested member's outcome: its "ok" line, or its failure on standard error (true).
bool ReportTest(const arc::MemberStep& s) {
    const std::string name = ArcName(s.read.header);
    switch (s.write.outcome) {
    case arc::MemberOutcome::kStopped:
        Say(Shown(name) + ": " + arc::FailureText(s.read.method, s.write.unpack, arc::Voice::kTool));
        return true;
    case arc::MemberOutcome::kCrcMismatch:
        Say(Shown(name) + ": fails CRC check");
        return true;
    default:
        std::printf("%s ok\n", NameColumn(name).c_str());
        return false;
    }
}

int Run(Mode mode, const std::string& archive, const std::string& dir) {
    // A fresh archive each run (its decoder's run-length byte included); the buffers go on
    // the heap.
    const auto archiveFile = std::make_unique<arc::Archive>();
    arc::Archive& a = *archiveFile;
    if (int rc = arc::OpenArchiveFile(a, archive)) {
        Say(ShownName(archive) + ": cannot be opened (DOS error " + dos::CodeText(rc) + ")");
        return 1;
    }
    if (mode == Mode::kExtract) arc::ClearLeftWork(dir);
    int failures = 0;
    for (;;) {
        arc::MemberStep s;
        if (mode == Mode::kList)
            s.read = arc::ReadHeaderBytes(a.reader);
        else
            s = mode == Mode::kTest ? arc::TestNext(a) : arc::ExtractNext(a, dir, {});
        if (s.read.result != arc::HeaderResult::kMember) {
            if (s.read.result != arc::HeaderResult::kEnd) {
                Say(ShownName(archive) + ": " + HeaderFailure(s.read.result) +
                    (s.read.name.empty() ? "" : " in member " + Shown(s.read.name)));
                ++failures;
            }
            break;
        }
        if (mode == Mode::kList) {
            List(s.read);
            arc::SkipBytes(a.reader, ArcSize(s.read.header));
        } else if (mode == Mode::kTest) {
            failures += ReportTest(s);
        } else {
            failures += Report(s, ArcName(s.read.header), dir);
        }
    }
    arc::CloseArchiveFile(a);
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
