// The area the rebuild benches work on, as a host has one: 65,535 entries in the order their
// files came in, over some 7,000 days, each with its file in the area dated the day it was
// added; DOS names of a few dozen stems and running numbers, some in lower case, in no order
// by name.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "records/area_record.h"
#include "records/file_record.h"

namespace bench {

inline constexpr int kAreaEntries = 65535;
inline constexpr int kAreaDays = 7000;

struct AreaEntry {
    std::string name;
    std::chrono::sys_days day;
};

// Unique names (stem + number is unique, no stem has a digit), shuffled, with their days.
inline std::vector<AreaEntry> AreaEntries(std::mt19937& rng, int count = kAreaEntries) {
    static const char* const kStems[] = {"GAME", "UTIL", "DOC",  "TERM", "BBS",  "PIC", "SND",
                                         "WAR",  "CHES", "TREK", "ZAP",  "DISK", "FNT", "MOD",
                                         "ED",   "QB",   "PAS",  "ASM",  "NET",  "MAP", "ART",
                                         "KEY",  "LIB",  "ANSI", "RIP",  "ZIP",  "FIX", "TAX",
                                         "BIO",  "CAD",  "VGA",  "X"};
    static const char* const kExts[] = {"ZIP", "ARC", "LZH", "TXT", "EXE", "DOC", "GIF", "PAK"};
    constexpr int kStemCount = sizeof kStems / sizeof kStems[0];
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%d.%s", kStems[i % kStemCount], i / kStemCount,
                      kExts[(i * 7 + i / 5) % 8]);
        std::string n = name;
        if (i % 19 == 7)
            for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(n);
    }
    std::shuffle(names.begin(), names.end(), rng);
    const std::chrono::sys_days first = std::chrono::year{1986} / 3 / 1;
    std::vector<AreaEntry> out;
    for (int i = 0; i < count; ++i)
        out.push_back({names[i], first + std::chrono::days{int64_t(i) * kAreaDays / count}});
    return out;
}

// The DateNumber of a day: yyyymmddw, w the weekday (0 Sunday).
inline double DateNumberOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day d{day};
    const unsigned weekday = std::chrono::weekday{day}.c_encoding();
    return (int(d.year()) * 10000.0 + unsigned(d.month()) * 100 + unsigned(d.day())) * 10 +
           weekday;
}

// The entries' files in dir, each of a few dozen bytes and dated its day at noon.
inline bool WriteAreaFiles(const fs::path& dir, const std::vector<AreaEntry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const fs::path p = dir / entries[i].name;
        WriteFile(p, std::string(16 + i % 61, 'h'));
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(entries[i].day.time_since_epoch())
                .count() +
            12 * 3600;
        timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        if (utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) return false;
    }
    return true;
}

// DIR.QLM of the entries; with marks, every tenth (the fourth, the fourteenth, ...) "DELETED".
inline std::string AreaDirectory(const std::vector<AreaEntry>& entries, bool marks) {
    std::string bytes;
    bytes.reserve(entries.size() * rec::kFileRecordSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        rec::FileRecord r;
        r.FileName = marks && i % 10 == 3 ? "DELETED" : entries[i].name;
        r.Description = "A file of the benchmark directory, number " + std::to_string(i);
        r.Uploader = "BENCH CALLER";
        r.DateAdded = DateNumberOf(entries[i].day);
        r.TimeAdded = 140509;
        r.DownloadCount = static_cast<int16_t>(i % 300);
        r.Cost = 1;
        uint8_t raw[rec::kFileRecordSize];
        rec::EncodeFileRecord(r, raw);
        bytes.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    return bytes;
}

// FILEAREA.QLM in home listing the areas (DOS paths), each named "Bench area".
inline void WriteAreaList(const fs::path& home, const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) {
        rec::AreaRecord a;
        a.Description = "Bench area";
        a.AreaPath = path;
        uint8_t raw[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(a, raw);
        list.append(reinterpret_cast<char*>(raw), sizeof raw);
    }
    WriteFile(home / "FILEAREA.QLM", list);
}

// Entries the compaction keeps of a directory made with marks.
inline size_t KeptOf(size_t entries) { return entries - (entries + 6) / 10; }

} // namespace bench
