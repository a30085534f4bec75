/*
 * Makes and removes scratch directories, lays out a host's drives in them and maps DOS paths to
 * the Linux paths below. An entered ScratchHost changes state the whole process shares: the
 * working directory, QLM_DRIVES and the drive table loaded from it. Make saves the first two
 * before changing them, and Remove restores them before it deletes the tree, so two entered hosts
 * must not overlap unless they end in reverse order. Put, Read and Exists go through Native, which
 * works from the root and layout that Make stored.
 */
#include "tests/support/scratch_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos.h"

namespace testsupport {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// A directory must be writable and searchable before what is in it can go (for a user other
// than root); links are not followed.
void GiveBack(const fs::path& path) {
    std::error_code ec;
    // Looks at the link itself, so the target of a link that leads out of the tree keeps its
    // permissions.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(status)) return;
    // Comes before the listing, because a directory its owner cannot read or search would show
    // none of its entries.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    if (!fs::is_directory(status)) return;
    for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) GiveBack(e.path());
}

} // namespace

void RemoveTree(const fs::path& path) {
    // An empty path is the mark of nothing owned: a directory given up, never made or already
    // removed.
    if (path.empty()) return;
    GiveBack(path);
    std::error_code ec;
    fs::remove_all(path, ec);
}

ScratchDir::ScratchDir(std::string_view prefix) {
    std::string pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so the pattern holds the real name
    // afterwards. On failure path_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

fs::path ScratchDir::Release() {
    fs::path p = path_;
    // Clearing the path turns the destructor's removal into a no-op.
    path_.clear();
    return p;
}

fs::path HostDriveC(const fs::path& root) { return root / "c"; }
fs::path HostDriveD(const fs::path& root) { return root / "d"; }
fs::path HostHome(const fs::path& root) { return HostDriveC(root) / "QLM"; }
std::string HostDrives(const fs::path& root) {
    return "C=" + HostDriveC(root).string() + ",D=" + HostDriveD(root).string();
}

void ScratchHost::Make(const HostLayout& layout) {
    // An earlier host goes first, so the working directory saved below is the one from before it
    // and not one inside a tree about to vanish.
    Remove();
    layout_ = layout;
    ScratchDir dir(layout.prefix);
    ASSERT_FALSE(dir.Path().empty()) << "no scratch directory";
    // Until here the local ScratchDir owns the directory; from now on Remove does. Home needs both
    // root_ and layout_, so they are set before it is asked for.
    root_ = dir.Release();
    fs::create_directories(Home());
    if (layout_.cdrom && layout_.driveTable) fs::create_directories(DriveD());
    if (!layout_.enter) return;

    oldCwd_ = fs::current_path();
    if (const char* drives = getenv("QLM_DRIVES")) oldDrives_ = drives;
    // Set before the first change, so that Remove undoes everything even if a later step fails and
    // returns early.
    entered_ = true;
    if (layout_.driveTable)
        setenv("QLM_DRIVES", Drives().c_str(), 1);
    else
        unsetenv("QLM_DRIVES");
    fs::current_path(Home());
    ASSERT_EQ(dos::ReloadDrives(), "");
}

void ScratchHost::Remove() {
    // The process leaves the tree before it is deleted. QLM_DRIVES is unset again if it was unset
    // before, which is not the same as being empty.
    if (entered_) {
        std::error_code ec;
        fs::current_path(oldCwd_, ec);
        if (oldDrives_)
            setenv("QLM_DRIVES", oldDrives_->c_str(), 1);
        else
            unsetenv("QLM_DRIVES");
        (void)dos::ReloadDrives();
        entered_ = false;
        oldDrives_.reset();
    }
    RemoveTree(root_);
    root_.clear();
}

fs::path ScratchHost::Home() const {
    // The condition is the whole "or": without a drive table the home is ROOT/c too, whatever
    // homeAtDriveRoot says.
    return layout_.homeAtDriveRoot || !layout_.driveTable ? DriveC() : HostHome(root_);
}

std::string ScratchHost::Drives() const {
    if (!layout_.driveTable) return "";
    return layout_.cdrom ? HostDrives(root_) : "C=" + DriveC().string();
}

fs::path ScratchHost::Native(std::string_view dosPath) const {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    std::string_view rest = dosPath;
    // A bare name stays at the home: "USERLIST.QLM" becomes ROOT/c/QLM/USERLIST.QLM in the default
    // layout, and "C:\FILES\A.TXT" becomes ROOT/c/FILES/A.TXT.
    fs::path at = Home();
    if (rest.size() >= 2 && rest[1] == ':') {
        // Any letter but D is taken as C:. The drive letter may be in either case, but the names
        // after it are kept as spelled.
        const bool onD = std::toupper(static_cast<unsigned char>(rest[0])) == 'D';
        rest.remove_prefix(2);
        // "C:NAME" starts at the home, "D:NAME" at D:'s root.
        if (onD)
            at = DriveD();
        else if (!rest.empty() && separator(rest[0]))
            at = DriveC();
    } else if (!rest.empty() && separator(rest[0])) {
        at = DriveC();
    }
    if (!rest.empty() && separator(rest[0])) rest.remove_prefix(1);
    std::string part;
    for (char c : rest) {
        if (separator(c)) {
            // Doubled separators give empty parts, which are skipped.
            if (!part.empty()) at /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    // The last name has no separator behind it, so the loop leaves it to be added here.
    if (!part.empty()) at /= part;
    return at;
}

void ScratchHost::Put(std::string_view dosPath, std::string_view bytes) const {
    const fs::path path = Native(dosPath);
    fs::create_directories(path.parent_path());
    WriteFile(path, bytes);
}

std::string ScratchHost::Read(std::string_view dosPath) const { return ReadFile(Native(dosPath)); }

bool ScratchHost::Exists(std::string_view dosPath) const { return fs::exists(Native(dosPath)); }

} // namespace testsupport
