// qlm_demo_users FILE: writes the demo host's USERLIST.QLM, 64 callers with deleted and new
// users (marks 1 and 2), shared phone numbers and passwords, names in upper and lower case.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/user_record.h"
#include "usereditor/users/date_entry.h"

namespace {

const char* const kFirst[] = {"Alice", "Bob", "Carol", "Dave", "Erin", "Frank", "Gina", "Hal",
                              "Ivy",   "Jon", "Kara",  "Leo",  "Mona", "Ned",   "Olga", "Pete"};
const char* const kLast[] = {"Smith", "Mitchell", "Jones", "Ross"};
const char* const kCities[] = {"Harbor Falls", "Portland", "Salem", "Eugene", "Bend"};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

rec::UserRecord DemoUser(int k) {
    uint8_t raw[rec::kUserRecordSize];
    for (int i = 0; i < rec::kUserRecordSize; ++i) raw[i] = uint8_t(i * 7 + k); // Reserved
    rec::UserRecord u = rec::DecodeUserRecord(raw);
    std::string name = std::string(kFirst[(k - 1) % 16]) + " " + kLast[(k - 1) / 16];
    if (k % 5 == 0) name = Upper(name);  // as most hosts store them
    if (k % 11 == 0) name = Lower(name); // and a few typed in by hand
    u.Name = name;
    u.Signature = "-- " + name.substr(0, name.find(' '));
    u.City = kCities[k % 5];
    u.State = "OR";
    u.Age = std::to_string(18 + k % 50);
    u.Password = k % 9 == 0 ? "SECRET" : "PW" + std::to_string(k * 37 % 1000);
    char phone[32];
    int line = k % 13 == 0 ? 1212 : 1000 + k; // every 13th caller shares one number
    std::snprintf(phone, sizeof phone, "(503)555-%04d", line);
    u.Phone = phone;
    u.IdNumber = int16_t(k);
    u.MaxTime = int16_t(30 + 10 * (k % 4));
    u.TimeLeft = int16_t(k % 30);
    // A date as the host stores it, with the weekday of that day.
    char date[16];
    std::snprintf(date, sizeof date, "%d/%d/%d", 1 + k % 12, 1 + k % 28, 86 + k % 3);
    u.LastLogDate = 0;
    if (k % 17 != 0) (void)ue::users::ParseLogonDate(date, u.LastLogDate);
    u.LastLogTime = double((k % 24) * 10000 + (k * 7 % 60) * 100 + k % 60);
    u.Uploads = int16_t(k * 3 % 41);
    u.Downloads = int16_t(k * 7 % 97);
    u.Messages = int16_t(k * 11 % 83);
    u.Logons = int16_t(k * 5);
    u.FileLevel = int16_t(10 + k % 3 * 10);
    u.FilePoints = int16_t(k % 25);
    for (size_t i = 0; i < u.Ballots.size(); ++i) u.Ballots[i] = uint8_t((k + i) % 3 == 0);
    u.SetUps = {uint8_t(k % 2), 0, uint8_t(k % 3 == 0), 0, 0, 0, 0, 0, 0, 0};
    if (k > 56) u.SetUps[1] = 1;  // the newest callers
    if (k == 40) u.SetUps[1] = 2; // a mark that is set but not "new"
    u.Level = int16_t(k == 1 ? 100 : 10 + k % 5 * 5);
    u.Creations = 0;
    u.Deleted = uint8_t(k % 8 == 3 ? 1 : 0);
    if (k == 30) u.Deleted = 2; // counts as not deleted
    if (k == 59) u.Deleted = 1; // deleted and new
    u.ClearChar = 12;
    for (size_t i = 0; i < u.MiscInts.size(); ++i) u.MiscInts[i] = int16_t(i == 0 ? k % 9 : 0);
    for (size_t i = 0; i < u.MiscReals.size(); ++i) u.MiscReals[i] = i == 0 ? k * 0.25 : 0;
    return u;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qlm_demo_users FILE\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (int k = 1; k <= 64; ++k) {
        uint8_t bytes[rec::kUserRecordSize];
        rec::EncodeUserRecord(DemoUser(k), bytes);
        if (std::fwrite(bytes, 1, sizeof bytes, out) != sizeof bytes) {
            std::perror(argv[1]);
            return 1;
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
