// Scratch directories, files and the real peers (arc, nomarch) for the archive tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_host.h"

namespace arctest {

// A directory under /tmp made for one test and removed after it; drive C: maps to it, and its
// root is the working directory.
struct Scratch {
    testsupport::ScratchHost host;
    std::string root;
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string Path(std::string_view relative) const { return root + "/" + std::string(relative); }
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool FileThere(const std::string& path);
void MakeDirs(const std::string& path);
// Runs a shell command in a directory; its exit code.
int RunIn(const std::string& dir, const std::string& command);
bool HaveTool(const char* name);

// Deterministic data: text of words, skewed bytes, runs, random bytes.
std::string Words(uint32_t seed, size_t size);
std::string Skewed(uint32_t seed, size_t size, int alphabet);
std::string Runs(uint32_t seed, size_t size);
std::string Noise(uint32_t seed, size_t size);

// The text inside the archive message box on row 12 of the headless screen (between its
// sides), without the blanks (and the zero bytes of a name field) around it; "<no box>" when
// none is up.
std::string BoxText();

// Every member of an archive held in memory, decoded by the decoding core.
struct Extracted {
    std::string name;
    int method = 0;
    std::string data;
    int result = 0; // UnpackResult
    bool crcOk = false;
};
struct Decoded {
    std::vector<Extracted> members;
    int end = 0; // HeaderResult that ended the walk
};
Decoded DecodeAll(std::string_view archive);

} // namespace arctest
