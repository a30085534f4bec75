// The name rules for entries that file operations turn into paths.
#include "datafiles/entry_names.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryNames, HostOwnFilesOfTheHome) {
    // The catalog and the bulletins are downloads; everything else the host or the programs
    // keep in the home is not.
    for (const char* n : {"FILEAREA.QLM", "filearea.bak", "TEMPAREA.QLM", "USERLIST.QLM",
                          "SList.qlm", "DUPES.TXT", "SOWRK.$$$", "DIR.QLM", "dir.tmp", "DIR.BAK",
                          "DIR.OLD", "CATALOG.$$$", "DUPES.$$$", "QLMRD001.$$$", "ANY.$$$",
                          " USERLIST.QLM ", "USERLISTS.QLM"})
        EXPECT_TRUE(datafiles::IsHostOwnFileName(n)) << n;
    for (const char* n : {"CATALOG.NEW", "Catalog.new", "POSTERS.TXT", "UPLOADS.TXT",
                          "DNLOADS.TXT", "README.TXT", "DIRECT.TXT", "GAMES.ARC", "DIRS.ZIP"})
        EXPECT_FALSE(datafiles::IsHostOwnFileName(n)) << n;
}

TEST(EntryNames, NamesDosCannotOpen) {
    for (const char* n : {"*.TXT", "Q?.TXT", "A<B>.TXT", "A|B.TXT", "A\"B.TXT", "A+B.TXT",
                          "A,B", "A;B", "A=B", "[A].TXT", "A]", "   ", "", "A\x01.TXT", "CON",
                          "con.txt", "PRN", "AUX.ARC", "NUL", "NUL.", "COM1", "com9.zip",
                          "LPT1", "LPT9.TXT", "CON .TXT"})
        EXPECT_TRUE(datafiles::IsUnsafeDosName(n)) << n;
    for (const char* n : {"CONFIG.SYS", "CONS.TXT", "COM.TXT", "COM0", "COM10", "LPT", "LPTX.TXT",
                          "AUXIL.ARC", "NULL", "README.TXT", "A-B_C.TXT", "$$.TXT", "~1.ARC",
                          "A B.TXT"})
        EXPECT_FALSE(datafiles::IsUnsafeDosName(n)) << n;
}

// The first rule that bars a name is the one reported; the host's files only in the home.
TEST(EntryNames, WhatBarsTheFileOfAnEntry) {
    using datafiles::EntryFileBar;
    struct Case {
        const char* name;
        bool home;
        EntryFileBar bar;
    } cases[] = {
        {"..\\CON", true, EntryFileBar::kNotPlain},
        {"DIR.QLM", true, EntryFileBar::kDirectoryFile},
        {"dir.bak", false, EntryFileBar::kDirectoryFile},
        {"CON.$$$", true, EntryFileBar::kUnsafeName},
        {"nul.txt", false, EntryFileBar::kUnsafeName},
        {"USERLIST.QLM", true, EntryFileBar::kHostOwnFile},
        {"dir.old", true, EntryFileBar::kHostOwnFile},
        {"USERLIST.QLM", false, EntryFileBar::kNone},
        {"CATALOG.NEW", true, EntryFileBar::kNone},
        {"deleted", true, EntryFileBar::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(datafiles::EntryFileBarFor(c.name, c.home), c.bar) << c.name << " " << c.home;
}

// Compaction drops the entries named DELETED or MOVED exactly.
TEST(EntryNames, NamesThatReadAsAMarkInCapitals) {
    for (const char* n : {"deleted", "Deleted", "DELETED", "moved", "MoVeD", "MOVED"})
        EXPECT_TRUE(datafiles::ReadsAsMark(n)) << n;
    for (const char* n :
         {"deleted.txt", "moved ", " MOVED", "DELETE", "MOVE", "MOVED.", "", "REMOVED", "DELETED1"})
        EXPECT_FALSE(datafiles::ReadsAsMark(n)) << n;
}

} // namespace
