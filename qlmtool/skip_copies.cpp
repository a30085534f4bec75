#include "qlmtool/skip_copies.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "qlmtool/host_files.h"
#include "qlmtool/listed_files.h"
#include "qlmtool/same_contents.h"

namespace tool {

int LeaveOutCopies(upkeep::ImportPlan& plan, const std::string& areaPath, bool& uncompared) {
    ListedFiles listed;
    if (int code = ReadListedFiles(listed)) return code;
    uncompared = listed.failed;

    // The import's directory, as the list has it, or one more directory.
    std::vector<const AreaArgument*> directories;
    for (const AreaArgument& d : listed.directories) directories.push_back(&d);
    const AreaArgument* own = SharedWith(directories, AreaArgument{areaPath, 0, {}});
    const size_t others = listed.files.size();
    auto here = static_cast<uint32_t>(own ? own - listed.directories.data()
                                          : ptrdiff_t(listed.directories.size()));
    if (!own) listed.directories.push_back({areaPath, 0, {}});

    // The sizes of the other areas' files; a new file of none of them is no copy.
    std::set<int64_t> sizes;
    for (const ListedFile& f : listed.files)
        if (f.directory != here && f.size > 0) sizes.insert(f.size);
    const std::vector<FoundFile> found = FilesIn(areaPath);
    std::set<int64_t> newSizes;
    std::vector<size_t> among;
    for (const upkeep::ImportFile& file : plan.files) {
        const std::string& name = file.name;
        const int64_t size = SizeIn(found, name);
        if (!sizes.count(size)) continue;
        newSizes.insert(size);
        among.push_back(listed.files.size());
        listed.files.push_back({here, 0, name, size});
    }
    for (size_t i = 0; i < others; ++i)
        if (listed.files[i].directory != here && newSizes.count(listed.files[i].size))
            among.push_back(i);

    const SameContents same = FindSameContents(listed, among);
    uncompared = SayUnreadable(listed, same, nullptr) || uncompared;
    std::vector<std::pair<size_t, size_t>> copies; // new file, the first other file like it
    for (const std::vector<size_t>& g : same.groups) {
        // Ascending: the other areas' files, in the list's order, before the new ones.
        if (g.front() >= others) continue;
        for (size_t i : g)
            if (i >= others) copies.push_back({i, g.front()});
    }
    std::sort(copies.begin(), copies.end());
    std::set<std::string> leftOut;
    for (auto [copy, original] : copies) {
        const ListedFile& c = listed.files[copy];
        const ListedFile& o = listed.files[original];
        std::printf("%s: the same as %s\\%s, not added\n", Shown(c.name).c_str(),
                    Shown(listed.directories[o.directory].description).c_str(),
                    Shown(o.name).c_str());
        leftOut.insert(c.name);
    }
    std::erase_if(plan.files,
                  [&](const upkeep::ImportFile& f) { return leftOut.count(f.name) > 0; });
    return 0;
}

} // namespace tool
