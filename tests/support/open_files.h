// How many of this process's file descriptors are open on a file: a file an operation opened
// for itself is closed again when it returns.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

inline int OpenDescriptorsOn(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(file, ec);
    if (ec) return 0;
    int count = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (const dirent* e = readdir(d)) {
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        char buf[4096];
        const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
        if (n > 0 && std::string(buf, size_t(n)) == target.string()) ++count;
    }
    closedir(d);
    return count;
}

} // namespace testsupport
