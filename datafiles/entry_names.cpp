/*
 * Judges a name by its text alone: nothing here opens a file or keeps state, so the tests may be
 * called in any order. EntryFileBarFor runs them in a fixed order and answers with the first that
 * bars the name. The tests for directory and host files trim and upper-case the name, then try it
 * both whole and as Cut83 shortens it, since either form can reach the file. The marker tests
 * compare the whole name instead.
 */
#include "datafiles/entry_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/file_record.h"
#include "records/text.h"

namespace datafiles {

bool IsMarkerName(std::string_view fileName) {
    return fileName == rec::kDeletedMarker || fileName == rec::kMovedMarker;
}

bool IsMarkedEntry(const uint8_t* record) {
    return IsMarkerName(rec::TextIn(record, rec::FileField("FileName")));
}

bool IsPlainFileName(std::string_view name) {
    // Two dots side by side are refused anywhere in the name, so "A..B" fails as ".." does, while
    // "A.B" passes.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        // Reading c as unsigned lets bytes from 128 up pass; as negative chars they would count as
        // below 32.
        if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

namespace {

// The name a DOS lookup falls back to: eight characters before the first dot, three after it
// (DIR.QLM.OLD and DIR.QLMX both reach DIR.QLM).
std::string Cut83(std::string_view name) {
    size_t dot = name.find('.');
    // Without a dot, npos makes the first substr take the whole name, and the second still cuts it
    // to eight.
    std::string out(name.substr(0, dot).substr(0, 8));
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1);
        // With no second dot, find gives npos and min picks 3. "QLM.OLD" becomes "QLM", and "DIR."
        // has no extension left, so it ends as "DIR".
        ext = ext.substr(0, std::min(ext.find('.'), size_t{3}));
        if (!ext.empty()) {
            out += '.';
            out += ext;
        }
    }
    return out;
}

bool IsDirectoryFile(std::string_view upper) {
    return upper == "DIR.QLM" || upper == "DIR.BAK" || upper == "DIR.TMP";
}

} // namespace

bool IsDirectoryFileName(std::string_view name) {
    std::string upper = rec::UpperCase(rec::TrimBlanks(name));
    return IsDirectoryFile(upper) || IsDirectoryFile(Cut83(upper));
}

bool IsHostFileName(std::string_view name) {
    // Work and backup files keep the name and change the extension (TEMPAREA.QLM and
    // SOWRK.$$$ are the two whose names differ).
    static constexpr std::string_view kNames[] = {"FILEAREA", "TEMPAREA", "USERLIST",
                                                  "SLIST",    "CATALOG",  "POSTERS",
                                                  "UPLOADS",  "DNLOADS",  "DUPES"};
    std::string upper = rec::UpperCase(rec::TrimBlanks(name));
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' ')) upper.pop_back();
    for (const std::string& n : {upper, Cut83(upper)}) {
        // USERLISTS.TXT shows why both forms are tried: its whole base has nine letters and
        // matches nothing, but the cut one is USERLIST.
        std::string_view base = std::string_view(n).substr(0, n.find('.'));
        if (n == "SOWRK.$$$") return true;
        for (std::string_view host : kNames)
            if (base == host) return true;
    }
    return false;
}

bool IsHostOwnFileName(std::string_view name) {
    std::string upper = rec::UpperCase(rec::TrimBlanks(name));
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' ')) upper.pop_back();
    for (const std::string& n : {upper, Cut83(upper)}) {
        size_t dot = n.find('.');
        std::string_view base = std::string_view(n).substr(0, dot);
        std::string_view ext = dot == std::string::npos ? std::string_view{}
                                                        : std::string_view(n).substr(dot + 1);
        // This test must stay ahead of the exemption below: CATALOG.$$$ is barred as a work file,
        // while CATALOG.TXT goes on to the early false, which keeps IsHostFileName from claiming
        // it.
        if (base == "DIR" || ext == "$$$") return true;
        if (base == "CATALOG" || base == "POSTERS" || base == "UPLOADS" || base == "DNLOADS")
            return false;
    }
    return IsHostFileName(name);
}

bool IsUnsafeDosName(std::string_view name) {
    static constexpr std::string_view kForbidden = "*?<>|\"+,;=[]";
    bool blanksOnly = true;
    for (unsigned char c : name) {
        if (c < 32 || c == 127 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
        // An empty name never gets here, so it counts as blanks only and is unsafe.
        if (c != ' ') blanksOnly = false;
    }
    if (blanksOnly) return true;
    // DOS opens the device whatever the extension, and ignores blanks before the dot.
    std::string base = rec::UpperCase(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!base.empty() && base.front() == ' ') base.erase(0, 1);
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view d : kDevices)
        if (base == d) return true;
    // The size test keeps the match exact: "com1 .txt" is reduced to COM1 and matches, while COM0
    // and COM10 do not.
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

EntryFileBar EntryFileBarFor(std::string_view name, bool areaIsHome) {
    if (!IsPlainFileName(name)) return EntryFileBar::kNotPlain;
    if (IsDirectoryFileName(name)) return EntryFileBar::kDirectoryFile;
    if (IsUnsafeDosName(name)) return EntryFileBar::kUnsafeName;
    // USERLIST.QLM is barred in the home but gives kNone in another area.
    if (areaIsHome && IsHostOwnFileName(name)) return EntryFileBar::kHostOwnFile;
    return EntryFileBar::kNone;
}

bool ReadsAsMark(std::string_view name) {
    return IsMarkerName(rec::UpperCase(name));
}

bool IsTransferableName(std::string_view name) {
    return IsPlainFileName(name) && !IsDirectoryFileName(name);
}

} // namespace datafiles
