// Appends one record to an area list or a directory file, for the demo host directory:
//   qlm_demo_areas area FILE DESCRIPTION PATH UPLOAD ACCESS YYYY-MM-DD HH:MM:SS
//   qlm_demo_areas entry FILE NAME DESCRIPTION UPLOADER YYYY-MM-DD HH:MM:SS DOWNLOADS COST PRIVATE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "records/area_record.h"
#include "records/file_record.h"

namespace {

// Needs a month from 1 to 12, since it indexes the table; Date checks that first. For 1987-06-15
// the sum is 1987 + 496 - 19 + 4 + 3 + 15 = 2486, and 2486 % 7 = 1, a Monday.
int Weekday(int y, int m, int d) { // 0 = Sunday (Zeller's rule)
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so a leap day comes at the end of the
    // counted year.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

bool Date(const char* text, double& out) {
    int y, m, d;
    // The count is tested first, because y, m and d are set only when all three numbers were read.
    // On failure out stays as it was.
    if (std::sscanf(text, "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    out = y * 100000.0 + m * 1000 + d * 10 + Weekday(y, m, d);
    return true;
}

bool Time(const char* text, double& out) {
    int h, mi, s;
    if (std::sscanf(text, "%d:%d:%d", &h, &mi, &s) != 3) return false;
    // 14:05:09 becomes 140509.
    out = h * 10000.0 + mi * 100 + s;
    return true;
}

bool Append(const char* file, const uint8_t* bytes, size_t size) {
    // Append mode keeps the records already there and creates a missing file. If the open fails,
    // the write does nothing and the result is false.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qlm_demo_areas area FILE DESCRIPTION PATH UPLOAD ACCESS DATE TIME\n"
                 "       qlm_demo_areas entry FILE NAME DESCRIPTION UPLOADER DATE TIME "
                 "DOWNLOADS COST PRIVATE\n");
    // 2 stands for bad arguments, while a failed append ends with 1.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string kind = argv[1];
    // The count includes the program name and the kind, so an area takes seven values and an entry
    // nine.
    if (kind == "area" && argc == 9) {
        rec::AreaRecord r;
        r.Description = argv[3];
        r.AreaPath = argv[4];
        r.UploadLevel = static_cast<uint8_t>(std::atoi(argv[5]));
        r.AccessLevel = static_cast<uint8_t>(std::atoi(argv[6]));
        // The date and time are checked before anything is written, so a bad one leaves the file
        // untouched.
        if (!Date(argv[7], r.LastFileDate) || !Time(argv[8], r.LastFileTime)) return Usage();
        uint8_t bytes[rec::kAreaRecordSize];
        rec::EncodeAreaRecord(r, bytes);
        return Append(argv[2], bytes, sizeof bytes) ? 0 : 1;
    }
    if (kind == "entry" && argc == 11) {
        rec::FileRecord r;
        r.FileName = argv[3];
        r.Description = argv[4];
        r.Uploader = argv[5];
        if (!Date(argv[6], r.DateAdded) || !Time(argv[7], r.TimeAdded)) return Usage();
        r.DownloadCount = static_cast<int16_t>(std::atoi(argv[8]));
        r.Cost = static_cast<uint8_t>(std::atoi(argv[9]));
        r.Private = static_cast<uint8_t>(std::atoi(argv[10]));
        uint8_t bytes[rec::kFileRecordSize];
        rec::EncodeFileRecord(r, bytes);
        // The record goes out as one encoded block of fixed size, with no separator between
        // records.
        return Append(argv[2], bytes, sizeof bytes) ? 0 : 1;
    }
    return Usage();
}
