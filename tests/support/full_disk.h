// Full disks for the failure tests. FileSizeLimit makes this process's writes past a size fail
// as on a full disk (RLIMIT_FSIZE; the platform layer ignores SIGXFSZ as the programs do, so the
// write fails with 101). TinyDisk mounts a small tmpfs and fills it, for a real "no space left",
// or makes it read-only (only as root; a test without it skips).
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process.h"

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        platform::IgnoreFileSizeSignal();
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

class TinyDisk {
public:
    TinyDisk() = default;
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;
    ~TinyDisk() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    // Mounts a tmpfs of kib kilobytes on dir (made if missing); false when this process may not.
    bool Mount(const std::filesystem::path& dir, int kib) {
        std::filesystem::create_directories(dir);
        dir_ = dir.string();
        const std::string options = "size=" + std::to_string(kib) + "k";
        mounted_ = geteuid() == 0 && mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mounted_;
    }
    // Mounts the disk again read-only, as a CD-ROM drive: every open for writing fails.
    bool ReadOnly() {
        return mounted_ &&
               mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Takes every free block with a filler file, so the next write finds no space.
    void Fill() {
        std::ofstream out(dir_ + "/FILLER.BIN", std::ios::binary);
        std::string block(4096, 'f');
        while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
        }
        // What did not fit in a whole block, byte by byte.
        out.clear();
        while (out.put('f') && out.flush()) {
        }
    }

private:
    std::string dir_;
    bool mounted_ = false;
};

} // namespace testsupport
