// The report texts the user editor writes for the host (POSTERS.TXT, UPLOADS.TXT, DNLOADS.TXT,
// DUPES.TXT) in the current directory, each through a work file beside it (the report's name with
// the extension $$$) that replaces the report only once it is whole and on disk: a report that
// cannot be written in full leaves the older one as it was, and no work file behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos_failure.h"

namespace datafiles {

struct TextFile {
    dos::WorkFile work;
};

// Creating the work file can fail; the failure is kept and answered by CloseTextFile.
TextFile CreateTextFile(std::string_view name);
// Nothing more is written after a failure.
void AppendText(TextFile& file, std::string_view text);
// Puts the whole text in the report's place. No failure, or the first step's that failed, named
// by the report's file name.
[[nodiscard]] dos::Failure CloseTextFile(TextFile& file);
[[nodiscard]] dos::Failure WriteTextFile(std::string_view name, std::string_view text);
// The work file's name for a report: POSTERS.TXT is written as POSTERS.$$$.
std::string WorkFileName(std::string_view name);

} // namespace datafiles
