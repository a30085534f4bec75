// The name rules for entries that file operations turn into paths.
#include "datafiles/entry_names.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// A marked entry: FileName "DELETED" or "MOVED" exactly, whatever follows its length byte.
TEST(EntryNames, MarkedEntriesByTheirFileName) {
    struct Case {
        uint8_t length;
        std::string bytes; // FileName's twelve character bytes
        bool marked;
    } cases[] = {
        {7, "DELETED", true},      {5, "MOVED", true},         {5, "MOVED.TXT", true},
        {7, "DELETEDXYZ", true},   {5, "Moved", false},        {9, "MOVED.TXT", false},
        {6, "DELETED", false},     {0, "", false},             {8, "DELETED ", false},
        {255, "MOVED", false}, // read as its capacity, twelve bytes: "MOVED" and seven zeros
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 133> record{};
        record[0] = c.length;
        for (size_t i = 0; i < c.bytes.size() && i < 12; ++i) record[1 + i] = uint8_t(c.bytes[i]);
        // The description behind it never counts.
        record[13] = 7;
        for (size_t i = 0; i < 7; ++i) record[14 + i] = uint8_t("DELETED"[i]);
        EXPECT_EQ(datafiles::IsMarkedEntry(record.data()), c.marked)
            << int(c.length) << " " << c.bytes;
    }
    const struct {
        const char* name;
        bool marked;
    } names[] = {{"DELETED", true},    {"MOVED", true},    {"Moved", false},
                 {"MOVED.TXT", false}, {"deleted", false}, {"MOVED ", false}};
    for (const auto& n : names) EXPECT_EQ(datafiles::IsMarkerName(n.name), n.marked) << n.name;
}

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
