// Area lists and directories for the tests, written through the record codecs onto a scratch
// host: the input a test starts from. What a test expects stays written out in the test.
//
// The records come from the field sets below with every field named; the defaults are those of an
// ordinary area and an entry F4 would add. Raw bytes (a partial record, a length byte beyond its
// capacity) go in as strings beside the encoded records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/area_record.h"
#include "records/file_record.h"
#include "tests/support/scratch_host.h"

namespace testsupport {

struct AreaFields {
    std::string description;
    std::string path; // DOS path, "C:\FILES\ONE"
    uint8_t upload = 10;
    uint8_t access = 10;
    double lastDate = 198001012; // DateNumber
    double lastTime = 120000;    // TimeNumber
};

// A local date and time of day, for a file's modification time.
struct FileDate {
    int year, month, day;
    int hour = 12, minute = 0, second = 0;
};

struct EntryFields {
    std::string name;
    std::string description;
    int16_t downloads = 0;
    uint8_t cost = 1;
    double date = 198703150; // DateNumber
    double time = 140509;    // TimeNumber
    std::string uploader = "SYSOP";
    uint8_t privateFlag = 0;
};

// The records as read back from their bytes (the raw bytes filled in, as a read gives them).
rec::AreaRecord AreaOf(const AreaFields& fields);
rec::FileRecord EntryOf(const EntryFields& fields);

// Encoded records, joined in order.
std::string RecordBytes(const rec::AreaRecord& area);
std::string RecordBytes(const rec::FileRecord& entry);
std::string AreaListBytes(const std::vector<rec::AreaRecord>& areas);
std::string DirectoryBytes(const std::vector<rec::FileRecord>& entries);
std::vector<uint8_t> AsBytes(std::string_view bytes);

// The records of a file's bytes (a trailing partial record left out).
std::vector<rec::AreaRecord> AreasIn(std::string_view bytes);
std::vector<rec::FileRecord> EntriesIn(std::string_view bytes);

// Writes onto the host, making the directories on the way.
class HostBuilder {
public:
    explicit HostBuilder(const ScratchHost& host) : host_(host) {}

    // FILEAREA.QLM in the home with these areas, replacing the list; the areas' directories are
    // left as they are.
    const HostBuilder& AreaList(const std::vector<rec::AreaRecord>& areas) const;
    const HostBuilder& AreaList(const std::vector<AreaFields>& areas) const;
    // FILEAREA.QLM holding exactly these bytes.
    const HostBuilder& AreaList(std::string_view bytes) const;
    // The same, and each area's directory made (in upper case, as DOS makes it; none on a drive
    // other than C: and D:) and given an empty DIR.QLM unless it has one.
    const HostBuilder& Areas(const std::vector<rec::AreaRecord>& areas) const;
    const HostBuilder& Areas(const std::vector<AreaFields>& areas) const;
    // One more area at the end of the list (its directory left as it is).
    const HostBuilder& AppendArea(const rec::AreaRecord& area) const;
    // The area's DIR.QLM (directory made) holding exactly these bytes or entries.
    const HostBuilder& Directory(std::string_view areaPath, std::string_view bytes) const;
    const HostBuilder& Directory(std::string_view areaPath,
                                 const std::vector<rec::FileRecord>& entries) const;
    const HostBuilder& Directory(std::string_view areaPath,
                                 const std::vector<EntryFields>& entries) const;
    // A file of the area (by DOS path) of that size, its bytes a pattern, dated when a date is
    // given.
    const HostBuilder& File(std::string_view dosPath, size_t size,
                            std::optional<FileDate> date = std::nullopt) const;

private:
    const ScratchHost& host_;
};

} // namespace testsupport
