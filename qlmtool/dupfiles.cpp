// qlmtool dupfiles: the files that entries of different areas name alike (without regard to
// case), and the files of different names that hold the same bytes, across every area of the
// list. It changes nothing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "qlmtool/host_files.h"
#include "qlmtool/json_line.h"
#include "qlmtool/listed_files.h"
#include "qlmtool/progress.h"
#include "qlmtool/same_contents.h"
#include "qlmtool/subcommands.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "records/text.h"

namespace tool {

namespace {

enum class Same { kName, kContents };

struct Group {
    Same same = Same::kName;
    std::string name;          // the shared name, upper-cased (kName)
    std::vector<size_t> files; // in the listed files, in the list's order
};

// Groups of one name in two directories or more: a directory lists each name once.
std::vector<Group> SameNames(const ListedFiles& listed) {
    std::vector<std::pair<std::string, size_t>> byName;
    byName.reserve(listed.files.size());
    for (size_t i = 0; i < listed.files.size(); ++i)
        byName.push_back({rec::UpperCase(listed.files[i].name), i});
    std::sort(byName.begin(), byName.end());
    std::vector<Group> groups;
    for (size_t at = 0; at < byName.size();) {
        size_t end = at + 1;
        while (end < byName.size() && byName[end].first == byName[at].first) ++end;
        if (end - at > 1) {
            Group g{Same::kName, byName[at].first, {}};
            for (size_t i = at; i < end; ++i) g.files.push_back(byName[i].second);
            groups.push_back(std::move(g));
        }
        at = end;
    }
    return groups;
}

// Groups of one content under two names or more; a file of the same name elsewhere is in a
// name group already, but is listed here too.
std::vector<Group> SameBytes(const SameContents& same, const ListedFiles& listed) {
    std::vector<Group> groups;
    for (const std::vector<size_t>& files : same.groups) {
        const std::string first = rec::UpperCase(listed.files[files.front()].name);
        const bool named = std::any_of(files.begin(), files.end(), [&](size_t f) {
            return rec::UpperCase(listed.files[f].name) != first;
        });
        if (named) groups.push_back({Same::kContents, {}, files});
    }
    return groups;
}

// Code page 437 text padded with blanks to width characters, then made fit for the terminal.
std::string Column(const std::string& text, size_t width) {
    return Shown(text.size() < width ? text + std::string(width - text.size(), ' ') : text);
}

void PrintText(const Group& g, const ListedFiles& listed) {
    if (g.same == Same::kName)
        std::printf("same name %s\n", Shown(g.name).c_str());
    else
        std::printf("same contents\n");
    for (size_t i : g.files) {
        const ListedFile& f = listed.files[i];
        const AreaArgument& area = listed.directories[f.directory];
        const std::string size = f.size < 0 ? "missing" : std::to_string(f.size);
        std::printf("%3d  %s  %s  %10s\n", area.number,
                    Column(area.description, rec::kAreaTextCap).c_str(),
                    Column(f.name, rec::kFileNameCap).c_str(), size.c_str());
    }
}

void PrintJson(const Group& g, const ListedFiles& listed) {
    Json j;
    j["Same"] = g.same == Same::kName ? "name" : "contents";
    if (g.same == Same::kName) j["Name"] = TextJson(g.name);
    Json files = Json::array();
    for (size_t i : g.files) {
        const ListedFile& f = listed.files[i];
        const AreaArgument& area = listed.directories[f.directory];
        Json file;
        file["Area"] = area.number;
        file["AreaName"] = TextJson(area.description);
        file["Entry"] = f.entry;
        file["FileName"] = TextJson(f.name);
        file["Size"] = f.size < 0 ? Json(nullptr) : Json(f.size);
        files.push_back(std::move(file));
    }
    j["Files"] = std::move(files);
    std::printf("%s\n", JsonLine(j).c_str());
}

} // namespace

int DupFiles(const std::vector<std::string>& args) {
    bool json = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--json") return Fail(2, "usage: qlmtool dupfiles [--json]");
        json = true;
    }
    Progress progress("dupfiles");
    ListedFiles listed;
    if (int code = ReadListedFiles(listed, &progress)) return code;
    // Missing and empty files hold nothing to compare.
    std::vector<size_t> among;
    for (size_t i = 0; i < listed.files.size(); ++i)
        if (listed.files[i].size > 0) among.push_back(i);
    const SameContents same = FindSameContents(listed, among, &progress);
    const bool unreadable = SayUnreadable(listed, same, &progress);

    std::vector<Group> groups = SameNames(listed);
    for (Group& g : SameBytes(same, listed)) groups.push_back(std::move(g));
    progress.Clear();
    for (const Group& g : groups) {
        if (json) {
            PrintJson(g, listed);
        } else {
            PrintText(g, listed);
        }
    }
    return !groups.empty() || listed.failed || unreadable ? 1 : 0;
}

} // namespace tool
