// A host laid out as real ones are, for qlmtool's upkeep commands and the editor keys they
// stand for: drive C: a directory of its own, the home C:\QLM (the working directory), the areas
// below it (areas 1 to 3: C:\QLM\UPLOADS, C:\QLM\GAMES, C:\QLM\UTIL), drive D: beside it. qlmtool
// runs as a separate process; the file list screen runs here, headless, on the same kind of
// directory.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "records/file_record.h"
#include "tests/support/headless_session.h"
#include "tests/support/scratch_host.h"

namespace upkeeptest {

struct Result {
    int code = -1;
    std::string out, err;
};

// What the fatal rule would have printed; thrown by the exit handler.
using testsupport::ProgramEnded;

std::string ReadBytes(const std::filesystem::path& p);
void WriteBytes(const std::filesystem::path& p, const std::string& bytes);

// The Real6 bytes of a whole number, from the layout: exponent + 129, then 39 fraction bits below
// the implicit leading 1, least significant byte first, sign clear.
std::array<uint8_t, 6> Real6Of(uint64_t value);

// The 133 bytes F4 appends for a file: name and description as LenStrings over zero bytes,
// Private 0, Uploader "SYSOP", the date and time numbers, DownloadCount 0, Cost 1.
std::string AddedRecord(const std::string& name, const std::string& description, uint64_t date,
                        uint64_t time);

// An entry of a starting directory: every byte behind its texts' lengths holds a pattern of
// the seed, so a command that rewrites more than it should shows.
std::string Entry(const std::string& name, int seed);
// The name field of a raw entry, as stored.
std::string NameOf(const std::string& raw);
// Raw entries, 133 bytes each, joined; and split back.
std::string Join(const std::vector<std::string>& records);
std::vector<std::string> Split(const std::string& bytes);

// Appends an area with that directory (and description) to the list.
void AddArea(const std::filesystem::path& list, const std::string& path,
             const std::string& description = "More");

class UpkeepHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Area(int n) const; // the native directory of area n
    std::filesystem::path Home() const { return host_.Home(); }
    std::filesystem::path AreaList() const { return Home() / "FILEAREA.QLM"; }
    std::string DirQlm(int n) const { return ReadBytes(Area(n) / "DIR.QLM"); }
    void SetDirQlm(int n, const std::string& bytes) const {
        WriteBytes(Area(n) / "DIR.QLM", bytes);
    }
    double LastFileDate(int n) const;

    // qlmtool ARGS in the home, with the host's drives, no standard input.
    Result Tool(const std::string& args) const;
    // The file list screen of area n on the keys queued before (headless::Keys, ExtendedKey);
    // returns when it is left.
    void Editor(int n) const;

    // An ARC archive made by arc in a scratch folder from the members given (name, content),
    // with arc's command ("a", "aq", "as"), put into dir as name.
    void MakeArc(const std::filesystem::path& dir, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& members,
                 const char* command = "a") const;

    testsupport::ScratchHost host_;
    std::filesystem::path root_;
    std::string drives_;
};

bool HaveTool(const char* name);

} // namespace upkeeptest
