// F2 moves and F3 copies in the fault loop (tests/support/fault_loop.h): every file call failed
// in turn with EIO and with ENOSPC, and a kill at each, within drive C: and from C: to D:, over a
// file the operator agreed to overwrite and not. A file and its entry stay together: the old
// state (the file and its entry in the source), the new one (the file and the appended entry in
// the destination, the source entry MOVED), or after a kill one of the states between that the
// transfer's design names, which qlmtool check reports: a whole copy in the destination without
// its entry, the source file beside its MOVED entry once the destination holds both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileeditor/areas/area_list.h"
#include "fileeditor/directory/open_directory.h"
#include "fileeditor/directory/move_copy.h"
#include "platform/headless.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "records/text.h"
#include "texts/format.h"
#include "tests/fileeditor/fault_host.h"
#include "tests/support/fault_loop.h"

namespace {

using faultloop::Operation;
using faultloop::State;
using testsupport::ScratchHost;
using namespace faulthost;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// The fault host with a fourth area on D:, empty, and an empty user file (so that qlmtool check
// finds nothing on the host as it is made).
const std::vector<rec::AreaRecord> kTransferAreas = [] {
    std::vector<rec::AreaRecord> areas = kAreas;
    areas.push_back(Area("Area Four", "D:\\FOUR"));
    return areas;
}();
const std::string kOlder = "the older file";

struct Transfer {
    bool move;
    Strings typed; // the entry numbers of area 1, as typed
    int area;      // 2 (C:\FILES\TWO) or 4 (D:\FOUR)
    bool over;     // the destination holds an older file of the last entry's name, unlisted
    int entry(size_t i) const { return std::stoi(typed[i]); }
    const char* dir() const { return area == 2 ? "c/FILES/TWO" : "d/FOUR"; }
    const char* dosDir() const { return area == 2 ? "C:\\FILES\\TWO" : "D:\\FOUR"; }
    std::string destinationOld() const { return area == 2 ? Dir({Entry("X.TXT", "Ex")}) : ""; }
    int destinationEntries() const { return area == 2 ? 1 : 0; }
};

std::string FileName(int entry) { return rec::UpperCase(kEntries[size_t(entry - 1)].FileName); }
std::string Data(int entry) { return "data of " + FileName(entry); }

void TransferHost(ScratchHost& host, const Transfer& t) {
    Host(host);
    host.Put("FILEAREA.QLM", List(kTransferAreas));
    host.Put("USERLIST.QLM", "");
    host.Put("D:\\FOUR\\DIR.QLM", "");
    if (t.over)
        host.Put(std::string(t.dosDir()) + "\\" + FileName(t.entry(t.typed.size() - 1)), kOlder);
}

// The findings of qlmtool check on the host, sorted, without the work files (which the next
// open of the area removes).
Strings Findings() {
    const char* bin = std::getenv("QLM_BINARY_DIR");
    const std::string command = "'" + std::string(bin ? bin : ".") + "/qlmtool/qlmtool' check";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {"no qlmtool check"};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    (void)pclose(p);
    Strings lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(": stale work file .QLM-") == std::string::npos) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Joined(const Strings& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out.empty() ? " nothing" : out;
}

// Where one entry of the transfer is.
enum class Place {
    kOld,        // the file and its entry in the source only
    kCopy,       // and a whole copy in the destination without its entry (a kill)
    kBothListed, // and the copy listed in the destination, the source entry not marked yet
    kSourceLeft, // moved, the source file still there beside its MOVED entry
    kNew,        // moved or copied
    kTwice,      // copied, and copied again over the copy
};

State Classify(const ScratchHost& host, const Transfer& t, std::string& why) {
    const fs::path root = host.Root();
    auto read = [&](const std::string& path) -> std::optional<std::string> {
        if (!fs::exists(root / path)) return std::nullopt;
        return testsupport::ReadFile(root / path);
    };
    const std::string source = testsupport::ReadFile(root / kDirQlm);
    const std::string destination =
        testsupport::ReadFile(root / (std::string(t.dir()) + "/DIR.QLM"));
    const std::string old = t.destinationOld();
    if (source.size() != kEntries.size() * rec::kFileRecordSize) {
        why = "the source DIR.QLM holds " + std::to_string(source.size()) + " bytes";
        return faultloop::kNeither;
    }
    if (destination.size() < old.size() || destination.compare(0, old.size(), old) != 0 ||
        (destination.size() - old.size()) % rec::kFileRecordSize != 0) {
        why = "the destination DIR.QLM lost its entries or holds a torn one";
        return faultloop::kNeither;
    }
    Strings appended;
    for (size_t at = old.size(); at < destination.size(); at += rec::kFileRecordSize)
        appended.push_back(destination.substr(at, rec::kFileRecordSize));
    std::vector<bool> taken(appended.size());
    // The destination's entry number of the next appended copy of entry, or 0; a next start
    // may append the rest of a list after a later entry.
    auto listing = [&](const std::string& entry) {
        for (size_t j = 0; j < appended.size(); ++j)
            if (!taken[j] && appended[j] == entry) {
                taken[j] = true;
                return t.destinationEntries() + int(j) + 1;
            }
        return 0;
    };

    std::vector<Place> places;
    Strings expected; // of qlmtool check
    bool anyMoved = false;
    for (size_t i = 0; i < t.typed.size(); ++i) {
        const int e = t.entry(i);
        const std::string name = FileName(e), data = Data(e);
        const std::string entry = Bytes(kEntries[size_t(e - 1)]);
        rec::FileRecord markedRecord = kEntries[size_t(e - 1)];
        markedRecord.FileName = "MOVED";
        markedRecord.Description.clear();
        const std::string sourceEntry =
            source.substr(size_t(e - 1) * rec::kFileRecordSize, rec::kFileRecordSize);
        const bool marked = sourceEntry == Bytes(markedRecord);
        if (!marked && sourceEntry != entry) {
            why = "source entry " + std::to_string(e) + " is neither itself nor MOVED";
            return faultloop::kNeither;
        }
        const int listedAt = listing(entry);
        const auto sourceFile = read("c/FILES/ONE/" + name);
        const auto target = read(std::string(t.dir()) + "/" + name);
        const bool wasThere = t.over && i + 1 == t.typed.size();
        const bool targetOld = wasThere ? target == kOlder : !target;
        const bool targetNew = target == data;
        const bool sourceThere = sourceFile == data;
        Place p;
        if (!listedAt && !marked && sourceThere && targetOld) {
            p = Place::kOld;
        } else if (!listedAt && !marked && sourceThere && targetNew) {
            p = Place::kCopy;
            expected.push_back(std::string(t.dosDir()) + ": file " + name +
                               " has no entry; C:\\FILES\\ONE\\DIR.QLM entry " + std::to_string(e) +
                               " lists one of its name and size");
        } else if (t.move && listedAt && !marked && sourceThere && targetNew) {
            p = Place::kBothListed;
        } else if (t.move && listedAt && marked && sourceThere && targetNew) {
            p = Place::kSourceLeft;
            expected.push_back("C:\\FILES\\ONE: file " + name + " has no entry; " + t.dosDir() +
                               "\\DIR.QLM entry " + std::to_string(listedAt) +
                               " lists one of its name and size");
        } else if (listedAt && marked == t.move && sourceThere != t.move && targetNew) {
            p = Place::kNew;
        } else {
            why = name + ": source entry " + (marked ? "MOVED" : "unmarked") + ", " +
                  (listedAt ? "listed" : "not listed") + " in the destination, source file " +
                  (sourceFile ? sourceThere ? "whole" : "changed" : "absent") + ", target " +
                  (target ? targetNew           ? "whole"
                            : *target == kOlder ? "the older"
                                                : "cut"
                          : "absent");
            return faultloop::kNeither;
        }
        // A copy made again over its copy lists it twice.
        if (!t.move && p == Place::kNew && listing(entry)) p = Place::kTwice;
        anyMoved = anyMoved || (t.move && p != Place::kOld);
        places.push_back(p);
    }
    if (std::find(taken.begin(), taken.end(), false) != taken.end()) {
        why = "the destination DIR.QLM holds entries the transfer did not make";
        return faultloop::kNeither;
    }
    std::vector<rec::AreaRecord> stamped = kTransferAreas;
    stamped[size_t(t.area - 1)].LastFileDate = kToday;
    const std::string list = testsupport::ReadFile(root / kList);
    if (list != List(kTransferAreas) && !(anyMoved && list == List(stamped))) {
        why = "FILEAREA.QLM is neither as it was nor stamped for the destination";
        return faultloop::kNeither;
    }
    std::sort(expected.begin(), expected.end());
    if (!expected.empty()) {
        const Strings found = Findings();
        if (found != expected) {
            why = "qlmtool check reports" + Joined(found) + "\nnot" + Joined(expected);
            return faultloop::kNeither;
        }
    }
    const auto count = [&](Place p) { return std::count(places.begin(), places.end(), p); };
    const long between = count(Place::kCopy) + count(Place::kBothListed);
    if (between > 1) {
        why = "more than one entry on its way";
        return faultloop::kNeither;
    }
    if (between == 1) return faultloop::kStopped;
    if (count(Place::kTwice) == long(places.size())) return faultloop::kTwice;
    if (count(Place::kNew) + count(Place::kSourceLeft) == long(places.size()))
        return faultloop::kNew;
    // A list moves entry by entry: what is left of it is in its old state.
    return faultloop::kOld;
}

// The keys of the transfer: each overwrite question, when a file of the name is in the
// destination, answered Y (as the operator does at the next start after a kill left a copy).
std::string KeysFor(const Transfer& t) {
    std::string keys;
    for (const std::string& n : t.typed) keys += (keys.empty() ? "" : ",") + n;
    keys += "\r" + std::to_string(t.area) + "\rY";
    for (size_t i = 0; i < t.typed.size(); ++i) {
        fe::dir::ReadEntry(t.entry(i));
        if (fe::dir::CurrentEntry().FileName == rec::kMovedMarker) continue;
        if (texts::FileExists(std::string(t.dosDir()) + "\\" + FileName(t.entry(i)))) keys += "Y";
    }
    // A copy that could not be made starts over: Enter ends it.
    if (!t.move) keys += "\r";
    return keys;
}

Operation Row(const std::string& name, const Transfer& t) {
    return {
        .name = name,
        .fixture = [t](ScratchHost& host) { TransferHost(host, t); },
        .before =
            [t] {
                InAreaOne();
                headless::Keys(KeysFor(t));
            },
        .run = t.move ? faultloop::Screen<fe::dir::MoveEntries>
                      : faultloop::Screen<fe::dir::CopyEntry>,
        .state = [t](const ScratchHost& host, std::string& why) { return Classify(host, t, why); },
        .again = t.move ? faultloop::kNew : faultloop::kTwice,
        .failureTexts = {"could not be written there"},
        // Erasing a moved file's source is the transfer's own step, whose result is never
        // reported: the source file stays beside its MOVED entry, for qlmtool check.
        .silent =
            [t](const dos::seam::Call& c) {
                if (!t.move || c.kind != dos::seam::kUnlink) return false;
                for (size_t i = 0; i < t.typed.size(); ++i)
                    if (c.name.ends_with("/FILES/ONE/" + FileName(t.entry(i)))) return true;
                return false;
            },
        // The source files a kill left beside their MOVED entries, which check reports (the
        // state's check of a kSourceLeft entry).
        .leftBehind =
            [t](const ScratchHost& host, const Strings& extra, std::string& why) {
                for (const std::string& f : extra) {
                    bool source = false;
                    for (size_t i = 0; i < t.typed.size(); ++i)
                        source = source || f == "c/FILES/ONE/" + FileName(t.entry(i));
                    if (!t.move || !source) {
                        why = f + " is no moved file's source";
                        return false;
                    }
                }
                return Classify(host, t, why) == faultloop::kNew;
            }};
}

const std::vector<Operation> kOperations = {
    Row("F2 move within C:", {.move = true, .typed = {"5"}, .area = 2, .over = false}),
    Row("F2 move of two within C:", {.move = true, .typed = {"4", "5"}, .area = 2, .over = false}),
    Row("F2 move over a file within C:", {.move = true, .typed = {"5"}, .area = 2, .over = true}),
    Row("F2 move to D:", {.move = true, .typed = {"5"}, .area = 4, .over = false}),
    Row("F2 move of two to D:", {.move = true, .typed = {"4", "5"}, .area = 4, .over = false}),
    Row("F2 move over a file on D:", {.move = true, .typed = {"5"}, .area = 4, .over = true}),
    Row("F3 copy within C:", {.move = false, .typed = {"5"}, .area = 2, .over = false}),
    Row("F3 copy over a file within C:", {.move = false, .typed = {"5"}, .area = 2, .over = true}),
    Row("F3 copy to D:", {.move = false, .typed = {"5"}, .area = 4, .over = false}),
    Row("F3 copy over a file on D:", {.move = false, .typed = {"5"}, .area = 4, .over = true}),
};

QLM_FAULT_LOOP_TESTS(TransferFaults, kOperations);

} // namespace
