// The process's resident size as the kernel tells it, for the tests and fuzz targets that hold a
// reading to a fixed amount of memory.
#pragma once

#include <fstream>
#include <string>

namespace testsupport {

// The kilobytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status, -1 without one.
inline long StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// Sets the peak resident size ("VmHWM:") back to the present one; false where the kernel cannot.
inline bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

} // namespace testsupport
