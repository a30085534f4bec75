/*
 * Builds a report in a work file, from CreateTextFile through any number of AppendText calls to
 * CloseTextFile, which answers for a failure of the earlier steps because f.work keeps it.
 */
#include "datafiles/report_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace datafiles {

std::string WorkFileName(std::string_view name) {
    // Cuts at the first dot; a name without one is kept whole and gains the extension.
    return std::string(name.substr(0, name.find('.'))) + ".$$$";
}

TextFile CreateTextFile(std::string_view name) {
    TextFile f;
    (void)dos::CreateWorkFile(f.work, name, WorkFileName(name), 1);
    return f;
}

void AppendText(TextFile& f, std::string_view text) {
    if (!text.empty()) (void)dos::WriteWork(f.work, text.data(), uint32_t(text.size()));
}

dos::Failure CloseTextFile(TextFile& f) {
    return dos::FailureOf(dos::CommitWorkFile(f.work), "writing", f.work.target);
}

dos::Failure WriteTextFile(std::string_view name, std::string_view text) {
    TextFile f = CreateTextFile(name);
    AppendText(f, text);
    return CloseTextFile(f);
}

} // namespace datafiles
