/*
 * Gathers the names an area's files must not repeat and builds the record a new entry starts from,
 * so that callers can skip what is listed and append the rest.
 */
#include "upkeep/entries.h"

#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/text.h"
#include "texts/format.h"

namespace upkeep {

dos::Failure ListedNames(datafiles::DirectoryFile& d, std::vector<std::string>& names) {
    names.clear();
    const dos::Failure f = EachRawEntry(d, [&](const uint8_t* r, int64_t) {
        names.push_back(rec::UpperCase(rec::TextIn(r, rec::FileField("FileName"))));
        return true;
    });
    // Both names go in even when the walk failed, so a filled list proves nothing; the returned
    // failure has to be checked first.
    names.push_back("DIR.TMP");
    names.push_back("DIR.BA$"); // the backup's work name (dos::KeepBackup)
    return f;
}

rec::FileRecord NewEntryRecord(std::string_view name, std::string_view description) {
    rec::FileRecord record;
    record.FileName = std::string(name.substr(0, rec::kFileNameCap));
    record.Description = std::string(description.substr(0, rec::kDescriptionCap));
    record.Private = 0;
    record.Uploader = "SYSOP";
    record.DateAdded = texts::CurrentDateNumber();
    record.TimeAdded = texts::CurrentTimeNumber();
    record.DownloadCount = 0;
    record.Cost = 1;
    return record;
}

std::string ReadsAsMarkNotice(std::string_view name) {
    return std::string(name) + " would read as a mark: not added.";
}

} // namespace upkeep
