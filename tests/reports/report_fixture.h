// A small user file in which every rule of the bulletins and of the duplicate report shows, and
// the files the reports must make of it, written out by hand from those rules (never made by the
// report code): equal counts kept in file order, a deleted leader, the excluded names in any
// case, an empty name, a 30-character name, a negative count, an eleventh user left out, phones
// and passwords shared by two and three users (empty ones too), and deleted users (marks 1 and
// 2) that are never the first of a duplicate line.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/reports/user_bytes.h"

namespace reports_test {

//  #  name                              phone            password  id  upl  dnl  msg  deleted
//  1  Ann Archer                        (555)100-0001    ROSE     101    3   40   12
//  2  sysop                             (555)100-0000    ROOT       1   99   99   99
//  3  Bob Baker                         (555)100-0002    TULIP    102    7    5   12
//  4  Deleted Dan                       (555)100-0001    ROSE     103    0    0  150   1
//  5  (empty)                           (empty)          (empty)  104    2    1    8
//  6  Cara Cole                         (empty)          (empty)  105    2    1    8
//  7  GUEST                             (555)100-0009    WELCOME    2   70   70   70
//  8  Quillmere                         (555)100-0008    QUILL      3   60   60   60
//  9  Eve Early                         (555)100-0002    LILY     106    0    0   -3
// 10  Finn Ford                         (555)100-0010    TULIP    107    5    5    5
// 11  Gail Grant                        (555)100-0011    IRIS     108    5    5    5   2
// 12  Hal Hunt                          (555)100-0011    IRIS     109    0    0    0
// 13  Ida Irwin                         (555)100-0001    DAISY    110    1    1    1
// 14  Josephine Annabel Jones-Whitby    (555)100-0014    ROSE     111    9    0    2
inline std::vector<User> FixtureUsers() {
    return {
        {"Ann Archer", "(555)100-0001", "ROSE", 101, 3, 40, 12, 0},
        {"sysop", "(555)100-0000", "ROOT", 1, 99, 99, 99, 0},
        {"Bob Baker", "(555)100-0002", "TULIP", 102, 7, 5, 12, 0},
        {"Deleted Dan", "(555)100-0001", "ROSE", 103, 0, 0, 150, 1},
        {"", "", "", 104, 2, 1, 8, 0},
        {"Cara Cole", "", "", 105, 2, 1, 8, 0},
        {"GUEST", "(555)100-0009", "WELCOME", 2, 70, 70, 70, 0},
        {"Quillmere", "(555)100-0008", "QUILL", 3, 60, 60, 60, 0},
        {"Eve Early", "(555)100-0002", "LILY", 106, 0, 0, -3, 0},
        {"Finn Ford", "(555)100-0010", "TULIP", 107, 5, 5, 5, 0},
        {"Gail Grant", "(555)100-0011", "IRIS", 108, 5, 5, 5, 2},
        {"Hal Hunt", "(555)100-0011", "IRIS", 109, 0, 0, 0, 0},
        {"Ida Irwin", "(555)100-0001", "DAISY", 110, 1, 1, 1, 0},
        {"Josephine Annabel Jones-Whitby", "(555)100-0014", "ROSE", 111, 9, 0, 2, 0},
    };
}

inline const char* const kFixturePasswords[] = {"ROSE",  "ROOT", "TULIP", "WELCOME",
                                                "QUILL", "LILY", "IRIS",  "DAISY"};

// The files, with "{DATE}" where today's date stands.
inline const std::string kFixturePosters =
    "\r\n"
    "\r\n"
    "Listed are the top message posters through {DATE}\r\n"
    "\r\n"
    "\r\n"
    "[ 1]  Deleted Dan                     Posted 150 messages.\r\n"
    "[ 2]  Ann Archer                      Posted 12 messages.\r\n"
    "[ 3]  Bob Baker                       Posted 12 messages.\r\n"
    "[ 4]                                  Posted 8 messages.\r\n"
    "[ 5]  Cara Cole                       Posted 8 messages.\r\n"
    "[ 6]  Finn Ford                       Posted 5 messages.\r\n"
    "[ 7]  Gail Grant                      Posted 5 messages.\r\n"
    "[ 8]  Josephine Annabel Jones-Whitby  Posted 2 messages.\r\n"
    "[ 9]  Ida Irwin                       Posted 1 messages.\r\n"
    "[10]  Hal Hunt                        Posted 0 messages.\r\n"
    "\r\n";

inline const std::string kFixtureUploads =
    "\r\n"
    "\r\n"
    "Listed are the top file uploaders through {DATE}\r\n"
    "\r\n"
    "\r\n"
    "[ 1]  Josephine Annabel Jones-Whitby  Uploaded 9 Files.\r\n"
    "[ 2]  Bob Baker                       Uploaded 7 Files.\r\n"
    "[ 3]  Finn Ford                       Uploaded 5 Files.\r\n"
    "[ 4]  Gail Grant                      Uploaded 5 Files.\r\n"
    "[ 5]  Ann Archer                      Uploaded 3 Files.\r\n"
    "[ 6]                                  Uploaded 2 Files.\r\n"
    "[ 7]  Cara Cole                       Uploaded 2 Files.\r\n"
    "[ 8]  Ida Irwin                       Uploaded 1 Files.\r\n"
    "[ 9]  Deleted Dan                     Uploaded 0 Files.\r\n"
    "[10]  Eve Early                       Uploaded 0 Files.\r\n"
    "\r\n";

inline const std::string kFixtureDownloads =
    "\r\n"
    "\r\n"
    "Listed are the top file downloaders through {DATE}\r\n"
    "\r\n"
    "\r\n"
    "[ 1]  Ann Archer                      Downloaded 40 Files.\r\n"
    "[ 2]  Bob Baker                       Downloaded 5 Files.\r\n"
    "[ 3]  Finn Ford                       Downloaded 5 Files.\r\n"
    "[ 4]  Gail Grant                      Downloaded 5 Files.\r\n"
    "[ 5]                                  Downloaded 1 Files.\r\n"
    "[ 6]  Cara Cole                       Downloaded 1 Files.\r\n"
    "[ 7]  Ida Irwin                       Downloaded 1 Files.\r\n"
    "[ 8]  Deleted Dan                     Downloaded 0 Files.\r\n"
    "[ 9]  Eve Early                       Downloaded 0 Files.\r\n"
    "[10]  Hal Hunt                        Downloaded 0 Files.\r\n"
    "\r\n";

inline const std::string kFixtureDupes =
    "\r\n"
    "\r\n"
    "Listed; duplicate phone numbers and passwords thru {DATE}\r\n"
    "\r\n"
    "[1] Ann Archer = (555)100-0001 || [4] Deleted Dan = (555)100-0001\r\n"
    "[1] Ann Archer = ******** || [4] Deleted Dan = ********\r\n"
    "[1] Ann Archer = (555)100-0001 || [13] Ida Irwin = (555)100-0001\r\n"
    "[1] Ann Archer = ******** || [14] Josephine Annabel Jones-Whitby = ********\r\n"
    "[3] Bob Baker = (555)100-0002 || [9] Eve Early = (555)100-0002\r\n"
    "[3] Bob Baker = ******** || [10] Finn Ford = ********\r\n"
    "[5]  =  || [6] Cara Cole = \r\n"
    "[5]  = ******** || [6] Cara Cole = ********\r\n"
    "\r\n";

// SList.qlm: the upper-cased names in byte order, with their IdNumbers.
inline const std::vector<std::pair<std::string, int16_t>> kFixtureSortedList = {
    {"", 104},          {"ANN ARCHER", 101},  {"BOB BAKER", 102},
    {"CARA COLE", 105}, {"DELETED DAN", 103}, {"EVE EARLY", 106},
    {"FINN FORD", 107}, {"GAIL GRANT", 108},  {"GUEST", 2},
    {"HAL HUNT", 109},  {"IDA IRWIN", 110},   {"JOSEPHINE ANNABEL JONES-WHITBY", 111},
    {"QUILLMERE", 3},   {"SYSOP", 1},
};

// The four report files and their expected texts.
inline const std::pair<const char*, const std::string*> kFixtureReports[] = {
    {"POSTERS.TXT", &kFixturePosters},
    {"UPLOADS.TXT", &kFixtureUploads},
    {"DNLOADS.TXT", &kFixtureDownloads},
    {"DUPES.TXT", &kFixtureDupes},
};

// The (name, ID) items of an SList.qlm: 33 bytes each, a LenString of 30 and a 16-bit ID, read
// by their offsets here (not by the program's own code).
inline std::vector<std::pair<std::string, int16_t>> SortedListItems(const std::string& bytes) {
    std::vector<std::pair<std::string, int16_t>> items;
    for (size_t at = 0; at + 33 <= bytes.size(); at += 33) {
        const auto* r = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const size_t length = r[0] < 30 ? r[0] : 30;
        items.push_back({std::string(reinterpret_cast<const char*>(r + 1), length),
                         int16_t(uint16_t(r[31] | r[32] << 8))});
    }
    return items;
}

// Today as the reports write it ("Mon. June 15, 1987"), from the clock and the tables of names.
inline std::string TodayText() {
    static const char* const kDays[] = {"Sun.", "Mon.", "Tue.", "Wed.", "Thr.", "Fri.", "Sat."};
    static const char* const kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "June",
                                          "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return std::string(kDays[t.tm_wday]) + " " + kMonths[t.tm_mon] + " " +
           std::to_string(t.tm_mday) + ", " + std::to_string(t.tm_year + 1900);
}

// The expected text with the date put in.
inline std::string Dated(std::string text, std::string_view date) {
    const size_t at = text.find("{DATE}");
    if (at != std::string::npos) text.replace(at, 6, date);
    return text;
}

// True when the file holds the expected text dated with one of the days around the run (a run
// may cross midnight).
inline bool SameDated(const std::string& file, const std::string& expected,
                      const std::string& dayBefore, const std::string& dayAfter) {
    return file == Dated(expected, dayBefore) || file == Dated(expected, dayAfter);
}

} // namespace reports_test
