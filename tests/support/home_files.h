// The files of a host's home, for the tests of an area whose directory is the home: the host's
// own files, which no file operation may offer, move, copy, erase or import there, and the
// catalog, a bulletin and a plain file, which are downloads like any other.
#pragma once

namespace testsupport {

struct HomeFile {
    const char* name;
    bool hostOwn;
};

inline constexpr HomeFile kHomeFiles[] = {
    {"FILEAREA.QLM", true}, {"FILEAREA.BAK", true}, {"TEMPAREA.QLM", true}, {"USERLIST.QLM", true},
    {"SLIST.QLM", true},    {"DUPES.TXT", true},    {"SOWRK.$$$", true},    {"QLMRD001.$$$", true},
    {"DIR.OLD", true},      {"CATALOG.NEW", false}, {"POSTERS.TXT", false}, {"README.TXT", false},
};

} // namespace testsupport
