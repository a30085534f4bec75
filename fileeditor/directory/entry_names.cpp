/*
 * Judges an entry's name by its spelling alone: it must name a file inside the area, without path
 * parts, and must not be one of the directory's own files.
 */
#include "fileeditor/directory/entry_names.h"

#include "screen/field_editor.h"

namespace fe::dir {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        // The character is unsigned, so values above 127 are accepted.
        if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

bool IsDirectoryFileName(std::string_view name) {
    std::string upper = scr::UpperCase(scr::TrimBlanks(name));
    return upper == "DIR.QLM" || upper == "DIR.BAK" || upper == "DIR.TMP";
}

bool IsTransferableName(std::string_view name) {
    return IsPlainFileName(name) && !IsDirectoryFileName(name);
}

}  // namespace fe::dir
