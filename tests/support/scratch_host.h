// Scratch directories and scratch hosts for every test binary.
//
// A ScratchHost is a fresh directory laid out as a real host: ROOT/c is drive C:, its QLM folder
// the home C:\QLM (the working directory, where the area list and the user file lie), the areas
// below it, and ROOT/d the CD-ROM drive D:. Made for this process, it sets QLM_DRIVES, enters the
// home and reloads the drive table; Remove (or its end) puts the working directory and QLM_DRIVES
// back and removes the tree, read-only files and directories included. Options keep the layouts
// some tests are about: the home at C:'s root, no D:, QLM_DRIVES unset, or a host that only lies
// on disk for a program run as another process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The whole file ("" or nothing when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// Creates or truncates the file with the bytes (its directory must exist).
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Removes the tree, first giving its owner back every permission a test took away.
void RemoveTree(const std::filesystem::path& path);

// A fresh /tmp/PREFIX-XXXXXX, removed with everything in it when it goes. Path() is empty
// when none could be made.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix = "qlm-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Gives the directory up: it is no longer removed.
    std::filesystem::path Release();

private:
    std::filesystem::path path_;
};

// The layout of a host below ROOT, for hosts made by other means (the demo maker).
std::filesystem::path HostDriveC(const std::filesystem::path& root); // ROOT/c
std::filesystem::path HostDriveD(const std::filesystem::path& root); // ROOT/d
std::filesystem::path HostHome(const std::filesystem::path& root);   // ROOT/c/QLM
std::string HostDrives(const std::filesystem::path& root);           // "C=ROOT/c,D=ROOT/d"

struct HostLayout {
    std::string prefix = "qlm-host";
    bool homeAtDriveRoot = false; // the home is C:\ itself instead of C:\QLM
    bool cdrom = true;            // a drive D:
    bool driveTable = true;       // QLM_DRIVES names the drives; unset, C: is the working directory
    bool enter = true;            // this process works in it (QLM_DRIVES, working directory)
};

class ScratchHost {
public:
    ScratchHost() = default;
    ~ScratchHost() { Remove(); }
    ScratchHost(const ScratchHost&) = delete;
    ScratchHost& operator=(const ScratchHost&) = delete;

    // Makes the host (a failed step fails the test) and, with layout.enter, works in it.
    void Make(const HostLayout& layout = {});
    // Puts the working directory and QLM_DRIVES back as they were, reloads the drive table and
    // removes the host. Safe to call twice.
    void Remove();

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path DriveC() const { return HostDriveC(root_); }
    std::filesystem::path DriveD() const { return HostDriveD(root_); }
    std::filesystem::path Home() const;
    // The QLM_DRIVES value of the host ("" when the layout has no drive table).
    std::string Drives() const;

    // The Linux path of a DOS path as it is spelled: "C:\FILES\A.TXT", "D:\X", or a name
    // relative to the home ("USERLIST.QLM", "FILES\ONE"); "/" works as "\".
    std::filesystem::path Native(std::string_view dosPath) const;
    // Writes a file by its DOS path, making the directories on the way.
    void Put(std::string_view dosPath, std::string_view bytes) const;
    std::string Read(std::string_view dosPath) const;
    bool Exists(std::string_view dosPath) const;

private:
    std::filesystem::path root_;
    HostLayout layout_;
    bool entered_ = false;
    std::filesystem::path oldCwd_;
    std::optional<std::string> oldDrives_;
};

} // namespace testsupport
