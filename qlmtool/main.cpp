// qlmtool: the editors' reports, catalog, archive code and a data check, without a terminal,
// for scheduled batch events. Works in the current directory (the host's home) and maps drives
// through QLM_DRIVES as the editors do.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "qlmtool/host_files.h"
#include "qlmtool/subcommands.h"

namespace {

constexpr const char* kUsage =
    "usage: qlmtool COMMAND [ARGUMENTS]\n"
    "\n"
    "Runs in the host's home directory (the current directory); drives as in QLM_DRIVES.\n"
    "\n"
    "  catalog LEVEL        write CATALOG.NEW of the areas below access LEVEL (0-255)\n"
    "  bulletins            write POSTERS.TXT, UPLOADS.TXT and DNLOADS.TXT\n"
    "  dupes                write DUPES.TXT, the users sharing a phone or a password\n"
    "  slist                write SLIST.QLM, the users sorted by name\n"
    "  arc list ARCHIVE     list the members of an ARC archive\n"
    "  arc test ARCHIVE     decode every member and check its CRC, writing nothing\n"
    "  arc extract ARCHIVE DIR   extract every member into DIR\n"
    "  dump areas           FILEAREA.QLM as JSON lines\n"
    "  dump dir AREA        an area's DIR.QLM as JSON lines (AREA: number or DOS path)\n"
    "  dump users           USERLIST.QLM as JSON lines (passwords left out)\n"
    "  check                report damage in FILEAREA.QLM, every DIR.QLM and USERLIST.QLM\n"
    "  pack AREA            drop an area's DELETED and MOVED entries (F10 of the file list)\n"
    "  sort AREA            sort an area's DIR.QLM by name (F7)\n"
    "  upper AREA           upper-case every name in an area's DIR.QLM (C)\n"
    "                       (pack, sort, upper: AREA all is every area in turn)\n"
    "  import AREA [--dry-run]  add entries for an area's new files (F4), with descriptions\n"
    "                       from FILES.BBS or an archive's FILE_ID.DIZ\n"
    "                       (--skip-copies: not the files whose bytes another area holds)\n"
    "  export AREA [FILE]   an area's entries as a FILES.BBS, to standard output or FILE\n"
    "  dupfiles [--json]    list the files of one name in several areas and the files\n"
    "                       of different names with the same bytes, across every area\n"
    "\n"
    "ARCHIVE and DIR are DOS paths, or Linux paths when they hold a \"/\"; arc with\n"
    "Linux paths only needs no home (any working directory, QLM_DRIVES set or not).\n"
    "Exit codes: 0 done (check, dupfiles: nothing found), 1 failed (check, dupfiles:\n"
    "something found), 2 usage error. COMMAND --help shows this text; --version the\n"
    "version. check, catalog, dump and dupfiles show how far they are on standard\n"
    "error when it is a terminal.\n"
    "The files are described in qlm-files(5).\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"catalog", tool::Catalog},   {"bulletins", tool::Bulletins},
    {"dupes", tool::Dupes},       {"slist", tool::SortedList},
    {"arc", tool::Arc},           {"dump", tool::Dump},
    {"check", tool::Check},       {"pack", tool::Pack},
    {"sort", tool::Sort},         {"upper", tool::Upper},
    {"import", tool::Import},     {"export", tool::Export},
    {"dupfiles", tool::DupFiles},
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return tool::Fail(2, "no command; qlmtool --help lists them");
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") return platform::PrintInfo("qlmtool", kUsage);
        if (a == "--version")
            return platform::PrintInfo("qlmtool",
                                       "qlmtool (Quillmere host tools) " QLM_VERSION "\n");
    }
    // The home must lie on a mapped drive, but for the archive commands given Linux paths only;
    // a bad table is a usage error of the run.
    if (const std::string& bad = dos::DriveTableError();
        !bad.empty() && !(dos::HomeOnNoDrive() && tool::NeedsNoHome(args)))
        return tool::Fail(2, bad);
    // Shared code that would wait for a key has no operator here.
    headless::OnKeysExhausted([] {
        std::fprintf(stderr, "qlmtool: the operation asked for a key\n");
        std::exit(1);
    });
    // The sharing waits last as long as in the editors.
    headless::UseRealTime();
    // A file-size limit fails a write with 101 instead of killing the tool with a torn file; a
    // runtime error goes where the other failures go.
    platform::IgnoreFileSizeSignal();
    platform::RuntimeErrorsToStandardError();
    for (const Command& c : kCommands) {
        if (args[0] == c.name) return platform::StandardOutputWritten("qlmtool", c.run(args));
    }
    return tool::Fail(2, "unknown command '" + args[0] + "'; qlmtool --help lists them");
}
